// Spending by month and by store: cents as printed, the views, the filters
// and the chart.
#include "data/spending.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <sstream>

#include "data/spending_chart.h"
#include "data/test_support.h"
#include "store/archive.h"
#include "tests/test_support.h"

namespace {

// The expected cents come from the float's exact binary value, not from the decimal literal:
// 2.675f is stored just below 2.675, so it counts as 267. Each usable price but zero is also
// compared with what printf gives, so the table of cases is itself checked against the C library.
TEST(PriceCents, EachPriceCountsAsPrintedToTheCent) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float price;
        long long cents;  // -1: not usable
    } cases[] = {
        {2.675f, 267},  // 2.67499995...
        {1.005f, 100},  // 1.00499999...
        {8.125f, 812},  // exact: a tie, printed to the even cent
        {0.125f, 12},      {0.1f, 10},   {19.99f, 1999}, {0.0f, 0},
        {-0.0f, 0},        {0.004f, 0},  {0.005f, 0},    {9999999.0f, 999999900},
        {10000000.0f, -1}, {-0.01f, -1}, {-0.001f, -1},  {nan, -1},
        {inf, -1},         {-inf, -1},   {3e38f, -1},
    };
    for (const Case& c : cases) {
        std::optional<long long> cents = price_cents(c.price);
        // A negative expected value can serve as the mark for "no amount" because no usable price
        // gives negative cents. The case ends here, since there is no value to read from an empty
        // optional.
        if (c.cents < 0) {
            EXPECT_FALSE(cents) << c.price;
            continue;
        }
        // ASSERT and not EXPECT: the next lines dereference the optional, so the test has to stop
        // if it is empty.
        ASSERT_TRUE(cents) << c.price;
        EXPECT_EQ(*cents, c.cents) << c.price;
        char printed[64];
        // Widening a float to double keeps its value exactly, so printf rounds the same number
        // that price_cents was given. With the C library's ties to even, 8.125 prints as 8.12.
        std::snprintf(printed, sizeof printed, "%.2f", static_cast<double>(c.price));
        // Zero is left out because -0.0f prints as "-0.00", while its cents are plain 0 and their
        // text is "0.00". The comparison with 0 holds for both zeros; the text for 0 is checked
        // after the loop.
        if (c.price != 0) {
            EXPECT_EQ(money_text(*cents), printed);
        }
    }
    // Amounts below one unit need a leading 0 and two padded digits. For -5 the sign has to be
    // written separately, because -5 / 100 is 0 in integers and would lose it.
    EXPECT_EQ(money_text(0), "0.00");
    EXPECT_EQ(money_text(5), "0.05");
    EXPECT_EQ(money_text(123456), "1234.56");
    EXPECT_EQ(money_text(-5), "-0.05");
}

// The check stops at the month. Day 99, day 00 and year 0000 are accepted, since a purchase needs
// no more than a month to be put in a row.
TEST(UsableDate, EightDigitsWithAMonthOneToTwelve) {
    for (const char* good : {"20250101", "20251231", "20250199", "00000100"}) {
        EXPECT_TRUE(usable_date(good)) << good;
    }
    // Four of these are exactly eight characters long and fail on what they hold: a dash, a letter
    // o or a leading space in place of a digit, or month 13 or 00. Seven and nine digits fail on
    // length alone.
    for (const char* bad :
         {"20251301", "20250001", "2025011", "202501011", "2025-1-1", "2025o101", "", " 2025010"}) {
        EXPECT_FALSE(usable_date(bad)) << bad;
    }
}

// Shares are whole tenths of a percent: 1 of 3 is 333.3 tenths and gives 333, 2 of 3 is 666.7 and
// gives 667. The tie 62.5 goes up to 63, unlike the ties of prices, which go to the even cent. A
// total of 0 gives 0 instead of a division by zero.
TEST(ShareTenths, RoundedHalfUp) {
    EXPECT_EQ(share_tenths(1, 3), 333);
    EXPECT_EQ(share_tenths(2, 3), 667);
    EXPECT_EQ(share_tenths(1, 16), 63);  // 6.25%
    EXPECT_EQ(share_tenths(5, 5), 1000);
    EXPECT_EQ(share_tenths(0, 0), 0);
}

