// The conversion sub-menu and its converters, through a string console and
// once through the built program.
#include "measures/measures.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/test_support.h"

namespace {

// Scripts whole visits to the conversion sub-menu and checks what measures() prints, how often it
// waits for a key and where it stops reading. A typical script names an item, a direction and a
// quantity, then 8 to leave; a word placed after that must still be readable. Most expected output
// is pieced together from the constants here, so a changed blank or line end in a prompt fails the
// comparison.
const std::string kSubmenu =
    "\n          Select a measurment to convert"
    "\n\n\n"
    "                        1.  Quarts->Ounces->Quarts\n"
    "                        2.  Quarts->ML->Quarts\n"
    "                        3.  Ounces->ML->Ounces\n"
    "                        4.  Ounces->Gallons->Ounces\n"
    "                        5.  Gallons->ML->Gallons\n"
    "                        6.  Gallons->Liters->Gallons\n"
    "                        7.  Pints->Ounces->Pints\n"
    "                        8.  Exit\n";
const std::string kChoice = "\n                Enter your choice:   ";
// Kept apart from kChoice because an answer out of range repeats only the choice prompt, while
// coming back from a converter draws both parts again.
const std::string kMenuScreen = kSubmenu + kChoice;

// The number answered picks the unit converted from: here 1 leads to the prompt for ounces and a
// result in quarts, 0 to the reverse.
const std::string kQuartsOunces =
    "             Select 1 for converting ounces. or 0 for converting quarts    ";
const std::string kQuartsML =
    "        Select 1 for converting milliliters. or 0 for converting quarts    ";
const std::string kOuncesML =
    "        Select 1 for converting milliliters. or 0 for converting ounces    ";
const std::string kOuncesGallons =
    "        Select 1 for converting gallons. or 0 for converting ounces    ";
const std::string kGallonsML =
    "        Select 1 for converting gallons. or 0 for converting milliliters    ";
const std::string kGallonsLiters =
    "        Select 1 for converting gallons. or 0 for converting liters    ";
const std::string kPintsOunces =
    "        Select 1 for converting pints. or 0 for converting ounces    ";

// The input prompt of a unit; direction 0 ends it with four blanks, 1 with three.
std::string enter(const std::string& unit, int answer) {
    return "\n                        Enter the " + unit +
           " to convert:" + (answer == 0 ? "    " : "   ");
}

const std::string kResult = "\n                           ";

struct Conversion {
    const char* item;
    std::string direction_prompt;
    int answer;
    std::string input_prompt;
    const char* quantity;
    std::string result;
};

TEST(Measures, EveryDirectionConvertsAtItsPrecision) {
    // 100000 quarts come to about 94635300, but floats of that size lie 8 apart, so the result
    // settles on a neighbour, 94635296. The half ounce shows the rounding to two decimals: 0.5 /
    // 32 = 0.015625, printed as 0.02.
    const Conversion rows[] = {
        {"1", kQuartsOunces, 0, enter("quarts", 0), "2", "2.00 quarts = 64.00 ounces"},
        {"1", kQuartsOunces, 1, enter("ounces", 1), "0.5", "0.50 ounces = 0.02 quarts"},
        {"2", kQuartsML, 0, enter("quarts", 0), "1", "1.00 quarts = 946.35 ml"},
        // Held in single precision: not 94635300.00; a single-precision factor
        // would give 94635304.00.
        {"2", kQuartsML, 0, enter("quarts", 0), "100000", "100000.00 quarts = 94635296.00 ml"},
        {"2", kQuartsML, 1, enter("milliliters", 1), "1000", "1000.00 ml = 1.06 quarts"},
        {"3", kOuncesML, 0, enter("ounces", 0), "32", "32.00 ounces = 909.22 ml"},
        // 35.195 stored as a float is 35.1949997.
        {"3", kOuncesML, 1, enter("milliliters", 1), "1000", "1000.00 ml = 35.19 ounces"},
        {"4", kOuncesGallons, 0, enter("ounces", 0), "64", "64.00 ounces = 0.50 gal."},
        {"4", kOuncesGallons, 1, enter("gallons", 1), "2", "2.00 gal. = 256.00 ounces"},
        {"5", kGallonsML, 0, enter("milliliters", 0), "1000", "1000.00 milliliters = 0.26 gal."},
        {"5", kGallonsML, 1, enter("gallons", 1), "1", "1.00 gal. = 3785.41 milliliters"},
        {"6", kGallonsLiters, 0, enter("liters", 0), "10", "10.00 liters = 2.20 gal."},
        {"6", kGallonsLiters, 1, enter("gallons", 1), "1.00", "1.00 gal. = 4.55 liters"},
        {"7", kPintsOunces, 0, enter("ounces", 0), "8", "8.00 ounces = 0.50 pints"},
        {"7", kPintsOunces, 1, enter("pints", 1), "2", "2.00 pints = 32.00 ounces"},
    };
    for (const Conversion& row : rows) {
        SCOPED_TRACE(std::string("item ") + row.item + " answer " + std::to_string(row.answer) +
                     " quantity " + row.quantity);
        StringConsole con(std::string(row.item) + "\n" + std::to_string(row.answer) + "\n" +
                          row.quantity + "\n8\nnext");
        measures(con);
        EXPECT_EQ(read_word(con), "next");  // nothing read past item 8's line
        // Just one menu screen follows the result, so the line end behind the quantity must not
        // reach the sub-menu as an empty choice, which would draw the screen once more.
        EXPECT_EQ(con.output, kMenuScreen + row.direction_prompt + row.input_prompt + kResult +
                                  row.result + kMenuScreen);
        EXPECT_EQ(con.clears, 3);  // sub-menu, converter, sub-menu
        EXPECT_EQ(con.key_waits, 1);
    }
}

TEST(Measures, ProductBeyondTheFloatRangeIsInfinite) {
    // 3e38 still fits a float, whose largest value is about 3.4e38, but 32 times as much does not.
    // Only the end of the result is searched for, which leaves out the long digits of the
    // quantity.
    StringConsole con("1\n0\n3e38\n8\n");
    measures(con);
    EXPECT_NE(con.output.find(" quarts = inf ounces" + kMenuScreen), std::string::npos)
        << con.output;
}

TEST(Measures, DirectionOtherThanZeroOrOneConvertsNothing) {
    for (const char* answer : {"2", "-1", "32767"}) {
        SCOPED_TRACE(answer);
        StringConsole con(std::string("4\n") + answer + "\n8\n");
        measures(con);
        // No quantity prompt and no result appear, yet the key wait still comes, as it does after
        // a conversion.
        EXPECT_EQ(con.output, kMenuScreen + kOuncesGallons + kMenuScreen);
        EXPECT_EQ(con.key_waits, 1);
    }
}

TEST(Measures, AnswersThatAreNotNumbersAreAskedAgain) {
    // A word at the direction prompt, then a word at the quantity prompt.
    StringConsole con("1\nzero 0\nlots 2\n8\n");
    measures(con);
    // The retry takes the next word of the same line, so the 0 behind zero and the 2 behind lots
    // are accepted; the full prompt is printed again after each message.
    EXPECT_EQ(con.output, kMenuScreen + kQuartsOunces + "\n  a whole number, please\n" +
                              kQuartsOunces + enter("quarts", 0) + "\n  a number, please\n" +
                              enter("quarts", 0) + kResult + "2.00 quarts = 64.00 ounces" +
                              kMenuScreen);
}

TEST(Measures, SubmenuChoices) {
    struct Row {
        const char* name;
        std::string input;
        std::string output;
        int clears;
    };
    // 32768 becomes -32768 in 16 bits and is refused like 9 and -1. An empty line or a word counts
    // as 0, which clears and draws the screen anew, so clears equals the number of menu screens in
    // output.
    const Row rows[] = {
        {"8 returns", "8\n", kMenuScreen, 1},
        {"outside 0..8 asks again without a redraw", "9\n-1\n32768\n8\n",
         kMenuScreen + kChoice + kChoice + kChoice, 1},
        {"empty line and a word redraw", "\nabc\n8\n", kMenuScreen + kMenuScreen + kMenuScreen, 3},
        {"low 16 bits count: 65544 is 8", "65544\n", kMenuScreen, 1},
        // Saturates to the largest long, whose low 16 bits are -1.
        {"a long line is read whole", std::string(200, '9') + "\n8\n", kMenuScreen + kChoice, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StringConsole con(row.input + "next");
        measures(con);
        EXPECT_EQ(read_word(con), "next");  // nothing read past item 8's line
        EXPECT_EQ(con.output, row.output);
        EXPECT_EQ(con.clears, row.clears);
    }
}

TEST(Measures, EndOfInputAtAnyPromptThrows) {
    // The scripts run out at the choice, after a refused choice, at the direction and at the
    // quantity; the last two end once a converter has its answers, so leaving the sub-menu takes
    // an explicit 8.
    for (const char* input : {"", "9\n", "1\n", "1\n0\n", "1\n0\n2\n", "1\n2"}) {
        SCOPED_TRACE(input);
        StringConsole con(input);
        EXPECT_THROW(measures(con), InputEnded);
    }
}

TEST(Measures, ChoiceTenOfTheMainMenu) {
    TempDir dir;
    // 10 opens the conversions, 5, 1 and 1 convert one gallon, 8 returns to the main menu and 12
    // ends the program with status 0.
    RunResult r = run_program(dir.path(), "10\n5\n1\n1\n8\n12\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(kMenuScreen + kGallonsML + enter("gallons", 1) + kResult +
                         "1.00 gal. = 3785.41 milliliters" + kMenuScreen),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("input ended"), std::string::npos);
    EXPECT_EQ(r.err, "");
}

}  // namespace
