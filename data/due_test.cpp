// pantrovo-data due: the records that expire soon, counted as the start-up
// sweep counts them, and --within 0 naming what the next start-up removes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "data/sweep_days.h"
#include "data/test_support.h"
#include "tests/test_support.h"

namespace {

// The two guards bracket the records of each file written here: the other names start with a
// lowercase letter and sort between them.
const Item kZero = {"000000", "-", "20250101", "-", 32767};
const Item kZzz = {"zzzzzz", "-", "20250101", "-", 32767};

// On 20250310 a purchase of 20250301 has 9 days behind it.
TEST(Due, DaysLeftAroundTheLimitsSoonestFirst) {
    TempDir dir;
    // Nine days are gone for most of these, so tea has -7 left, milk 0, bread 1, eggs and apples
    // 7, and rice 8, one too many for the default of 7. The tie at 7 between apples, eggs and soon
    // is settled by name, though the file has them in another order. Month 13 keeps odd out of the
    // table.
    write_file("grocdat3", file_bytes({kZero,
                                       {"milk", "Corner", "20250301", "East", 9},
                                       {"bread", "Hearth", "20250301", "East", 10},
                                       {"eggs", "Corner", "20250301", "East", 16},
                                       {"rice", "Valu", "20250301", "West", 17},
                                       {"tea", "Corner", "20250301", "East", 2},
                                       {"apples", "Corner", "20250301", "East", 16},
                                       {"odd", "S", "20251301", "East", 1},
                                       {"soon", "S", "20250310", "West", 7},
                                       kZzz}));
    ToolRun run = tool({"due", "--today", "20250310"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "name    store   city  bought    keeps  left\n"
              "tea     Corner  East  20250301      2  expired (goes at the next start)\n"
              "milk    Corner  East  20250301      9  expired (goes at the next start)\n"
              "bread   Hearth  East  20250301     10  1 day\n"
              "apples  Corner  East  20250301     16  7 days\n"
              "eggs    Corner  East  20250301     16  7 days\n"
              "soon    S       West  20250310      7  7 days\n");
    // The count of records left out goes to standard error, so standard output holds the table
    // alone.
    EXPECT_EQ(run.err,
              "pantrovo-data: 1 record with a purchase date the start-up sweep cannot count (a "
              "month outside 01 to 12), left out\n");

    // Zero is the inclusive edge: milk with 0 left is named, bread with 1 is not.
    run = tool({"due", "--today", "20250310", "--within", "0", "--csv"});
    EXPECT_EQ(run.out,
              "name,store,city,date_purchased,days_until_expiration,days_left\r\n"
              "tea,Corner,East,20250301,2,-7\r\nmilk,Corner,East,20250301,9,0\r\n");
    // One day more than the default lets rice in, 17 - 9 = 8. Both rows are from West, and soon
    // leads with 7.
    run = tool({"due", "--today", "20250310", "--within", "8", "--city", "West"});
    EXPECT_EQ(run.out,
              "name  store  city  bought    keeps  left\n"
              "soon  S      West  20250310      7  7 days\n"
              "rice  Valu   West  20250301     17  8 days\n");
    // No record has this city, so the list is empty and the message shows the default limit of 7
    // days.
    run = tool({"due", "--today", "20250310", "--city", "North"});
    EXPECT_EQ(run.out, "no record expires within 7 days\n");
}

TEST(Due, ABadDateOrWithinIsRefused) {
    TempDir dir;
    // The data file itself is sound, so a refusal can only come from the arguments.
    write_file("grocdat3", file_bytes({kZero, kZzz}));
    // In turn: a month of 13, a date of seven digits, a negative limit and a limit that is no
    // number.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"due", "--today", "20251301"},
                                               {"due", "--today", "2025010"},
                                               {"due", "--within", "-1"},
                                               {"due", "--within", "x"}}) {
        ToolRun run = tool(args);
        EXPECT_EQ(run.status, 2) << args[1] << " " << args[2];
        EXPECT_EQ(run.out, "") << args[2];
        // args[1] is the option, so the message has to name the one that was refused.
        EXPECT_NE(run.err.find(args[1]), std::string::npos) << run.err;
    }
}