// Ant's two purchases in different months add up to 60 + 40 = 100, a tie with Bee that the name
// decides. Bee comes first in the input, so keeping the input order would fail. Dog, with 0 cents,
// still gets a row.
TEST(SpendingByStore, DearestFirstThenByName) {
    std::vector<Spent> spent = {{"2025-01", "Bee", 100},
                                {"2025-01", "Ant", 60},
                                {"2025-02", "Cow", 300},
                                {"2025-02", "Ant", 40},
                                {"2025-03", "Dog", 0}};
    std::vector<StoreRow> rows = spending_by_store(spent);
    // The lines below index four rows, so a shorter result has to end the test here.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].store, "Cow");
    EXPECT_EQ(rows[1].store, "Ant");
    EXPECT_EQ(rows[1].purchases, 2u);
    EXPECT_EQ(rows[1].cents, 100);
    EXPECT_EQ(rows[2].store, "Bee");
    EXPECT_EQ(rows[3].store, "Dog");
}

// Splits CSV rows that hold no quotes.
std::vector<std::vector<std::string>> cells_of(const std::string& csv) {
    // Rows keep their order, with the header at index 0. A cell that is empty at the end of a line
    // would not be added, so callers rely on the last column being filled.
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(csv);
    std::string line;
    while (std::getline(lines, line)) {
        // getline takes away the '\n' but leaves the '\r' of the CRLF ending. It has to be removed
        // before splitting, or it would stay on the last cell and spoil comparisons of that cell's
        // text.
        EXPECT_EQ(line.back(), '\r');
        line.pop_back();
        rows.emplace_back();
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) rows.back().push_back(cell);
    }
    return rows;
}

// Reads a printed amount back into cents without going through floating point: "13.64" gives 13 *
// 100 + 64 = 1364. It suits amounts from 0 up; for "-0.05" the sign would be lost, as the whole
// part reads as 0.
long long cents_in(const std::string& money) {
    std::size_t point = money.find('.');
    // Exactly two digits must follow the point. With "1.5" the fraction would be read as 5 cents
    // instead of 50.
    EXPECT_EQ(point, money.size() - 3) << money;
    return std::stoll(money.substr(0, point)) * 100 + std::stoll(money.substr(point + 1));
}

// Rounding must come before adding. Two prices of 0.004 print as 0.00 each and must add up to
// 0.00, though their raw sum 0.008 would print as 0.01. The test adds up the printed CSV cells
// along rows and columns and compares them with the totals shown there.
TEST(SpendingByMonth, TheColumnsAlwaysAddUpToTheTotalsShown) {
    // A fixed seed gives the same sequence of numbers in each run, so a failure can be repeated.
    std::mt19937 random(19);
    std::vector<Purchase> purchases;
    long long printed = 0;  // what the prices add up to as "%.2f" prints them
    for (int k = 0; k < 5000; k++) {
        Purchase p;
        p.name = "item";
        p.store = "S" + std::to_string(random() % 7);
        char date[16];
        // Days stop at 28, so that each date exists in whichever month is drawn.
        std::snprintf(date, sizeof date, "2024%02u%02u", static_cast<unsigned>(1 + random() % 12),
                      static_cast<unsigned>(1 + random() % 28));
        p.date = date;
        // Prices from 0.000 to 99.999 with three decimals, so that the third one has to be rounded
        // away and a sum of unrounded prices would drift from the printed cents.
        p.price_paid = static_cast<float>(random() % 100000) / 1000.0f;
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(p.price_paid));
        printed += cents_in(text);
        purchases.push_back(p);
    }
    Selection selection = select_spending(purchases, {});
    // Nothing may have been filtered out, or the sum of the printed prices, which covers every
    // purchase made above, would not be comparable with the table.
    ASSERT_EQ(selection.spent.size(), purchases.size());

    std::ostringstream csv;
    write_month_csv(spending_by_month(selection.spent), csv);
    auto rows = cells_of(csv.str());
    ASSERT_EQ(rows.size(), 14u);  // header, twelve months, all
    // One running sum per column. Index 0 belongs to the month labels and stays unused.
    std::vector<long long> columns(rows[0].size(), 0);
    // Starts after the header and stops before the last row, "all", which is the figure to be
    // checked and must not be added in.
    for (std::size_t r = 1; r + 1 < rows.size(); r++) {
        long long across = 0;
        for (std::size_t c = 1; c < rows[r].size(); c++) {
            columns[c] += cents_in(rows[r][c]);
            // Column 1 is the month's total and the stores begin at column 2, so the total is kept
            // out of the sum it is compared with.
            if (c >= 2) across += cents_in(rows[r][c]);
        }
        EXPECT_EQ(across, cents_in(rows[r][1])) << rows[r][0];
    }
    for (std::size_t c = 1; c < columns.size(); c++) {
        EXPECT_EQ(columns[c], cents_in(rows.back()[c])) << rows[0][c];
    }
    // The rows and columns agreeing with each other is not enough: they could share one mistake.
    // This ties the grand total to the sum made independently from printf's text.
    EXPECT_EQ(cents_in(rows.back()[1]), printed);

    std::ostringstream by_store;
    write_store_csv(spending_by_store(selection.spent), by_store);
    rows = cells_of(by_store.str());
    long long total = 0;
    // Column 2 is the money; column 1 counts purchases and column 3 is the share. The "all" row is
    // again left out of the sum.
    for (std::size_t r = 1; r + 1 < rows.size(); r++) total += cents_in(rows[r][2]);
    EXPECT_EQ(total, printed);
    EXPECT_EQ(rows.back()[2], money_text(printed));
}

