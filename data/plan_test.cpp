// The trip planner: a household of three stores in two areas, its plans for
// one, two and three stores, quantities in other units, the errors, and the
// search against every set of stores tried one by one.
#include "data/plan.h"

#include <gtest/gtest.h>

#include <random>

#include "data/days.h"
#include "data/test_support.h"
#include "tests/test_support.h"

namespace {

// Today is 20250310. Eggs bought per-each, per-dozen (the latest) and per-kg;
// rice per-oz and per-lb, and at StoreC once too long ago (also still in the
// archive after a crash) and once after today; milk per-l and per-gal, and at
// StoreB only in the archive; bread on a basis of its own, in two cases;
// coffee per-100g and per-lb; Westside's cheap rice and its butter.
const std::vector<Item> kRecords = {
    {"000000", "-", "20250101", "-", 32767, 0, 0, "-", "-"},
    {"eggs", "StoreA", "20250301", "Eastside", 30, 0.25f, 3.00f, "per-each", "Hen"},
    {"eggs", "StoreB", "20250305", "Eastside", 30, 2.60f, 2.60f, "per-dozen", "Hen"},
    {"eggs", "StoreC", "20250302", "Eastside", 30, 4.00f, 2.40f, "per-kg", "Hen"},
    {"rice", "StoreA", "20250220", "Eastside", 300, 0.12f, 3.84f, "per-oz", "Grain"},
    {"rice", "StoreB", "20250301", "Eastside", 300, 1.70f, 3.40f, "per-lb", "Grain"},
    {"rice", "StoreC", "20240309", "Eastside", 800, 0.05f, 1.60f, "per-oz", "Grain"},
    {"rice", "StoreC", "20250320", "Eastside", 300, 0.06f, 1.92f, "per-oz", "Grain"},
    {"rice", "StoreA", "20250306", "Westside", 300, 0.01f, 0.32f, "per-oz", "Grain"},
    {"milk", "StoreA", "20250305", "Eastside", 7, 1.10f, 2.20f, "per-l", "Dairy"},
    {"milk", "StoreC", "20250308", "Eastside", 7, 3.90f, 3.90f, "per-gal", "Dairy"},
    {"bread", "StoreA", "20250301", "Eastside", 5, 2.80f, 2.80f, "Per-Loaf", "Loaf"},
    {"bread", "StoreC", "20250307", "Eastside", 5, 2.50f, 2.50f, "per-loaf", "Loaf"},
    {"coffee", "StoreA", "20250304", "Eastside", 90, 0.90f, 4.50f, "per-100g", "Bean"},
    {"coffee", "StoreC", "20250303", "Eastside", 90, 9.00f, 9.00f, "per-lb", "Bean"},
    {"butter", "StoreB", "20250301", "Westside", 20, 4.00f, 4.00f, "each", "Cow"},
    {"zzzzzz", "-", "20250101", "-", 32767, 0, 0, "-", "-"},
};

// The milk is StoreB's only one, so a plan that buys milk there shows that the archive was read.
// The second entry is picked by its position in kRecords and must stay the rice of 20240309; a
// record added above it shifts the index.
const std::vector<std::pair<std::string, Item>> kArchive = {
    {"20250305", {"milk", "StoreB", "20250226", "Eastside", 7, 0.85f, 1.70f, "per-l", "Dairy"}},
    {"20250305", kRecords[6]},  // the crash: the stale rice is in the file too
};

// `dir` is a member, so it is built before the constructor body writes the files and lives until
// the test ends. A test declares its Household before it calls tool(), which then finds both the
// data file and its archive.
struct Household {
    TempDir dir;
    Household() {
        write_file("grocdat3", file_bytes(kRecords));
        write_file("grocdat3.removed.csv", archive_text(kArchive));
    }
};

// `more` goes after the fixed options, so a test can add further options and then its wanted
// names. The fixed --today keeps the ages of the records the same whenever the tests run.
std::vector<std::string> plan_args(const std::string& k, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"plan",     "--city",   "Eastside", "--today",
                                     "20250310", "--stores", k};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Butter was bought in Westside alone, so in an Eastside plan it stands for a name without a
// price.
const std::vector<std::string> kList = {"eggs", "rice", "milk", "bread", "coffee", "butter"};

// The old rice is 366 days old, one more than allowed, and counts once though it is in both the
// data file and the archive. The Westside records are not counted at all, because the area is
// tested before the dates. The per-kg eggs are fresh, but a mass can't be set against a count. The
// two spellings of the bread's basis do compare, so bread has no line.
const char kLeftOut[] =
    "pantrovo-data: 2 purchases without a fresh price left out: 1 more than 365 days before "
    "20250310, 1 after it\n"
    "pantrovo-data: eggs: 1 purchase per-kg not comparable with per-dozen\n";

TEST(Plan, OneTwoAndThreeStoresOfTheHousehold) {
    Household h;
    // `k` is passed as --stores, and `text` is the whole report, compared to the byte, so column
    // widths count too: the basis and cost columns move when "per-dozen" appears.
    struct Case {
        const char* k;
        const char* text;
    } cases[] = {
        {"1",
         "plan for Eastside, at most 1 store, fresh prices from 20240310 to 20250310\n"
         "\n"
         "store   name      quantity  unit cost  basis      cost  bought\n"
         "StoreA  eggs      1 dozen       0.250  per-each   3.00  20250301\n"
         "        rice      2 lb          0.120  per-oz     3.84  20250220\n"
         "        milk      1 gal         1.100  per-l      4.16  20250305\n"
         "        bread     1 loaf        2.800  Per-Loaf   2.80  20250301\n"
         "        coffee    500 g         0.900  per-100g   4.50  20250304\n"
         "        subtotal                                 18.30\n"
         "total                                            18.30\n"
         "\n"
         "best single store: StoreA, 18.30 for 5 names\n"
         "each name at its cheapest store: 16.22 at 3 stores\n"
         "saving against StoreA alone, on the 5 names both price: 0.00\n"
         "no fresh price: butter\n"},
        {"2",
         "plan for Eastside, at most 2 stores, fresh prices from 20240310 to 20250310\n"
         "\n"
         "store   name      quantity  unit cost  basis       cost  bought\n"
         "StoreA  bread     1 loaf        2.800  Per-Loaf    2.80  20250301\n"
         "        coffee    500 g         0.900  per-100g    4.50  20250304\n"
         "        subtotal                                   7.30\n"
         "StoreB  eggs      1 dozen       2.600  per-dozen   2.60  20250305\n"
         "        rice      2 lb          1.700  per-lb      3.40  20250301\n"
         "        milk      1 gal         0.850  per-l       3.22  20250226\n"
         "        subtotal                                   9.22\n"
         "total                                             16.52\n"
         "\n"
         "best single store: StoreA, 18.30 for 5 names\n"
         "each name at its cheapest store: 16.22 at 3 stores\n"
         "saving against StoreA alone, on the 5 names both price: 1.78\n"
         "no fresh price: butter\n"},
        {"3",
         "plan for Eastside, at most 3 stores, fresh prices from 20240310 to 20250310\n"
         "\n"
         "store   name      quantity  unit cost  basis       cost  bought\n"
         "StoreA  coffee    500 g         0.900  per-100g    4.50  20250304\n"
         "        subtotal                                   4.50\n"
         "StoreB  eggs      1 dozen       2.600  per-dozen   2.60  20250305\n"
         "        rice      2 lb          1.700  per-lb      3.40  20250301\n"
         "        milk      1 gal         0.850  per-l       3.22  20250226\n"
         "        subtotal                                   9.22\n"
         "StoreC  bread     1 loaf        2.500  per-loaf    2.50  20250307\n"
         "        subtotal                                   2.50\n"
         "total                                             16.22\n"
         "\n"
         "best single store: StoreA, 18.30 for 5 names\n"
         "each name at its cheapest store: 16.22 at 3 stores\n"
         "saving against StoreA alone, on the 5 names both price: 2.08\n"
         "no fresh price: butter\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = plan_args(c.k, kList);
        ToolRun run = tool(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.text) << c.k;
        // The same text holds for each limit, since purchases are left out while the price table
        // is made, before stores are chosen.
        EXPECT_EQ(run.err, kLeftOut);
    }
}

// The same plans as in the report, but the quantity follows the store's own basis: the dozen eggs
// are 12 per-each at StoreA and 1 per-dozen at StoreB, and the gallon of milk is 3.785 per-l. Unit
// prices are in their shortest form, 1.1 where the report has 1.100, and butter keeps its row with
// empty fields.
TEST(Plan, CsvRowsInTheOrderAskedForOneTwoAndThreeStores) {
    Household h;
    // The header is the same for each limit, so the cases hold just the rows below it.
    const char* const header = "name,store,quantity,unit,unit_price,cost,date_purchased\r\n";
    struct Case {
        const char* k;
        const char* rows;
    } cases[] = {
        {"1",
         "eggs,StoreA,12,per-each,0.25,3.00,20250301\r\n"
         "rice,StoreA,32,per-oz,0.12,3.84,20250220\r\n"
         "milk,StoreA,3.785,per-l,1.1,4.16,20250305\r\n"
         "bread,StoreA,1,Per-Loaf,2.8,2.80,20250301\r\n"
         "coffee,StoreA,5,per-100g,0.9,4.50,20250304\r\n"
         "butter,,,,,,\r\n"
         "total,,,,,18.30,\r\n"},
        {"2",
         "eggs,StoreB,1,per-dozen,2.6,2.60,20250305\r\n"
         "rice,StoreB,2,per-lb,1.7,3.40,20250301\r\n"
         "milk,StoreB,3.785,per-l,0.85,3.22,20250226\r\n"
         "bread,StoreA,1,Per-Loaf,2.8,2.80,20250301\r\n"
         "coffee,StoreA,5,per-100g,0.9,4.50,20250304\r\n"
         "butter,,,,,,\r\n"
         "total,,,,,16.52,\r\n"},
        {"3",
         "eggs,StoreB,1,per-dozen,2.6,2.60,20250305\r\n"
         "rice,StoreB,2,per-lb,1.7,3.40,20250301\r\n"
         "milk,StoreB,3.785,per-l,0.85,3.22,20250226\r\n"
         "bread,StoreC,1,per-loaf,2.5,2.50,20250307\r\n"
         "coffee,StoreA,5,per-100g,0.9,4.50,20250304\r\n"
         "butter,,,,,,\r\n"
         "total,,,,,16.22,\r\n"},
    };
    for (const Case& c : cases) {
        ToolRun run =
            tool(plan_args(c.k, {"--csv", "eggs", "rice", "milk", "bread", "coffee", "butter"}));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, std::string(header) + c.rows) << c.k;
    }
}

TEST(Plan, TheEggsCaseNamesStoreBWhereChoiceOneNamesStoreA) {
    Household h;
    ToolRun run = tool(plan_args("1", {"--csv", "eggs=18each"}));
    EXPECT_EQ(run.out,
              "name,store,quantity,unit,unit_price,cost,date_purchased\r\n"
              "eggs,StoreB,1.5,per-dozen,2.6,3.90,20250305\r\n"
              "total,,,,,3.90,\r\n");
    // The history of the same eggs agrees with the plan: 2.60 / 12 gives 0.217 per each at StoreB.
    // The per-kg purchase is listed as it stands and takes no part in the figures per store, so
    // StoreC has no row there.
    run = tool({"history", "eggs", "--city", "Eastside", "--per", "each"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "date      store   brand  per each  price paid  note\n"
              "20250301  StoreA  Hen       0.250        3.00  per-each\n"
              "20250302  StoreC  Hen       4.000        2.40  per-kg (not converted)\n"
              "20250305  StoreB  Hen       0.217        2.60  per-dozen\n"
              "\n"
              "store   purchases  lowest   mean  highest  latest\n"
              "StoreA          1   0.250  0.250    0.250   0.250\n"
              "StoreB          1   0.217  0.217    0.217   0.217\n"
              "\n"
              "latest cheapest: StoreB at 0.217\n");
}

TEST(Plan, QuantitiesInOtherUnitsAndTheAreas) {
    Household h;
    // Each wanted quantity at each of the stores that price it, as CSV rows of
    // a plan of three stores; everywhere, Westside's rice wins.
    ToolRun run = tool(
        plan_args("3", {"--csv", "eggs=2", "rice=1kg", "milk=4l", "bread=2loaf", "coffee=250G"}));
    // A number alone takes the unit of the latest purchase, so eggs=2 is two dozen. The kilogram
    // of rice is 2.205 lb, and 1.70 times that is 3.75. "loaf" is matched with the word of the
    // bread's own basis, and the capital in 250G makes no difference: 2.5 * 0.90 = 2.25.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "name,store,quantity,unit,unit_price,cost,date_purchased\r\n"
              "eggs,StoreB,2,per-dozen,2.6,5.20,20250305\r\n"
              "rice,StoreB,2.205,per-lb,1.7,3.75,20250301\r\n"
              "milk,StoreB,4,per-l,0.85,3.40,20250226\r\n"
              "bread,StoreC,2,per-loaf,2.5,5.00,20250307\r\n"
              "coffee,StoreA,2.5,per-100g,0.9,2.25,20250304\r\n"
              "total,,,,,19.60,\r\n");
    // Without --city the Westside records count too. StoreA's rice at 0.01 is later than its rice
    // at 0.12 and takes its place, so 35.274 oz cost 0.35, and butter now has a price.
    run = tool({"plan", "--today", "20250310", "--stores", "2", "--csv", "rice=1kg", "butter"});
    EXPECT_EQ(run.out,
              "name,store,quantity,unit,unit_price,cost,date_purchased\r\n"
              "rice,StoreA,35.274,per-oz,0.01,0.35,20250306\r\n"
              "butter,StoreB,1,each,4,4.00,20250301\r\n"
              "total,,,,,4.35,\r\n");
    // One store: the one that has both names, though another has rice for less.
    run = tool({"plan", "--today", "20250310", "--stores", "1", "--csv", "rice=1kg", "butter"});
    EXPECT_EQ(run.out,
              "name,store,quantity,unit,unit_price,cost,date_purchased\r\n"
              "rice,StoreB,2.205,per-lb,1.7,3.75,20250301\r\n"
              "butter,StoreB,1,each,4,4.00,20250301\r\n"
              "total,,,,,7.75,\r\n");
    // A longer --max-age lets the old rice in; an earlier --today leaves the
    // later prices out and lets the future one in as it stops being stale.
    run = tool(plan_args("1", {"--max-age", "400", "--csv", "rice=1kg"}));
    // The rice is 366 days old, within 400. The price of 0.05 also shows that the purchase dated
    // after today is still left out: being the later one at StoreC, it would have set the price to
    // 0.06.
    EXPECT_NE(run.out.find("rice,StoreC,35.274,per-oz,0.05,1.76,20240309\r\n"), std::string::npos)
        << run.out;
}

// The cases cover the reading of a wanted name, a name given twice, units that don't fit the
// latest purchase, and the values of the options. The box fails because eggs are counted: a word
// outside the table of units is accepted only for a basis of its own, and then only if it is the
// same word.
TEST(Plan, WrongArgumentsAreStatusTwoNamingThem) {
    Household h;
    // `args` follows "plan --city Eastside"; `err` is the message without the program's prefix and
    // the line end.
    struct Case {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"=2"}, "wanted \"=2\": the name is empty"},
        {{"eggs=0"}, "wanted \"eggs=0\": the quantity is not a number above 0 and at most 10000"},
        {{"eggs=dozen"},
         "wanted \"eggs=dozen\": the quantity is not a number above 0 and at most 10000"},
        {{"eggs=10001"},
         "wanted \"eggs=10001\": the quantity is not a number above 0 and at most 10000"},
        {{"eggs", "rice", "eggs=2"}, "wanted \"eggs\" twice"},
        {{"rice=2l"}, "wanted \"rice=2l\": l is a volume, but rice was last bought per-lb, a mass"},
        {{"eggs=2box"},
         "wanted \"eggs=2box\": box is no unit of the table, but eggs was last bought per-dozen, "
         "a count"},
        {{"bread=2kg"},
         "wanted \"bread=2kg\": kg is a mass, but bread was last bought per-loaf, a basis of its "
         "own"},
        {{"--stores", "0", "eggs"}, "--stores takes a whole number 1 to 5, not 0"},
        {{"--stores", "6", "eggs"}, "--stores takes a whole number 1 to 5, not 6"},
        {{"--stores", "two", "eggs"}, "--stores takes a whole number 1 to 5, not two"},
        {{"--max-age", "-1", "eggs"}, "--max-age takes a whole number of days 0 to 100000, not -1"},
        {{"--today", "20250229", "eggs"},
         "--today 20250229 is not a date yyyymmdd of the calendar"},
        {{"--today", "2025-03-10", "eggs"},
         "--today 2025-03-10 is not a date yyyymmdd of the calendar"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"plan", "--city", "Eastside"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // A case that tests --today must put it first in its `args`, as only that place is looked
        // at. The others get the fixed date right after "plan", so that the purchases they rely on
        // stay fresh.
        if (c.args[0] != "--today") args.insert(args.begin() + 1, {"--today", "20250310"});
        ToolRun run = tool(args);
        EXPECT_EQ(run.status, 2) << c.err;
        // A wrong argument must leave the output empty, with no part of a plan written.
        EXPECT_EQ(run.out, "");
        // The search from the end takes the last message, so lines with the same prefix that come
        // before it, such as notes on purchases left out, don't matter.
        EXPECT_EQ(run.err.substr(run.err.rfind("pantrovo-data: ")),
                  "pantrovo-data: " + std::string(c.err) + "\n");
    }
    EXPECT_EQ(tool({"plan"}).status, 2);  // no WANTED
    // A data file that can't be found is status 1, apart from the 2 of a wrong argument.
    EXPECT_EQ(tool({"plan", "--file", "nothing", "eggs"}).status, 1);
}