// The sweep's own quirks: no whole years between the dates, and today's
// year's month table for both years.
TEST(SweepDays, CountsAsTheStartUpSweepCounts) {
    // Within one year the days are plain: 20250115 to 20250310 is 16 + 28 + 10 = 54. Across years
    // it is the rest of the purchase year plus the days into today's, so two whole years from
    // 20250101 to 20270101 give 364 + 1 = 365. From 20270115 to 20280310 the 366-day table serves
    // 2027 too: 351 + 70 = 421, one more than the calendar has.
    const struct {
        const char* purchase;
        const char* today;
        bool counted;
        int days;
    } rows[] = {
        {"20250115", "20250310", true, 54},  {"20280115", "20280310", true, 55},
        {"20250110", "20250105", true, -5},  {"20251215", "20260105", true, 21},
        {"20250101", "20270101", true, 365}, {"20280115", "20290105", true, 355},
        {"20270115", "20280310", true, 421}, {"20240201", "20240301", true, 28},
        {"20570110", "20570310", true, 59},  {"20591215", "20600105", true, 21},
        {"20251305", "20260105", false, 0},  {"20250105", "2026", false, 0},
    };
    for (const auto& r : rows) {
        SweepDays d = sweep_days(r.purchase, r.today);
        EXPECT_EQ(d.counted, r.counted) << r.purchase << " " << r.today;
        // Where the sweep cannot count, the 0 in the table is a filler and `days` is left
        // unchecked.
        if (r.counted) {
            EXPECT_EQ(d.days, r.days) << r.purchase << " " << r.today;
        }
    }
}

// A random list: purchase dates over several years (a few with months the
// sweep cannot count), expiration days of every size, between the guards.
std::vector<Item> random_list(std::mt19937& rng) {
    // Months run from 0 to 13 to take in the two just outside the valid range, and expiration days
    // start below zero so that some records are expired on the day they are bought.
    std::uniform_int_distribution<int> year(2024, 2031), month(0, 13), day(1, 31), days(-5, 900),
        count(0, 40), letter(0, 5);
    std::vector<Item> items = {kZero};
    for (int k = count(rng); k > 0; k--) {
        char date[16];
        int m = month(rng);
        // A bad month is drawn 2 times in 14 and kept 1 time in 6, so about one record in 42 has
        // one; the others become June.
        if (m == 0 || m == 13) m = letter(rng) == 0 ? m : 6;  // now and then one
        // The day goes up to 31 in every month, so dates like 20250231 occur and both programs
        // must count them alike.
        std::snprintf(date, sizeof date, "%04d%02d%02d", year(rng), m, day(rng));
        // k differs for each record, so names are unique within a list and a name alone identifies
        // a record below. The random letter in front leaves the file out of name order.
        Item i{std::string(1, static_cast<char>('a' + letter(rng))) + std::to_string(k),
               "S" + std::to_string(letter(rng)), date, "East", days(rng)};
        items.push_back(i);
    }
    items.push_back(kZzz);
    return items;
}

TEST(Due, WithinZeroNamesWhatTheNextStartUpRemoves) {
    // A fixed seed repeats the same rounds on each run, so the round in a failure message can be
    // found again.
    std::mt19937 rng(20251225);
    std::uniform_int_distribution<int> year(2025, 2031), month(1, 12), day(1, 28);
    for (int round = 0; round < 100; round++) {
        TempDir dir;
        std::vector<Item> items = random_list(rng);
        write_file("grocdat3", file_bytes(items));
        char today[16];
        std::snprintf(today, sizeof today, "%04d%02d%02d", year(rng), month(rng), day(rng));
        // This has to run before the start-up, whose save changes the data file that is read here.
        RunResult due = run_command(
            {PANTROVO_DATA_BIN, "due", "--within", "0", "--csv", "--today", today}, ".", "");
        ASSERT_EQ(due.status, 0) << due.err;
        // The start-up on that date, then a save: the archive holds what it removed.
        RunResult start = run_program(dir.path(), std::string("k") + today + " " + today + "\n" +
                                                      std::string(20, 'k') + "\n13\nk");
        ASSERT_EQ(start.status, 0) << start.out;
        // Multisets compare the names without regard to row order, which differs between the two
        // outputs, while still counting repeats.
        std::multiset<std::string> removed, named;
        std::string archive = read_file("grocdat3.removed.csv");
        // Starting at the line end of the header skips the header. Each turn takes the row between
        // two line ends and stops when the last one closes the text. For an empty text, find gives
        // npos, npos + 2 wraps to 1, and the loop does not run.
        for (std::size_t at = archive.find("\r\n"); at + 2 < archive.size();) {
            std::size_t end = archive.find("\r\n", at + 2);
            std::string row = archive.substr(at + 2, end - at - 2);
            // The archive has the name in its second column, between the first two commas; the due
            // rows below have it first.
            std::size_t name = row.find(',') + 1;
            removed.insert(row.substr(name, row.find(',', name) - name));
            at = end;
        }
        for (std::size_t at = due.out.find("\r\n"); at + 2 < due.out.size();) {
            std::size_t end = due.out.find("\r\n", at + 2);
            std::string row = due.out.substr(at + 2, end - at - 2);
            named.insert(row.substr(0, row.find(',')));
            at = end;
        }
        // Equality checks both ways: nothing is removed unannounced, and nothing is announced that
        // stays.
        EXPECT_EQ(named, removed) << "round " << round << ", today " << today;
    }
}

}  // namespace