// Many stores, some alike in their first 16 bytes and more, over many years:
// the tally, summing as it goes, gives the views of the selection exactly.
TEST(SpendingTally, GivesTheFiguresOfTheSelectionWhateverTheStoresAndMonths) {
    // A seed of its own; the draws below give up to 600 store names over the years 1990 to 2029.
    std::mt19937 random(23);
    std::vector<Purchase> purchases;
    // Made with the same default filters as the selection further down, so that both ways have the
    // same purchases to count.
    SpendingTally tally({});
    for (int k = 0; k < 20000; k++) {
        groceryItem item{};
        // Every 997th record, beginning with the first, has the name of the opening sentinel. The
        // tally sees the raw record and the selection the converted one, and both must treat it
        // alike.
        set_text(item.item_Name, k % 997 == 0 ? "000000" : "item" + std::to_string(random() % 9));
        // The long prefix has 24 characters, so those stores differ only after byte 24. A
        // comparison or hash that looked at the first 16 bytes alone would merge them.
        std::string store = random() % 2 ? "Market-of-the-long-name-" : "S";
        set_text(item.item_storeName, store + std::to_string(random() % 300));
        char date[16];
        // Month numbers run from 1 to 13, so some purchases have no usable date and go through the
        // count of those left out as well.
        std::snprintf(
            date, sizeof date, "%04u%02u%02u", static_cast<unsigned>(1990 + random() % 40),
            static_cast<unsigned>(1 + random() % 13), static_cast<unsigned>(1 + random() % 28));
        set_text(item.item_DatePurchased, date);
        item.item_actualprice_paid = static_cast<float>(random() % 100000) / 100.0f;
        // The same record feeds both sides: here it is summed at once, while the list below is
        // kept whole and selected afterwards.
        tally.add(item);
        purchases.push_back(purchase_of(item));
    }
    Selection selection = select_spending(purchases, {});
    EXPECT_EQ(tally.left_out().undated, selection.undated);
    EXPECT_EQ(tally.left_out().undated_cents, selection.undated_cents);
    // Both views of a side go into one stream in the same order, so a single comparison covers
    // months, stores, row order, totals and shares byte for byte.
    std::ostringstream want, got;
    write_month_csv(spending_by_month(selection.spent), want);
    write_store_csv(spending_by_store(selection.spent), want);
    write_month_csv(tally.by_month(), got);
    write_store_csv(tally.by_store(), got);
    EXPECT_EQ(got.str(), want.str());
}