// Butter has a purchase, but in the other area, and tea has none; the report treats them alike.
// The table and the comparisons are left out, yet the status is 0, since having no price is an
// answer and not an error. Nothing goes to the error output, because a purchase of another area is
// not counted as left out.
TEST(Plan, NoPriceAtAll) {
    Household h;
    ToolRun run = tool(plan_args("2", {"butter", "tea"}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "plan for Eastside, at most 2 stores, fresh prices from 20240310 to 20250310\n"
              "\n"
              "no store has a fresh price of a wanted name\n"
              "no fresh price: butter\n"
              "no fresh price: tea\n");
    EXPECT_EQ(run.err, "");
}

TEST(Days, CalendarDatesAndTheDaysBetweenThem) {
    // Fixes the day that is number 0; the cases below test differences, which would hold from any
    // starting day.
    EXPECT_EQ(day_number("19700101"), 0);
    struct Case {
        const char* from;
        const char* to;
        long days;
    } cases[] = {
        {"20240310", "20250310", 365}, {"20230310", "20240310", 366},
        {"20000228", "20000301", 2},   {"21000228", "21000301", 1},
        {"20241231", "20250101", 1},   {"00010101", "99991231", 3652058},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(*day_number(c.to) - *day_number(c.from), c.days) << c.from << " " << c.to;
    }
    // The dates that must be refused: 29 February in years without one, a month or day of zero, a
    // day past the month's end, a thirteenth month, one digit too few or too many, separators,
    // empty text and a letter in place of a digit.
    for (const char* bad : {"20250229", "21000229", "20250000", "20250132", "20250431", "20251301",
                            "2025031", "202503101", "2025-3-1", "", "2025031a"}) {
        EXPECT_FALSE(day_number(bad)) << bad;
    }
    EXPECT_TRUE(day_number("20240229"));
    // Turns each day number into a date and back. The range takes in 29 February 2000 and two ends
    // of a year, where a slip of one day would show.
    for (long day = *day_number("19991201"); day < *day_number("20010301"); day++) {
        ASSERT_EQ(day_number(date_of_day(day)), day) << date_of_day(day);
    }
}

// The plan found by trying every subset of stores one by one: the most names,
// the lowest total, the fewest stores, the first stores; each name at the
// cheapest of the set, the first store on equal cents.
StoreSet brute_force(const CostTable& cents, std::size_t stores, int k) {
    StoreSet best;  // no store at all, when none supplies a name
    // With no store chosen, best_set() still returns an entry of -1 per name, so the expected
    // value needs them too.
    best.at.assign(cents.size(), -1);
    // Each bit of `mask` stands for a store, and starting at 1 skips the empty set. With no stores
    // the limit is 1, so the loop doesn't run and the empty set stays the answer.
    for (unsigned mask = 1; mask < (1u << stores); mask++) {
        StoreSet set;
        for (std::size_t s = 0; s < stores; s++) {
            // Taking the bits from the lowest up keeps the indices ascending, which the comparison
            // of store lists below and the check against best_set() both need.
            if (mask & (1u << s)) set.stores.push_back(s);
        }
        if (set.stores.size() > static_cast<std::size_t>(k)) continue;
        for (const auto& name : cents) {
            int at = -1;
            for (std::size_t s : set.stores) {
                // The strict comparison leaves an equal price with the store met first, the same
                // choice bought_in() makes.
                if (name[s] >= 0 && (at < 0 || name[s] < name[at])) at = static_cast<int>(s);
            }
            set.at.push_back(at);
            set.names += at >= 0;
            set.total += at >= 0 ? name[at] : 0;
        }
        // A set that supplies no name ties with the empty start on names and cents but has more
        // stores, so it can't replace it. The last test compares the lists element by element: {0,
        // 2} goes before {1, 2}.
        bool better = set.names > best.names ||
                      (set.names == best.names &&
                       (set.total < best.total ||
                        (set.total == best.total &&
                         (set.stores.size() < best.stores.size() ||
                          (set.stores.size() == best.stores.size() && set.stores < best.stores)))));
        if (better) best = set;
    }
    return best;
}

// best_set() drops beaten stores before it searches, while brute_force() drops none, so a store
// dropped wrongly would show as a difference between the two.
TEST(Plan, TwoThousandHouseholdsAgainstEverySetTried) {
    // The seed is fixed, so a failure comes back on the next run with the same household number,
    // which the assertions print.
    std::mt19937 rng(20250310);
    for (int household = 0; household < 2000; household++) {
        // Zero to seven stores and one to six names: small enough to try every subset, and the
        // household without stores is included.
        std::size_t stores = rng() % 8, names = 1 + rng() % 6;
        // The limit runs from 1 to 5 and may be above the number of stores, in which case it
        // leaves no set out.
        int k = 1 + static_cast<int>(rng() % 5);
        // Prices start at 100 and take at most `spread` different values. With a spread of 1 they
        // are all equal, so the plan rests on the number of names and the order of the stores.
        int spread = 1 + static_cast<int>(rng() % 6);  // few distinct cents: many ties
        CostTable cents(names, std::vector<long long>(stores));
        for (auto& name : cents) {
            for (long long& c : name) c = rng() % 3 == 0 ? -1 : 100 + rng() % spread;
        }
        StoreSet want = brute_force(cents, stores, k), got = best_set(cents, stores, k);
        // The stores are compared first, since the other three results follow from them; a failed
        // assertion ends the test at that household.
        ASSERT_EQ(got.stores, want.stores) << household;
        ASSERT_EQ(got.at, want.at) << household;
        ASSERT_EQ(got.total, want.total) << household;
        ASSERT_EQ(got.names, want.names) << household;
    }
}

}  // namespace
