// The expiry sweep through the string console: the date dialogue, the walk,
// the screen and the ".rem" report.
#include "calendar/sweep.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "day_count.h"
#include "store/list.h"
#include "test_support.h"

namespace {

// Calls the sweep directly on a list in memory, with a string as the keyboard and another string
// collecting the screen. A typical test fills the list, sweeps with a date pair, then checks the
// names left, the screen text and the report. The list and today's date live in the fixture's
// Pantry and outlast a sweep, while the console is replaced before each one. Tests that loop over
// cases with records therefore release the list first, and the output and key waits they read
// belong to the latest sweep.
const char kAskDate[] =
    "\n\n                      Enter Todays date: yyyymmdd:       "
    "\n\n       To confirm, please re enter Todays date: yyyymmdd:       ";
const char kMismatch[] = "                Dates do not match - press any key to continue\n ";
const char kRefused[] =
    "                Date must be at most 8 characters, without '/' - press any key to continue\n ";
const char kNoneRemoved[] =
    "                         No items removed removed from list.\n"
    "                              Press a key to continue\n";
const char kTooFar[] = " The year is too far out in time";

// Used for both the screen and the report, which must carry the same text for a removed record.
// The text ends in an empty line, so a third line end after "now removed " can only come from a
// pause.
std::string removal(const std::string& name, int counted, const std::string& date, int days) {
    return "     " + name + ", stored in list for " + std::to_string(counted) +
           " days \n     purchased on " + date + " was set to expire in " + std::to_string(days) +
           " days is \n     now removed \n\n";
}

// The last line of the report, without a line end. It is not part of the screen output.
std::string count_line(int n) {
    return "           " + std::to_string(n) + " expired items removed from list.  ";
}

Item item(const std::string& name, const std::string& date, int days = 30) {
    Item f;
    f.name = name;
    f.date = date;
    f.days = days;
    return f;
}

struct SweepTest : ::testing::Test {
    // Must stay the first member: the three references below are bound to parts of it, and members
    // are initialized in the order they are declared.
    CommandRun run{"", {}, ""};
    StringConsole& con = run.con;
    Pantry& p = run.p;
    const TempDir& dir = run.dir;

    // Adds to what the list already holds and doesn't clear it.
    void fill(const std::vector<Item>& items) { run.add(items); }
    void sweep(const std::string& input) {
        // Assigns through the reference, so the console the Pantry writes to stays the same object
        // but gets new input, empty output and counters at zero.
        con = StringConsole(input);
        remove_expired(p);
    }
};

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

// The first pair differs by a missing last digit, so the dialogue starts over. The comparison with
// the whole output also shows that the count of removed items goes to the report alone.
TEST_F(SweepTest, ScreenAndReportOfARemoval) {
    fill({item("000000", "20250101", 30), item("milk", "20250301", 30),
          item("zzzzzz", "20200101", 1)});  // the last is never examined
    sweep("20250310\n2025031\n20250310\n20250310\n");
    EXPECT_EQ(con.output, kAskDate + std::string(kMismatch) + kAskDate +
                              removal("000000", 68, "20250101", 30) +
                              "            The text file: 20250310.rem has been created \n");
    EXPECT_EQ(con.clears, 4);
    // One wait after the mismatch and one at the end of the sweep.
    EXPECT_EQ(con.key_waits, 2);
    EXPECT_STREQ(p.TodaysDate, "20250310");
    EXPECT_EQ(names_of(p.start), (std::vector<std::string>{"milk", "zzzzzz"}));
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"20250310.rem"});
    EXPECT_EQ(read_file("20250310.rem"), removal("000000", 68, "20250101", 30) + count_line(1));
}

// Equality is tested before length: "202503101 202503102" is reported as a mismatch although both
// are too long, and the same nine characters twice are refused. The date becomes the report's file
// name, hence the ban on '/'.
TEST_F(SweepTest, DateAnswersAreComparedWholeAndMustFitAName) {
    const struct {
        const char* first_pairs;  // answered before the good pair
        size_t mismatches, refusals;
    } cases[] = {
        {"20250310 2025031", 1, 0},    {"abc ABC", 1, 0},
        {"202503101 202503102", 1, 0},  // equal in their first 8 characters only
        {"202503101 202503101", 0, 1}, {"2025/031 2025/031", 0, 1},
        {"../x ../x", 0, 1},           {"x 20250310 2025031012345 2025031012345", 1, 1},
    };
    for (const auto& c : cases) {
        // The space after each bad pair is taken by the key wait that follows the message, so the
        // next date starts clean.
        sweep(std::string(c.first_pairs) + " 20250310 20250310\n");
        EXPECT_STREQ(p.TodaysDate, "20250310") << c.first_pairs;
        EXPECT_EQ(occurrences(con.output, kMismatch), c.mismatches) << c.first_pairs;
        EXPECT_EQ(occurrences(con.output, kRefused), c.refusals) << c.first_pairs;
        EXPECT_EQ(con.key_waits, static_cast<int>(c.mismatches + c.refusals + 1)) << c.first_pairs;
    }
    // The list is empty in these sweeps, so nothing is removed and no report may appear.
    EXPECT_TRUE(list_dir(dir.path()).empty());
}