// Three months at three stores, with a purchase in another city area, the two
// sentinels, a purchase with a month 13, and prices that round as printed.
const std::vector<Item> kPurchases = {
    {"milk", "Greengate", "20250104", "Eastside", 7, 0.031f, 3.97f},
    {"bread", "Corner", "20250111", "Eastside", 5, 0.1f, 2.675f},  // prints 2.67
    {"eggs", "Valu-Save", "20250131", "Eastside", 21, 0.3f, 4.5f},
    {"milk", "Greengate", "20250201", "Eastside", 7, 0.031f, 4.05f},
    {"cheese", "Corner", "20250215", "Westside", 30, 1.2f, 6.0f},
    {"apples", "Valu-Save", "20250228", "Eastside", 14, 0.5f, 1.005f},  // prints 1.00
    {"tea", "Greengate", "20250301", "Eastside", 300, 0.25f, 5.25f},
    {"coffee", "Corner", "20250331", "Eastside", 300, 0.5f, 8.125f},  // a tie, prints 8.12
    {"000000", "Corner", "20250101", "Eastside", 9999, 0, 99.99f},
    {"zzzzzz", "Corner", "20250101", "Eastside", 9999, 0, 99.99f},
    {"jam", "Corner", "20251301", "Eastside", 90, 0.2f, 3.1f},
};

// Beside them the archive: a purchase the sweep removed, and one that the
// data file still holds, as after a crash between the append and the save.
void write_fixture() {
    write_file("grocdat3", file_bytes(kPurchases));
    // The butter was bought in January and removed in March. It counts in January, where it raises
    // Valu-Save from 4.50 to 7.00: the month comes from the purchase date, not from the removal
    // date.
    Item butter = {"butter", "Valu-Save", "20250105", "Eastside", 7, 0.1f, 2.5f};
    // The second archived row repeats the February milk at 4.05, which is still in the data file.
    // The expected tables show Greengate at 4.05 for February and not 8.10, so the pair is counted
    // once.
    write_file("grocdat3.removed.csv",
               archive_text({{"20250301", butter}, {"20250310", kPurchases[3]}}));
}

// The jam with month 13. Its price is fine, so its amount is reported although no row can take it.
const char* const kUndated = "pantrovo-data: 1 purchase without a usable date, total 3.10\n";

TEST(Spending, ByMonthAndByStoreAsTextAndCsv) {
    // Has to come before the fixture, which writes to relative names: the temporary directory is
    // the working directory while this object lives.
    TempDir dir;
    write_fixture();
    struct Case {
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        {{"spending"},
         "month    total  Corner  Greengate  Valu-Save\n"
         "2025-01  13.64    2.67       3.97       7.00\n"
         "2025-02  11.05    6.00       4.05       1.00\n"
         "2025-03  13.37    8.12       5.25       0.00\n"
         "all      38.06   16.79      13.27       8.00\n"
         "\n"
         "average per month over 3 months: 12.69\n"},
        {{"spending", "--csv"},
         "month,total,Corner,Greengate,Valu-Save\r\n"
         "2025-01,13.64,2.67,3.97,7.00\r\n"
         "2025-02,11.05,6.00,4.05,1.00\r\n"
         "2025-03,13.37,8.12,5.25,0.00\r\n"
         "all,38.06,16.79,13.27,8.00\r\n"},
        {{"spending", "--by", "store"},
         "store      purchases  total   share\n"
         "Corner             3  16.79   44.1%\n"
         "Greengate          3  13.27   34.9%\n"
         "Valu-Save          3   8.00   21.0%\n"
         "all                9  38.06  100.0%\n"},
        {{"spending", "--by", "store", "--csv"},
         "store,purchases,total,share\r\n"
         "Corner,3,16.79,44.1\r\n"
         "Greengate,3,13.27,34.9\r\n"
         "Valu-Save,3,8.00,21.0\r\n"
         "all,9,38.06,100.0\r\n"},
    };
    for (const Case& c : cases) {
        ToolRun run = tool(c.args);
        std::string name = c.args.size() > 1 ? c.args.back() : "month";
        EXPECT_EQ(run.status, 0) << name;
        EXPECT_EQ(run.out, c.out) << name;
        // The note about the undated purchase goes to standard error, so that the CSV on standard
        // output holds nothing but the table.
        EXPECT_EQ(run.err, kUndated) << name;
    }
}

