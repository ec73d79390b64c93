// The full data listing: screen and file lines, headers, pauses, closing texts.
#include "reports/listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "test_support.h"

namespace {

// Runs the full listing over several sets of records and compares the dated file and the screen
// text with strings built from a header, the row's lines and a closing text. The two outputs are
// kept apart because their blanks, headers and closings differ. Each row also supplies exactly the
// keys that the run should use up.
const char kFileHeader[] =
    "   This is the entire listing of items in the file:  \"grocdat3 \"\n"
    "   Date: 20250310 \n\n";
const char kScreenHeader[] =
    "    This is the entire listing of items in the file: \"grocdat3\"\n\n\n\n";

// The sentinel "000000" counts towards the pause, so the first pause comes
// after two shown lines; the blanks differ between screen and file.
const std::vector<Item> kRecords = {
    {"000000"},
    {"apple", "StoreA", "20250301", "Eastside", 7, 1.5f, 2.0f, "each", "BrandX"},
    {"bread", "StoreB", "20250302", "Westside", 5, 0.125f, 3.456f, "per-lb", "BrandY"},
    {"milk", "StoreC", "20250303", "Eastside", 9, 12.3456f, 123.454f, "per-oz", "BrandZ"},
    {"zzzzzz"},
};

TEST(Listing, ScreenAndFileLinesPausesAndClosingTexts) {
    struct Row {
        const char* what;
        // A pause follows the third record walked, and one more wait comes at the end. Five or
        // three records therefore need two keys; two records or none need one.
        std::string keys;  // one per key wait
        std::vector<Item> records;
        std::string file_lines;
        std::string screen_lines;  // with the pauses' line ends
        int count;                 // records walked, sentinels too
    };
    // The screen line for a record with Item's default fields. Its first three characters are two
    // blanks and the name, so substr(3) is the rest, reused for b and c.
    const std::string a = "  a  0.500  per-oz  BrandX  20250101  StoreA  paid $1.00\n";
    // Amounts are rounded, not cut: 12.3456 shows as 12.346 and 3.456 as $3.46.
    const Row rows[] = {
        {"an empty list", "k", {}, "", "", 0},
        {"only the sentinels, counted but not shown", "k", {{"000000"}, {"zzzzzz"}}, "", "", 2},
        {"records, a pause after the sentinel and two lines", "ab", kRecords,
         "  apple  1.500 each  BrandX  20250301  StoreA paid $2.00\n"
         "  bread  0.125 per-lb  BrandY  20250302  StoreB paid $3.46\n"
         "  milk  12.346 per-oz  BrandZ  20250303  StoreC paid $123.45\n",
         "  apple  1.500  each  BrandX  20250301  StoreA  paid $2.00\n"
         "  bread  0.125  per-lb  BrandY  20250302  StoreB  paid $3.46\n"
         "\n"
         "  milk  12.346  per-oz  BrandZ  20250303  StoreC  paid $123.45\n",
         5},
        {"three records, one pause before the closing texts",
         "ab",
         {{"a"}, {"b"}, {"c"}},
         "  a  0.500 per-oz  BrandX  20250101  StoreA paid $1.00\n"
         "  b  0.500 per-oz  BrandX  20250101  StoreA paid $1.00\n"
         "  c  0.500 per-oz  BrandX  20250101  StoreA paid $1.00\n",
         a + "  b" + a.substr(3) + "  c" + a.substr(3) + "\n",
         3},
    };
    for (const Row& row : rows) {
        CommandRun run(row.keys, row.records);
        list(run.p);
        const std::string count = std::to_string(row.count);
        EXPECT_EQ(read_file("20250310.dat"), kFileHeader + row.file_lines +
                                                 "\n               There are currently " + count +
                                                 " items in the grocery list database")
            << row.what;
        // The "nothing found" text depends on the count, not on shown lines: the row with only
        // sentinels shows none but counts 2, so it goes without.
        EXPECT_EQ(run.con.output,
                  kScreenHeader + row.screen_lines + "\n  There are currently " + count +
                      " items in the grocery list database. \n  File: 20250310.dat created.\n\n" +
                      (row.count == 0 ? "                    nothing found " : ""))
            << row.what;
        EXPECT_EQ(run.con.key_waits, static_cast<int>(row.keys.size())) << row.what;
        // No key is left over, which with the number of waits shows that each wait took one.
        EXPECT_EQ(run.con.get(), -1) << row.what;
        EXPECT_EQ(run.con.clears, 1) << row.what;
    }
}

}  // namespace