// The dialogue doesn't ask for a calendar date: four digits pass, as they match, are short enough
// and hold no '/'.
TEST_F(SweepTest, AnyOtherEqualPairIsTaken) {
    sweep("2025 2025\n");
    EXPECT_STREQ(p.TodaysDate, "2025");
    EXPECT_EQ(con.output, kAskDate + std::string(kNoneRemoved));
}

TEST_F(SweepTest, EndOfInputWhileAskingTheDate) {
    con = StringConsole("20250310\n");
    EXPECT_THROW(remove_expired(p), InputEnded);
    // The first answer alone must not be stored; today's date is set only once the pair is
    // accepted.
    EXPECT_STREQ(p.TodaysDate, "");
}

TEST_F(SweepTest, RemovalsRelinkTheList) {
    // The expired records stand at the head ("a"), side by side in the middle ("c", "d") and at
    // the tail ("f"), so the unlinking is tried at both ends and twice in a row.
    fill({item("a", "20250101"), item("b", "20250301"), item("c", "20250101"),
          item("d", "20250101"), item("e", "20250301"), item("f", "20250101")});
    sweep("20250310 20250310\n");
    EXPECT_EQ(names_of(p.start), (std::vector<std::string>{"b", "e"}));
    EXPECT_EQ(p.start->prior, nullptr);
    EXPECT_STREQ(p.last->item_Name, "e");
    EXPECT_EQ(p.last->next, nullptr);
    // Checks the backward links against the forward ones, which names_of alone would not show to
    // be wrong. The loop needs a list that isn't empty.
    for (groceryItem* i = p.start; i->next != nullptr; i = i->next) EXPECT_EQ(i->next->prior, i);
    EXPECT_EQ(read_file("20250310.rem"), removal("a", 68, "20250101", 30) +
                                             removal("c", 68, "20250101", 30) +
                                             removal("d", 68, "20250101", 30) +
                                             removal("f", 68, "20250101", 30) + count_line(4));
}

// Only a last record named "zzzzzz" is passed over: a name that sorts after
// the guard's (any non-ASCII one) stands last and expires like any other.
TEST_F(SweepTest, TheLastRecordIsExaminedUnlessItIsTheEndGuard) {
    const std::string tofu = "\xE8\xB1\x86\xE8\x85\x90";  // bytes above 'z'
    const struct {
        const char* label;
        std::vector<Item> items;
        std::vector<std::string> left;
    } cases[] = {
        {"a name after the guard's",
         {item("000000", "20250301"), item("zzzzzz", "20250301"), item(tofu, "20250101")},
         {"000000", "zzzzzz"}},
        {"the end guard, expired, stays",
         {item("a", "20250101"), item("zzzzzz", "20250101")},
         {"zzzzzz"}},
        {"no end guard", {item("a", "20250301"), item("b", "20250101")}, {"a"}},
        {"the guard inside the list is an ordinary record",
         {item("zzzzzz", "20250101"), item(tofu, "20250301")},
         {tofu}},
        {"a lone guard is the first record, which is always examined",
         {item("zzzzzz", "20250101")},
         {}},
    };
    for (const auto& c : cases) {
        // Without this the records left by the case before would mix with the new ones.
        release_list(p.start, p.last);
        fill(c.items);
        sweep("20250310 20250310\n");
        EXPECT_EQ(names_of(p.start), c.left) << c.label;
        // An emptied list must have a null `last` too; both sides then become the empty string.
        EXPECT_EQ(p.last == nullptr ? "" : p.last->item_Name, c.left.empty() ? "" : c.left.back())
            << c.label;
    }
}

// Seven removals pause after the third and the sixth, and the closing wait makes three. Only one
// character follows the date pair, so this console lets a key wait pass when no input is left.
TEST_F(SweepTest, PausesAfterEveryThirdRemoval) {
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g"}) fill({item(name, "20250101", 1)});
    fill({item("zzzzzz", "20250101", 1)});
    sweep("20250310 20250310\n");
    EXPECT_EQ(occurrences(con.output, "now removed \n\n\n"), 2u);
    EXPECT_EQ(con.key_waits, 3);
    EXPECT_EQ(names_of(p.start), std::vector<std::string>{"zzzzzz"});
    EXPECT_NE(read_file("20250310.rem").find(count_line(7)), std::string::npos);
}