// Both bounds are inclusive: 20250201 to 20250228 keeps the purchases made on those two days, and
// moving each bound one day inwards leaves just the cheese of 20250215. Stores without a purchase
// in the range lose their column. A range that ends before it begins is an empty table, not an
// error.
TEST(Spending, DatesAtTheEdgesOfMonthsAndOneCityArea) {
    TempDir dir;
    write_fixture();
    struct Case {
        std::vector<std::string> args;
        const char* out;
        const char* err;
    } cases[] = {
        {{"--from", "20250201", "--to", "20250228"},
         "month,total,Corner,Greengate,Valu-Save\r\n"
         "2025-02,11.05,6.00,4.05,1.00\r\n"
         "all,11.05,6.00,4.05,1.00\r\n",
         kUndated},
        {{"--from", "20250202", "--to", "20250227"},
         "month,total,Corner\r\n"
         "2025-02,6.00,6.00\r\n"
         "all,6.00,6.00\r\n",
         kUndated},
        {{"--to", "20250131"},
         "month,total,Corner,Greengate,Valu-Save\r\n"
         "2025-01,13.64,2.67,3.97,7.00\r\n"
         "all,13.64,2.67,3.97,7.00\r\n",
         kUndated},
        {{"--from", "20250331"},
         "month,total,Corner\r\n"
         "2025-03,8.12,8.12\r\n"
         "all,8.12,8.12\r\n",
         kUndated},
        {{"--from", "20250401", "--to", "20250101"}, "month,total\r\nall,0.00\r\n", kUndated},
        {{"--city", "Westside"},
         "month,total,Corner\r\n"
         "2025-02,6.00,6.00\r\n"
         "all,6.00,6.00\r\n",
         ""},
        {{"--city", "Northside"}, "month,total\r\nall,0.00\r\n", ""},
    };
    for (const Case& c : cases) {
        // The CSV view is used for the filters because it has no padding or average line that
        // would change with the figures.
        std::vector<std::string> args = {"spending", "--csv"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ToolRun run = tool(args);
        std::string name = c.args[0] + " " + c.args[1];
        EXPECT_EQ(run.status, 0) << name;
        EXPECT_EQ(run.out, c.out) << name;
        // A date range does not silence the note about the undated purchase, as no range can tell
        // whether it belongs. A city does: the jam is from Eastside, so neither Westside nor
        // Northside mentions it.
        EXPECT_EQ(run.err, c.err) << name;
    }
    // The text view of one month, and of none.
    EXPECT_EQ(tool({"spending", "--city", "Westside"}).out,
              "month    total  Corner\n"
              "2025-02   6.00    6.00\n"
              "all       6.00    6.00\n"
              "\n"
              "average per month over 1 month: 6.00\n");
    // Without a month there is nothing to divide by, so the average line and the blank line before
    // it are left out.
    EXPECT_EQ(tool({"spending", "--city", "Northside"}).out, "month  total\nall     0.00\n");
    // The "all" row shows 100.0% even for a total of 0, although share_tenths(0, 0) is 0.
    EXPECT_EQ(tool({"spending", "--by", "store", "--city", "Northside"}).out,
              "store  purchases  total   share\nall            0   0.00  100.0%\n");
}

TEST(Spending, PricesThatAreNoAmountAreLeftOutAndSaid) {
    TempDir dir;
    // The jam has both a price that is not a number and a date that is too short. It is counted
    // once, under prices, because there is no amount to add to the undated total; that total is
    // therefore the rice alone, 1.50.
    write_file("grocdat3", file_bytes({{"milk", "Corner", "20250104", "Eastside", 7, 0.1f, 3.0f},
                                       {"tea", "Corner", "20250105", "Eastside", 7, 0.1f, -2.0f},
                                       {"jam", "Corner", "2025", "Eastside", 7, 0.1f, NAN},
                                       {"rice", "Corner", "2025", "Eastside", 7, 0.1f, 1.5f}}));
    ToolRun run = tool({"spending", "--csv"});
    // Purchases left out are reported but do not make the run fail.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "month,total,Corner\r\n2025-01,3.00,3.00\r\nall,3.00,3.00\r\n");
    EXPECT_EQ(run.err,
              "pantrovo-data: 2 purchases without a usable price paid (not a number, negative, "
              "or 10000000.00 or more), left out\n"
              "pantrovo-data: 1 purchase without a usable date, total 1.50\n");
}

// In CSV a comma or a quote makes the name a quoted field with inner quotes doubled, while other
// bytes go through unchanged. The text view shows the names unquoted.
TEST(Spending, StoreNamesAreQuotedInCsvAndAlignedByWidthInText) {
    TempDir dir;
    write_file(
        "grocdat3",
        file_bytes({{"milk", "S,1", "20250104", "Eastside", 7, 0.1f, 3.0f},
                    {"tea", "say\"hi\"", "20250105", "Eastside", 7, 0.1f, 2.0f},
                    {"rice", "\xe8\xb6\x85\xe5\xb8\x82", "20250105", "Eastside", 7, 0.1f, 1.0f}}));
    EXPECT_EQ(tool({"spending", "--csv"}).out,
              "month,total,\"S,1\",\"say\"\"hi\"\"\",\xe8\xb6\x85\xe5\xb8\x82\r\n"
              "2025-01,6.00,3.00,2.00,1.00\r\n"
              "all,6.00,3.00,2.00,1.00\r\n");
    EXPECT_EQ(tool({"spending", "--by", "store", "--csv"}).out,
              "store,purchases,total,share\r\n"
              "\"S,1\",1,3.00,50.0\r\n"
              "\"say\"\"hi\"\"\",1,2.00,33.3\r\n"
              "\xe8\xb6\x85\xe5\xb8\x82,1,1.00,16.7\r\n"
              "all,3,6.00,100.0\r\n");
    // Two wide characters take four columns.
    EXPECT_EQ(tool({"spending", "--by", "store"}).out,
              "store    purchases  total   share\n"
              "S,1              1   3.00   50.0%\n"
              "say\"hi\"          1   2.00   33.3%\n"
              "\xe8\xb6\x85\xe5\xb8\x82             1   1.00   16.7%\n"
              "all              3   6.00  100.0%\n");
}

// Status 2 is for arguments that make no sense, status 1 for files that cannot be read or written.
TEST(Spending, CommandLineErrors) {
    TempDir dir;
    write_fixture();
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* err_holds;
    } cases[] = {
        {{"--from", "2025011"}, 2, "pantrovo-data: 2025011 is not a date yyyymmdd"},
        {{"--to", "20251301"}, 2, "pantrovo-data: 20251301 is not a date yyyymmdd"},
        {{"--by", "week"}, 2, "pantrovo-data: --by takes month or store, not week"},
        {{"missing"}, 1, "pantrovo-data: cannot open missing: No such file or directory"},
        {{"--svg", "no/such/dir/out.svg"}, 1, "pantrovo-data: cannot create a file beside"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"spending"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ToolRun run = tool(args);
        EXPECT_EQ(run.status, c.status) << c.args[0];
        // Just a part of the message is compared, because the "beside" one goes on after the text
        // given here.
        EXPECT_NE(run.err.find(c.err_holds), std::string::npos) << c.args[0] << ": " << run.err;
    }
    // The failed runs, the one that could not write its SVG included, must leave no temporary or
    // partial file behind.
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"grocdat3", "grocdat3.removed.csv"}));

    // A damaged row spoils only itself: said once with its line, left out of
    // the sums, and the other purchases counted.
    write_file("grocdat3.removed.csv", archive_header() + "\r\n");
    // The reference is a run with an archive that has a header and no rows. Comparing with it
    // shows that the damaged row adds nothing and takes nothing away.
    const ToolRun without = tool({"spending"});
    write_file("grocdat3.removed.csv", archive_header() + "\r\n20250301,milk\r\n");
    ToolRun run = tool({"spending"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, without.out);
    EXPECT_NE(run.err.find("pantrovo-data: grocdat3.removed.csv:2: a damaged row, skipped: the "
                           "row has 2 fields, not 11\n"),
              std::string::npos)
        << run.err;
    // A header that is not the archive's leaves no row to trust.
    write_file("grocdat3.removed.csv", "name,price\r\nmilk,1\r\n");
    run = tool({"spending"});
    EXPECT_EQ(run.status, 1);
    // No table at all is printed: one without the archive's purchases would look complete and be
    // too low.
    EXPECT_EQ(run.out, "");
}

