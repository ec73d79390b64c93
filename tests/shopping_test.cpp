// The shopping list: the entry of wanted names, the walks, the record lines,
// the comparison paragraphs, the closing lines and the screen texts.
#include "reports/shopping.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "reports/report.h"
#include "test_support.h"

namespace {

// Opens each expected report. The date in it also names the file the report is read from,
// 20250310.shp.
const char kHeader[] = "                 Shopping list for             >> 20250310  <<\n\n";

// The total comes in as text, so the expected cents are written out by hand and don't repeat the
// float sums under test.
std::string cost(const char* total) {
    return std::string("\n           Your estimated cost for groceries today is $") + total + " ";
}

// The count is of the names entered, whether or not a record was found for them, and the wording
// stays "items" for 1 as well.
std::string complete(int count) {
    return "\n          List complete. You have selected " + std::to_string(count) +
           " items to shop for. ";
}

// The comments field is printed right after the unit cost as its unit, hence the default "per-oz".
// The default city is the one most cases answer with; a record of another city is passed over.
Item rec(const char* name, const char* store, const char* date, float cost, float paid,
         const char* brand, const char* comments = "per-oz", const char* city = "Eastside") {
    Item i;
    i.name = name;
    i.store = store;
    i.date = date;
    i.city = city;
    i.cost = cost;
    i.paid = paid;
    i.brand = brand;
    i.comments = comments;
    return i;
}

// Only the guards' names are given. Their other fields are Item's defaults, which show in
// kGuardAlone: BrandX, 0.500 per-oz, StoreA, 20250101, $1.00 paid.
const Item kFirst = {"000000"};
const Item kLast = {"zzzzzz"};
// The units in a report are the price paid divided by the unit cost. Both milks come to 64 (3.20 /
// 0.05 and 3.84 / 0.06), so the cheaper unit cost is also the smaller amount paid, by $0.64.
const Item kMilkA = rec("milk", "StoreA", "20250301", 0.05f, 3.20f, "BrandX");
const Item kMilkB = rec("milk", "StoreB", "20250305", 0.06f, 3.84f, "BrandY");
// Here the two measures disagree: rice at StoreA has the lower unit cost but the larger amount
// paid, 5.12 / 0.04 = 128 units against 3.84 / 0.06 = 64. That leads to the packaging paragraph
// instead of the one about saving.
const Item kRiceA = rec("rice", "StoreA", "20250301", 0.04f, 5.12f, "BrandX");
const Item kRiceB = rec("rice", "StoreB", "20250305", 0.06f, 3.84f, "BrandY");
// The only record of its name, so there is nothing to compare it with: 3.00 / 0.25 = 12 units.
const Item kEggs = rec("eggs", "StoreC", "20250302", 0.25f, 3.00f, "BrandZ", "each");

// The spaces count, since reports are compared byte for byte: one stands after the amount paid in
// a comparison, and one after the blank line that closes the paragraph, so the next text starts
// behind it.
const std::string kMilkTwoStores =
    "  BrandX milk, 0.050 per-oz, units:  64 from StoreA on 20250301 paid $3.20 \n"
    "  BrandY milk at 0.060 per-oz, units:  64 from StoreB on 20250305 was\n"
    "  the most expensive item.  You save $0.64 at StoreA.\n\n ";
const std::string kRicePackaging =
    "  BrandX rice, 0.040 per-oz, units: 128 from StoreA on 20250301 paid $5.12 \n"
    "  BrandY rice at 0.060 per-oz, units:  64 from StoreB on 20250305 was\n"
    "  the most expensive item.  Paid a cheaper price at StoreB because\n"
    "  of packaging but cheapest price per-oz is at StoreA.\n\n ";
// Unlike in a comparison, no space follows the amount paid here.
const std::string kEggsAlone =
    "  BrandZ eggs, 0.250 each, units:  12 from StoreC on 20250302 paid $3.00\n"
    "  This item doesn't have any other store to compare with.\n\n ";
const std::string kMilkAAlone =
    "  BrandX milk, 0.050 per-oz, units:  64 from StoreA on 20250301 paid $3.20\n"
    "  This item doesn't have any other store to compare with.\n\n ";

// A name that sorts before the guard "000000", so it stands first.
const Item kTea = rec("(tea", "StoreB", "20250303", 0.01f, 1.00f, "BrandT");
// '(' comes before '0' in ASCII, which puts this name ahead of the guard. Units are 1.00 / 0.01 =
// 100.
const std::string kTeaAlone =
    "  BrandT (tea, 0.010 per-oz, units: 100 from StoreB on 20250303 paid $1.00\n"
    "  This item doesn't have any other store to compare with.\n\n ";
// The opening guard treated as an ordinary record, with 1.00 / 0.50 = 2 units.
const std::string kGuardAlone =
    "  BrandX 000000, 0.500 per-oz, units:   2 from StoreA on 20250101 paid $1.00\n"
    "  This item doesn't have any other store to compare with.\n\n ";
// The form of choice 0: each matching record on a line of its own, without units, amount paid or
// comparison.
const std::string kMilkLines =
    "  BrandX milk, 0.050 per-oz from StoreA on 20250301\n\n"
    "  BrandY milk, 0.060 per-oz from StoreB on 20250305\n\n";

// Names sharing their first eight bytes, "icecream", and one that is only those.
const Item kIcecream = rec("icecream", "StoreA", "20250301", 0.01f, 1.00f, "BrandI");
const Item kChocolate = rec("icecream-chocolate", "StoreB", "20250302", 0.02f, 2.00f, "BrandC");
const Item kVanilla = rec("icecream-vanilla", "StoreC", "20250303", 0.03f, 3.00f, "BrandV");
// "icecream-vanilla" is itself the start of this name, so a match must also check that the
// record's name ends where the wanted one does.
const Item kVanillaBean =
    rec("icecream-vanilla-bean", "StoreD", "20250304", 0.04f, 4.00f, "BrandB");

// One run of the dialogue and the report it must leave. The answers are read word by word, so
// blanks and line ends separate them equally well.
struct Case {
    const char* label;
    std::vector<Item> items;
    std::string answers;  // city, wanted names, choice
    std::string report;   // everything after the header
};

// Takes the array by reference so that its length is deduced. Each case gets a fresh CommandRun
// with its own list, so neither records nor a report carry over from one case to the next.
template <std::size_t N>
void expect_reports(const Case (&cases)[N]) {
    for (const Case& c : cases) {
        CommandRun run(c.answers, c.items);
        findbest(run.p);
        // The whole file is compared, so an extra paragraph or a missing blank fails the case as
        // surely as a wrong price.
        EXPECT_EQ(read_file("20250310.shp"), kHeader + c.report) << c.label;
    }
}

TEST(Shopping, ReportFiles) {
    // Fills the city field to its limit of 29 characters. The last case answers with one more
    // character; cutting the answer to the field's size would make the record match.
    const std::string long_city(29, 'C');
    // The total adds, for each wanted name, the amount paid for the record with the lowest unit
    // cost, even where another record cost less in all: 3.20 for milk, 5.12 for rice and 3.00 for
    // eggs make 11.32. Paragraphs follow the order of the wanted names, not that of the list.
    // "quit", "Quit" and "QUIT" end the entry, while "QuIt" is taken as a name. Units are shown
    // without decimals, so 3.20 / 0.06 = 53.3 reads 53, and a unit cost of 0 gives 0 units.
    const Case cases[] = {
        {"two stores",
         {kFirst, kMilkA, kMilkB, kLast},
         "Eastside\nmilk\nquit\n1\n",
         "  First item: milk\n\n" + kMilkTwoStores + cost("3.20") + complete(1)},
        {"packaging",
         {kFirst, kRiceA, kRiceB, kLast},
         "Eastside\nrice\nquit\n1\n",
         "  First item: rice\n\n" + kRicePackaging + cost("5.12") + complete(1)},
        {"one record",
         {kFirst, kEggs, kLast},
         "Eastside\neggs\nquit\n1\n",
         "  First item: eggs\n\n" + kEggsAlone + cost("3.00") + complete(1)},
        {"choice 0 writes every matching record",
         {kFirst, kMilkA, kMilkB, kLast},
         "Eastside\nmilk\nquit\n0\n",
         "  First item: milk\n\n"
         "  BrandX milk, 0.050 per-oz from StoreA on 20250301\n\n"
         "  BrandY milk, 0.060 per-oz from StoreB on 20250305\n\n" +
             complete(1)},
        {"three wanted items add up",
         {kFirst, kEggs, kMilkA, kMilkB, kRiceA, kRiceB, kLast},
         "Eastside milk rice eggs Quit\n1\n",
         "  First item: milk\n\n" + kMilkTwoStores + "  Next/New item: rice\n\n" + kRicePackaging +
             "  Next/New item: eggs\n\n" + kEggsAlone + cost("11.32") + complete(3)},
        {"quit word at the first prompt",
         {kFirst, kMilkA, kLast},
         "Eastside QUIT\n1\n",
         cost("0.00") + complete(0)},
        {"QuIt is a wanted name",
         {kFirst, kMilkA, kLast},
         "Eastside QuIt quit\n1\n",
         "  First item: QuIt\n\n" + cost("0.00") + complete(1)},
        {"another city area is passed over; a name with no record gets its line only",
         {kFirst, rec("milk", "StoreW", "20250301", 0.01f, 1.00f, "BrandW", "per-oz", "Westside"),
          kMilkA, kLast},
         "Eastside milk bread quit\n1\n",
         "  First item: milk\n\n" + kMilkAAlone + "  Next/New item: bread\n\n" + cost("3.20") +
             complete(2)},
        {"equal unit costs read as one store",
         {kFirst, kMilkA, rec("milk", "StoreB", "20250305", 0.05f, 4.00f, "BrandY"), kLast},
         "Eastside milk quit\n1\n",
         "  First item: milk\n\n" + kMilkAAlone + cost("3.20") + complete(1)},
        {"equal amounts on different dates",
         {kFirst, kMilkA, rec("milk", "StoreB", "20250305", 0.06f, 3.20f, "BrandY"), kLast},
         "Eastside milk quit\n1\n",
         "  First item: milk\n\n"
         "  BrandX milk, 0.050 per-oz, units:  64 from StoreA on 20250301 paid $3.20 \n"
         "  BrandY milk at 0.060 per-oz, units:  53 from StoreB on 20250305 was\n"
         "  the most expensive item.  You save $0.00 at StoreA.\n\n "
         "  BrandX milk, 0.050 per-oz, units:  64 from StoreA on 20250301 paid $3.20 \n"
         "  BrandY milk at 0.060 per-oz, units:  53 from StoreB on 20250305 was\n"
         "  the most expensive item. The dollar amounts are the same.\n\n " +
             cost("3.20") + complete(1)},
        {"same store, dearer unit and more paid: buy the cheaper brand",
         {kFirst, kMilkA, rec("milk", "StoreA", "20250305", 0.06f, 3.84f, "BrandY"), kLast},
         "Eastside milk quit\n1\n",
         "  First item: milk\n\n"
         "  BrandX milk, 0.050 per-oz, units:  64 from StoreA on 20250301 paid $3.20 \n"
         "  BrandY milk at 0.060 per-oz, units:  64 from StoreA on 20250305 was\n"
         "  the most expensive item. Buy the BrandX brand for best price.\n\n " +
             cost("3.20") + complete(1)},
        {"same store, dearer unit but less paid: no paragraph, the total still grows",
         {kFirst, kMilkA, rec("milk", "StoreA", "20250305", 0.06f, 2.00f, "BrandY"), kLast},
         "Eastside milk quit\n1\n",
         "  First item: milk\n\n" + cost("3.20") + complete(1)},
        {"unit costs of 50 and more can be the cheapest",
         {kFirst, rec("ham", "StoreB", "20250305", 70.0f, 140.0f, "BrandY", "per-kg"),
          rec("ham", "StoreA", "20250301", 60.0f, 120.0f, "BrandX", "per-kg"), kLast},
         "Eastside ham quit\n1\n",
         "  First item: ham\n\n"
         "  BrandX ham, 60.000 per-kg, units:   2 from StoreA on 20250301 paid $120.00 \n"
         "  BrandY ham at 70.000 per-kg, units:   2 from StoreB on 20250305 was\n"
         "  the most expensive item.  You save $20.00 at StoreA.\n\n " +
             cost("120.00") + complete(1)},
        {"a unit cost of 0 shows 0 units",
         {kFirst, rec("salt", "StoreA", "20250301", 0.0f, 1.00f, "BrandX", "free"), kLast},
         "Eastside salt quit\n1\n",
         "  First item: salt\n\n"
         "  BrandX salt, 0.000 free, units:   0 from StoreA on 20250301 paid $1.00\n"
         "  This item doesn't have any other store to compare with.\n\n " +
             cost("1.00") + complete(1)},
        {"an empty list closes each name at once",
         {},
         "Eastside milk quit\n1\n",
         "  First item: milk\n\n" + cost("0.00") + complete(1)},
        {"an over-long city is compared whole",
         {rec("milk", "StoreA", "20250301", 0.05f, 3.20f, "BrandX", "per-oz", long_city.c_str())},
         long_city + "X milk quit\n1\n",
         "  First item: milk\n\n" + cost("0.00") + complete(1)},
    };
    expect_reports(cases);
}

// A first record named "000000" counts for the first wanted name only; any
// other first record, such as a name sorting before the guard's, counts for
// every wanted name that is its name, and for no other.
TEST(Shopping, TheFirstRecordUnlessItIsTheGuard) {
    // The totals show how often the first record counted. The guard asked for twice adds its $1.00
    // once, giving 1.00. The record before the guard adds its $1.00 to the milk's 3.20, giving
    // 4.20. Without a guard, milk asked for twice gives 3.20 + 3.20 = 6.40. The cases come in
    // pairs, since choices 1 and 0 must treat the first record alike.
    const Case cases[] = {
        {"the opening guard counts for the first wanted name only",
         {kFirst, kMilkA, kLast},
         "Eastside 000000 000000 quit\n1\n",
         "  First item: 000000\n\n" + kGuardAlone + "  Next/New item: 000000\n\n" + cost("1.00") +
             complete(2)},
        {"the opening guard is listed for the first wanted name only",
         {kFirst, kMilkA, kLast},
         "Eastside 000000 000000 quit\n0\n",
         "  First item: 000000\n\n"
         "  BrandX 000000, 0.500 per-oz from StoreA on 20250101\n\n"
         "  Next/New item: 000000\n\n" +
             complete(2)},
        {"a first record before the guard counts for its own name, and for no other",
         {kTea, kFirst, kMilkA, kLast},
         "Eastside milk bread (tea quit\n1\n",
         "  First item: milk\n\n" + kMilkAAlone + "  Next/New item: bread\n\n" +
             "  Next/New item: (tea\n\n" + kTeaAlone + cost("4.20") + complete(3)},
        {"a first record before the guard is listed for its own name, and for no other",
         {kTea, kFirst, kMilkA, kLast},
         "Eastside milk bread (tea quit\n0\n",
         "  First item: milk\n\n"
         "  BrandX milk, 0.050 per-oz from StoreA on 20250301\n\n"
         "  Next/New item: bread\n\n"
         "  Next/New item: (tea\n\n"
         "  BrandT (tea, 0.010 per-oz from StoreB on 20250303\n\n" +
             complete(3)},
        {"without the guard the first record counts for later and repeated names",
         {kMilkA, kMilkB},
         "Eastside eggs milk milk quit\n1\n",
         "  First item: eggs\n\n  Next/New item: milk\n\n" + kMilkTwoStores +
             "  Next/New item: milk\n\n" + kMilkTwoStores + cost("6.40") + complete(3)},
        {"without the guard the first record is listed for later and repeated names",
         {kMilkA, kMilkB},
         "Eastside eggs milk milk quit\n0\n",
         "  First item: eggs\n\n  Next/New item: milk\n\n" + kMilkLines +
             "  Next/New item: milk\n\n" + kMilkLines + complete(3)},
        {"a one-record list: its record is first and last for every name",
         {kMilkA},
         "Eastside milk milk quit\n1\n",
         "  First item: milk\n\n" + kMilkAAlone + "  Next/New item: milk\n\n" + kMilkAAlone +
             cost("6.40") + complete(2)},
    };
    expect_reports(cases);
}

// Wanted names are found by their first eight bytes, then compared whole.
TEST(Shopping, WantedNamesMatchWhole) {
    // All four names begin with "icecream", so the first eight bytes can't tell them apart.
    // "icecream-van" is the start of two names and equal to none, so it gets only its heading yet
    // still counts among the 4. In the second case a looser match would bring in plain "icecream"
    // at 0.010 as the cheapest; matched whole, each name stands alone and the total is 2.00 + 3.00
    // = 5.00.
    const Case cases[] = {
        {"wanted names are matched whole, past the first eight bytes",
         {kFirst, kIcecream, kChocolate, kVanilla, kVanillaBean, kLast},
         "Eastside icecream-vanilla icecream-chocolate icecream icecream-van quit\n0\n",
         "  First item: icecream-vanilla\n\n"
         "  BrandV icecream-vanilla, 0.030 per-oz from StoreC on 20250303\n\n"
         "  Next/New item: icecream-chocolate\n\n"
         "  BrandC icecream-chocolate, 0.020 per-oz from StoreB on 20250302\n\n"
         "  Next/New item: icecream\n\n"
         "  BrandI icecream, 0.010 per-oz from StoreA on 20250301\n\n"
         "  Next/New item: icecream-van\n\n" +
             complete(4)},
        {"a name sharing eight bytes takes no part in the comparison",
         {kFirst, kIcecream, kChocolate, kVanilla, kVanillaBean, kLast},
         "Eastside icecream-chocolate icecream-vanilla quit\n1\n",
         "  First item: icecream-chocolate\n\n"
         "  BrandC icecream-chocolate, 0.020 per-oz, units: 100 from StoreB on 20250302 paid "
         "$2.00\n"
         "  This item doesn't have any other store to compare with.\n\n "
         "  Next/New item: icecream-vanilla\n\n"
         "  BrandV icecream-vanilla, 0.030 per-oz, units: 100 from StoreC on 20250303 paid $3.00\n"
         "  This item doesn't have any other store to compare with.\n\n " +
             cost("5.00") + complete(2)},
    };
    expect_reports(cases);
}

TEST(Shopping, ScreenTexts) {
    CommandRun run("Eastside\nmilk\nquit\n1\n", {kFirst, kMilkA, kMilkB, kLast});
    findbest(run.p);
    // The file the screen names holds the comparison, and the list is as it was.
    EXPECT_EQ(read_file("20250310.shp"), kHeader + std::string("  First item: milk\n\n") +
                                             kMilkTwoStores + cost("3.20") + complete(1));
    // The search may only read the list: both guards and both milks are still there, in the same
    // order.
    EXPECT_EQ(names_of(run.p.start),
              (std::vector<std::string>{"000000", "milk", "milk", "zzzzzz"}));
    // The word "quit" is typed at the prompt for item 2, so that prompt appears although the list
    // ends up with one name. Typed answers are not part of the output.
    EXPECT_EQ(run.con.output,
              "\n                       Enter city area to shop:  "
              "\n            Enter item name for 1 of number of 24:  "
              "\n            Enter item name for 2 of number of 24:  "
              "                       Quitting entry .. moving to search \n"
              "\n                    You have a shopping list size of 1 items.\n"
              "\n                     Enter 0: To print all matching items"
              "\n                     Enter 1: To print best priced items:   "
              "\n        Done building list. Your shopping list saved to 20250310.shp ");
    EXPECT_EQ(run.con.clears, 3);
    EXPECT_EQ(run.con.key_waits, 2);
}

// No quit word is given: the limit of 24 alone must end the entry. Were a 25th name asked for, the
// "1" meant for the choice would be taken as that name.
TEST(Shopping, TwentyFourNamesEndTheEntry) {
    std::string answers = "Eastside";
    std::string report;
    for (int n = 1; n <= 24; n++) {
        std::string name = "item" + std::to_string(n);
        answers += " " + name;
        // None of these names has a record, so each leaves just its heading and the total stays at
        // 0.00.
        report += (n == 1 ? "  First item: " : "  Next/New item: ") + name + "\n\n";
    }
    CommandRun run(answers + "\n1\n", {kFirst, kMilkA, kLast});
    findbest(run.p);
    // With the list full, one more heading with an empty name follows the 24th, while the closing
    // line still counts 24.
    EXPECT_EQ(read_file("20250310.shp"),
              kHeader + report + "  Next/New item: \n\n" + cost("0.00") + complete(24));
    const std::string& out = run.con.output;
    // The message about the limit comes straight after the 24th prompt, with no further question
    // in between.
    EXPECT_NE(out.find("Enter item name for 24 of number of 24:  "
                       "                       Max entries reached .. moving to search \n"
                       "\n                    You have a shopping list size of 24 items.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("25 of number"), std::string::npos);
}

TEST(Shopping, OtherChoicesAreAskedAgain) {
    // 2 is a number out of range and "x" is no number, so each brings its own message and the
    // question again. The 1 is then accepted.
    CommandRun run("Eastside milk quit\n2 x 1\n", {kFirst, kMilkA, kLast});
    findbest(run.p);
    const std::string ask =
        "\n                     Enter 0: To print all matching items"
        "\n                     Enter 1: To print best priced items:   ";
    const std::string& out = run.con.output;
    // The question appears three times, once for each answer, and "Done building" right after the
    // third shows that nothing else was asked.
    EXPECT_NE(out.find(ask + "\n  a number from 0 to 1, please\n" + ask +
                       "\n  a whole number, please\n" + ask + "\n        Done building"),
              std::string::npos)
        << out;
    // The paragraph with units and amount paid belongs to choice 1, so the last answer was the one
    // used.
    EXPECT_NE(read_file("20250310.shp").find(kMilkAAlone), std::string::npos);
}

// The walk's test of a record's city area against the answer: the whole
// field, no more and no less, as text_of(field) == answer would say.
TEST(Shopping, TheCityAreaMatchesOnlyWhole) {
    // The rest of the array is filled with NULs, as in a record's field holding a short text.
    char field[30] = "Eastside";
    // The answers include a shorter start of the field, a longer text that begins with it, other
    // capitals and an empty word. Each differs from the field in one way that a partial comparison
    // could miss.
    for (std::string_view answer : {"Eastside", "East", "Eastsides", "eastside", "", "Westside"}) {
        EXPECT_EQ(holds(field, answer), text_of(field) == answer) << answer;
    }
    // The loop only shows that the two functions agree. This line makes sure that the agreement
    // includes a true match.
    EXPECT_TRUE(holds(field, "Eastside"));
    char empty[30] = {};
    EXPECT_TRUE(holds(empty, ""));
    // 29 characters leave room for just the closing NUL. string::copy writes none, so the NUL
    // comes from the array's initializer. An answer one character longer then has to be turned
    // down at the very end of the field.
    const std::string full(29, 'c');
    char whole[30] = {};
    full.copy(whole, full.size());
    EXPECT_TRUE(holds(whole, full));
    EXPECT_FALSE(holds(whole, full + "c"));

    // An answer holding a NUL is no city area: it takes what one that
    // matches nothing takes.
    CommandRun with_nul(std::string("Eastside\0 milk quit\n1\n", 22), {kFirst, kMilkA, kLast});
    // This search runs before the next CommandRun is made, so each report is written while its own
    // run is the latest one.
    findbest(with_nul.p);
    // Only the city differs from the run above. The other answers and the records are the same, so
    // equal screens and reports mean that the NUL answer matched no record, not even the one in
    // Eastside.
    CommandRun nowhere("Nowhere milk quit\n1\n", {kFirst, kMilkA, kLast});
    findbest(nowhere.p);
    EXPECT_EQ(with_nul.con.output, nowhere.con.output);
    // Both runs are still alive, each with its own folder, so the files are read by their paths
    // there and not by the bare name.
    EXPECT_EQ(read_file(with_nul.dir.file("20250310.shp")),
              read_file(nowhere.dir.file("20250310.shp")));
}

}  // namespace