TEST_F(SweepTest, YearsPastTheCalendarAreSaidAtEachLeapTest) {
    // From 1 December to 5 January counts 30 + 5 = 35 days, over the limit of 5. From 15 December
    // it is 16 + 5 = 21, exactly the limit, so "b" goes as well.
    fill({item("a", "20611201", 5), item("b", "20591215", 21)});
    sweep("20600105 20600105\n");
    // a: both years too far (and 2061 after 2060 counts as a later date);
    // b: only today's.
    EXPECT_EQ(occurrences(con.output, kTooFar), 3u);
    EXPECT_NE(con.output.find(kAskDate + std::string(kTooFar) + kTooFar +
                              removal("a", 35, "20611201", 5)),
              std::string::npos);
}

// The leap test of today's year comes second, so its flag chooses the month
// table for both years: February 2028 counts 28 days when today is in 2029,
// and February 2027 counts 29 when today is in 2028. Each pair of rows pins the
// count from both sides.
TEST_F(SweepTest, TodaysYearChoosesTheMonthTable) {
    // The first two rows count 16 days left in January, 334 for February to December and 5 in the
    // new year: 355, so a limit of 355 is reached and 356 is not. The other two count 16 + 335 for
    // the first year and 31 + 29 + 10 for the second, which makes 421.
    const struct {
        const char *bought, *today;
        int days;
        bool removed;
    } cases[] = {
        {"20280115", "20290105", 356, false},
        {"20280115", "20290105", 355, true},
        {"20270115", "20280310", 421, true},
        {"20270115", "20280310", 422, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bought) + " to " + c.today + ", " + std::to_string(c.days));
        release_list(p.start, p.last);
        fill({item("milk", c.bought, c.days), item("zzzzzz", c.bought, 1)});
        sweep(std::string(c.today) + " " + c.today + "\n");
        const std::vector<std::string> kept = c.removed
                                                  ? std::vector<std::string>{"zzzzzz"}
                                                  : std::vector<std::string>{"milk", "zzzzzz"};
        EXPECT_EQ(names_of(p.start), kept);
        EXPECT_EQ(con.output.find("now removed") != std::string::npos, c.removed);
    }
}

// Records sharing a purchase date each get their own messages and their own
// verdict, by their own expiration days.
TEST_F(SweepTest, RecordsSharingADateAreEachExaminedInFull) {
    fill({item("a", "20611201", 5), item("b", "20611201", 500), item("c", "20611201", 5),
          item("d", "20251301", 0), item("e", "20251301", 0), item("zzzzzz", "20611201", 5)});
    sweep("20600105 20600105\n");
    const std::string far2 = std::string(kTooFar) + kTooFar;
    // Two messages each for "a", "b" and "c", whose years are both too far, and one each for "d"
    // and "e", where only today's is. The guard is not examined, or there would be ten.
    EXPECT_EQ(occurrences(con.output, kTooFar), 8u);
    EXPECT_NE(con.output.find(kAskDate + far2 + removal("a", 35, "20611201", 5) + far2 + far2 +
                              removal("c", 35, "20611201", 5) + kTooFar + kTooFar +
                              "            The text file: 20600105.rem has been created \n"),
              std::string::npos)
        << con.output;
    EXPECT_EQ(names_of(p.start), (std::vector<std::string>{"b", "d", "e", "zzzzzz"}));
}

// More distinct purchase dates than the sweep's table of counts holds at
// first: each record keeps the verdict of its own date's count.
TEST_F(SweepTest, ManyDistinctDatesEachKeepTheirOwnCount) {
    std::vector<Item> all;
    std::vector<std::string> kept;
    for (int k = 0; k < 3000; k++) {
        char date[16];
        // Day, month and year turn over like a counter, 28 days to a month and 336 to a year, so
        // no two k share a date and none falls past the 28th. For k = 2999 this gives 20331204.
        std::snprintf(date, sizeof date, "%04d%02d%02d", 2025 + k / 336, 1 + k / 28 % 12,
                      1 + k % 28);
        // Adding 100000 keeps the numbers at six digits, so the names sort in the order of k. The
        // multiplier spreads the limits over 0 to 399 so that neighbouring dates get different
        // verdicts.
        all.push_back(item("n" + std::to_string(100000 + k), date, k * 7919 % 400));
        // Takes whatever messages the count prints, keeping them out of the output of the sweep
        // under test.
        StringConsole quiet("");
        const int counted = count_days(quiet, date, "20400101");
        // The expected verdict comes from count_days itself, so this test ties the sweep to that
        // function and doesn't judge the count. months_in_calendar takes no argument and is asked
        // right after the count it concerns; keep that order.
        if (!months_in_calendar() || counted < all.back().days) kept.push_back(all.back().name);
    }
    // These two make sure that over 100 records are kept and over 100 removed. Otherwise a sweep
    // that gave one verdict to all of them could pass.
    ASSERT_GT(kept.size(), 100u);
    ASSERT_LT(kept.size(), all.size() - 100);
    all.push_back(item("zzzzzz", "20250101", 30000));  // never examined
    fill(all);
    sweep("20400101 20400101\n");
    // Added after the size checks, which concern the 3000 dated records without the guard.
    kept.push_back("zzzzzz");
    EXPECT_EQ(names_of(p.start), kept);
}

}  // namespace