// Counts occurrences from left to right, moving on by one character after each hit, so overlapping
// ones count too: "aa" is found twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        n++;
    }
    return n;
}

// The text views show a control byte in a store's name as '?'; the CSV views
// keep the name's bytes, for the tools that read them; the chart stays XML.
TEST(Spending, ControlBytesInStoreNamesAreShownInTextAndKeptInCsv) {
    TempDir dir;
    // A terminal escape sequence that sets the window title: printed raw, it would act on the
    // terminal of whoever runs the text view. Its first and last bytes are control bytes, and each
    // becomes one '?', so the column keeps its width.
    const std::string retitle = "\x1b]0;owned\x07";
    write_file("grocdat3", file_bytes({{"milk", retitle, "20250104", "E", 7, 0.1f, 3.0f},
                                       {"tea", "S\x7f", "20250105", "E", 7, 0.1f, 2.0f}}));
    EXPECT_EQ(tool({"spending"}).out,
              "month    total  ?]0;owned?    S?\n"
              "2025-01   5.00        3.00  2.00\n"
              "all       5.00        3.00  2.00\n"
              "\n"
              "average per month over 1 month: 5.00\n");
    EXPECT_EQ(tool({"spending", "--by", "store"}).out,
              "store       purchases  total   share\n"
              "?]0;owned?          1   3.00   60.0%\n"
              "S?                  1   2.00   40.0%\n"
              "all                 2   5.00  100.0%\n");
    EXPECT_EQ(tool({"spending", "--by", "store", "--csv"}).out,
              "store,purchases,total,share\r\n" + retitle +
                  ",1,3.00,60.0\r\nS\x7f,1,2.00,40.0\r\n" + "all,2,5.00,100.0\r\n");
    // The chart gives each of them as U+FFFD and stays well-formed XML.
    ASSERT_EQ(tool({"spending", "--svg", "spending.svg"}).status, 0);
    // XML 1.0 does not allow these two characters, not even as numeric references, so escaping
    // would not help and they have to be replaced.
    EXPECT_EQ(read_file("spending.svg").find_first_of("\x1b\x07"), std::string::npos);
    // With --noout xmllint parses the file without printing it, and its status tells whether the
    // XML is well formed.
    RunResult lint = run_command({"/usr/bin/xmllint", "--noout", "spending.svg"}, dir.path(), "");
    EXPECT_EQ(lint.status, 0) << lint.err;
}

