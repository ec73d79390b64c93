// The item count and expiration guide: the names listed, the guide's rounding,
// the screen texts, and a report that cannot be created.
#include "reports/item_count.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "test_support.h"

namespace {

// Runs the item count report on fixed records and typed answers, then compares whole texts. A
// CommandRun takes both, write_list works on its p, and the results are read back from
// 20250310.itm or from con. The expected file is header, listed items, guide and closing, in that
// order, so one wrong blank fails a case. The city area picks the items; the multiplier shows only
// in the guide.
std::string header() {
    return "  Exp. Item" + std::string(33, ' ') + "Date printed:  20250310\n\n";
}

// Needs seven entries in days, one per line; fewer would read past the end of the vector. They
// come padded to three characters, as nothing is padded here.
std::string guide(const char* multiplier, const std::vector<const char*>& days) {
    return std::string("\n\n             Expiration is ") + multiplier +
           " x the purchase frequency\n\n"
           "  Purchase made every 7 days..........set expiration to " +
           days[0] +
           " days\n"
           "  Purchase made every 14 days.........set expiration to " +
           days[1] +
           " days\n"
           "  Purchase made every 21 days.........set expiration to " +
           days[2] +
           " days\n"
           "  Purchase made every 28 days.........set expiration to " +
           days[3] +
           " days\n"
           "  Purchase made every 35 days.........set expiration to " +
           days[4] +
           " days\n"
           "  Purchase made every 42 days.........set expiration to " +
           days[5] +
           " days\n"
           "  Purchase made every 63+ days........set expiration to " +
           days[6] +
           " days\n\n"
           "  Item quality 1 - poor 2 - fair 3 - average 4 - good 5 - very good\n\n";
}

std::string closing(int count) {
    return "  There are currently " + std::to_string(count) +
           " different items in the grocery list database\n\n  New items to add..";
}

Item rec(const char* name, const char* city, int days, const char* comments) {
    Item i;
    i.name = name;
    i.city = city;
    i.days = days;
    i.comments = comments;
    return i;
}

// Must stand before kList, whose tea record reads it as the constants are set up in order of
// definition. The typed answer adds an X as 30th character; cut to 29 it would match and list tea.
const std::string kLongCity(29, 'C');

// "apple" is bought twice in Eastside; "bread" is first bought in Westside.
const std::vector<Item> kList = {
    rec("apple", "Eastside", 10, "each"),    rec("apple", "Eastside", 99, "other"),
    rec("bread", "Westside", 4, "per-loaf"), rec("bread", "Eastside", 6, "per-lb"),
    rec("milk", "Eastside", 12, "per-oz"),   rec("tea", kLongCity.c_str(), 3, "box"),
    rec("zzzzzz", "Eastside", 1, "end"),
};

// The first record is compared with the starting previous name "empty".
const std::vector<Item> kEmptyFirst = {
    rec("empty", "Eastside", 1, "x"),
    rec("milk", "Eastside", 12, "per-oz"),
};

struct Case {
    const char* label;
    std::vector<Item> items;
    std::string answers;
    std::string items_text;
    int count;
    const char* shown_multiplier;
    std::vector<const char*> days;
};

// The first record of a name decides: Eastside lists apple with 10 days, not 99, and leaves out
// bread, first bought in Westside. With 2.9, 7 days give 20.3, shown as 20, and 14 give 40.6,
// shown as 41. The last figure is worked from 65 days, not 63: 3 x 65 = 195.
TEST(ItemCount, ReportFiles) {
    const Case cases[] = {
        {"2.9 rounds in double",
         kList,
         "Eastside 2.9\n",
         "  10  apple  (each)\n\n\n  12  milk  (per-oz)\n\n\n",
         2,
         "2.90",
         {" 20", " 41", " 61", " 81", "102", "122", "189"}},
        {"3 and a first record named empty",
         kEmptyFirst,
         "Eastside 3\n",
         "  12  milk  (per-oz)\n\n\n",
         1,
         "3.00",
         {" 21", " 42", " 63", " 84", "105", "126", "195"}},
        {"the other city area lists the name it begins",
         kList,
         "Westside 3\n",
         "  4  bread  (per-loaf)\n\n\n",
         1,
         "3.00",
         {" 21", " 42", " 63", " 84", "105", "126", "195"}},
        {"city in other letter case",
         kList,
         "eastside 3\n",
         "",
         0,
         "3.00",
         {" 21", " 42", " 63", " 84", "105", "126", "195"}},
        {"an over-long city is compared whole",
         kList,
         kLongCity + "X 3\n",
         "",
         0,
         "3.00",
         {" 21", " 42", " 63", " 84", "105", "126", "195"}},
    };
    for (const Case& c : cases) {
        CommandRun run(c.answers, c.items);
        write_list(run.p);
        EXPECT_EQ(read_file("20250310.itm"),
                  header() + c.items_text + guide(c.shown_multiplier, c.days) + closing(c.count))
            << c.label;
    }
}

TEST(ItemCount, ScreenTexts) {
    CommandRun run("Eastside\n2.9\n", kList);
    write_list(run.p);
    // Typed answers are not part of this text, so the second question directly follows the first.
    EXPECT_EQ(run.con.output,
              "\n                        Enter city area to list:  "
              "\n                        Set purchase frequency..."
              "\n          Usually a number between 2.5 and 3 (2.9 works good):  "
              "                  Printing the list of items from ...\"grocdat3\"\n\n "
              "       The text file: 20250310.itm  has been created - press any key");
    EXPECT_EQ(run.con.clears, 1);
    EXPECT_EQ(run.con.key_waits, 1);
}

TEST(ItemCount, RefusedMultiplierAsksBothLinesAgain) {
    CommandRun run("Eastside abc 3\n", {});
    write_list(run.p);
    const std::string ask =
        "\n                        Set purchase frequency..."
        "\n          Usually a number between 2.5 and 3 (2.9 works good):  ";
    // Searched as one piece, which also shows that the city area is not asked again.
    EXPECT_NE(run.con.output.find(ask + "\n  a number, please\n" + ask), std::string::npos)
        << run.con.output;
    EXPECT_NE(read_file("20250310.itm").find("Expiration is 3.00 x"), std::string::npos);
}

}  // namespace