TEST(SpendingChart, WellFormedWithOneSeriesPerStore) {
    TempDir dir;
    write_fixture();
    // Eastside leaves out the cheese, Corner's one purchase in February. The segments are then 3
    // for January, 2 for February and 2 for March, which makes the 7 expected below.
    ToolRun run = tool({"spending", "--svg", "spent.svg", "--city", "Eastside"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string svg = read_file("spent.svg");
    EXPECT_EQ(count_of(svg, "<g class=\"store\""), 3u);
    // A bar segment for every store of a month that has a purchase there.
    EXPECT_EQ(count_of(svg, "</title></rect>"), 7u);
    EXPECT_EQ(count_of(svg, "class=\"month\""), 3u);
    EXPECT_NE(svg.find(">Spending by month in Eastside</text>"), std::string::npos);
    // The '>' and '</text>' around the name make the match cover the text from its start to its
    // end, so a shortened name would not be found.
    for (const char* store : {">Corner</text>", ">Greengate</text>", ">Valu-Save</text>"}) {
        EXPECT_NE(svg.find(store), std::string::npos) << store;
    }
    RunResult lint = run_command({"/usr/bin/xmllint", "--noout", "spent.svg"}, dir.path(), "");
    EXPECT_EQ(lint.status, 0) << lint.err;
}

// The table is built by hand, which allows more stores and longer names than the fixture has
// without going through a data file.
TEST(SpendingChart, ManyStoresAndNamesThatNeedEscaping) {
    MonthTable table;
    // Twenty names with '<', '>' and '&', which must be escaped in XML. With the one added next
    // there are 21 stores, 11 more than the ten that have a colour without an outline.
    for (int k = 0; k < 20; k++) table.stores.push_back("Store <" + std::to_string(k) + "> & Co");
    table.stores.push_back(std::string(29, 'W'));
    table.months = {"2024-01", "2024-02"};
    // Indexed by month first and then by store, so there must be as many rows as months and as
    // many cells in a row as stores.
    table.cents.assign(2, std::vector<long long>(table.stores.size(), 123));
    // The totals must agree with the cells: 21 stores at 123 cents are 2583 cents in each month.
    table.month_totals.assign(2, 123 * static_cast<long long>(table.stores.size()));
    std::string svg = spending_svg(table, "Spending & more");
    EXPECT_EQ(count_of(svg, "<g class=\"store\""), 21u);
    // A name of 29 wide letters must stand in the legend uncut.
    EXPECT_NE(svg.find(">" + std::string(29, 'W') + "</text>"), std::string::npos);
    // Past ten stores, the colours come again with a dashed outline.
    EXPECT_EQ(count_of(svg, "stroke-dasharray="), 11u * 2);  // each group and its legend key
    TempDir dir;
    write_file("many.svg", svg);
    RunResult lint = run_command({"/usr/bin/xmllint", "--noout", "many.svg"}, dir.path(), "");
    EXPECT_EQ(lint.status, 0) << lint.err;
}

// The sweep moves expired purchases from the data file to the archive; what
// they cost is still counted, once, through both built programs.
TEST(Spending, TheSameAfterTheSweepHasMovedPurchasesToTheArchive) {
    TempDir dir;
    // The two milks and the bread last 5 or 7 days and are long expired on 1 April 2025; the rice
    // and the tea last 3000 days and stay. The three expired ones are spread over two months and
    // two stores, so a loss would show in several cells.
    write_file("grocdat3",
               file_bytes({{"000000", "none", "20250101", "none", 32767, 0, 0},
                           {"milk", "Greengate", "20250104", "Eastside", 7, 0.031f, 3.97f},
                           {"bread", "Corner", "20250111", "Eastside", 5, 0.1f, 2.675f},
                           {"rice", "Corner", "20250201", "Westside", 3000, 1.5f, 10.0f},
                           {"milk", "Corner", "20250203", "Eastside", 7, 0.034f, 4.35f},
                           {"tea", "Valu-Save", "20250301", "Eastside", 3000, 0.05f, 5.0f},
                           {"zzzzzz", "none", "20250101", "none", 32767, 0, 0}}));
    // Runs the built program as a process of its own, so that it reads the files the other program
    // has left on disk. The status is checked here for all three calls.
    auto spending = [] {
        RunResult r = run_command({PANTROVO_DATA_BIN, "spending"}, ".", "");
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    };
    // Taken before the sweep, while the purchases are still in the data file. Checking it against
    // fixed text first makes sure that the later comparisons are not between two equally wrong
    // tables.
    const std::string before = spending();
    EXPECT_EQ(before,
              "month    total  Corner  Greengate  Valu-Save\n"
              "2025-01   6.64    2.67       3.97       0.00\n"
              "2025-02  14.35   14.35       0.00       0.00\n"
              "2025-03   5.00    0.00       0.00       5.00\n"
              "all      25.99   17.02       3.97       5.00\n"
              "\n"
              "average per month over 3 months: 8.66\n");
    // Today's date twice, keys for the sweep's pauses (what is left over is
    // an empty menu choice), then save and leave, and the backup's key.
    RunResult run = run_program(dir.path(), "k20250401 20250401\nkkkk\n13\nk");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // The four left are the rice, the tea and the two sentinels. Without this check the test would
    // also pass if nothing had been swept.
    ASSERT_EQ(loaded_records("grocdat3").size(), 4u);  // three purchases swept
    EXPECT_EQ(spending(), before);
    // A second run that removes nothing more changes nothing.
    run = run_program(dir.path(), "k20250401 20250401\n13\nk");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(spending(), before);
}

}  // namespace
