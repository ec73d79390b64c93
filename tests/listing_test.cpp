// The full data listing: screen and file lines, headers, pauses, closing texts.
#include "reports/listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "test_support.h"

namespace {

const char kFileHeader[] =
    "   This is the entire listing of items in the file:  \"grocdat3 \"\n"
    "   Date: 20250310 \n\n";
const char kScreenHeader[] =
    "    This is the entire listing of items in the file: \"grocdat3\"\n\n\n\n";

TEST(Listing, EmptyListSaysNothingFound) {
    CommandRun run("k", {});
    list(run.p);
    EXPECT_EQ(read_file("20250310.dat"),
              std::string(kFileHeader) +
                  "\n               There are currently 0 items in the grocery list database");
    EXPECT_EQ(run.con.output, std::string(kScreenHeader) +
                                  "\n  There are currently 0 items in the grocery list database. \n"
                                  "  File: 20250310.dat created.\n\n"
                                  "                    nothing found ");
    EXPECT_EQ(run.con.key_waits, 1);
    EXPECT_EQ(run.con.clears, 1);
}

TEST(Listing, SentinelsAreCountedButNotShown) {
    CommandRun run("k", {{"000000"}, {"zzzzzz"}});
    list(run.p);
    EXPECT_EQ(read_file("20250310.dat"),
              std::string(kFileHeader) +
                  "\n               There are currently 2 items in the grocery list database");
    EXPECT_EQ(run.con.output, std::string(kScreenHeader) +
                                  "\n  There are currently 2 items in the grocery list database. \n"
                                  "  File: 20250310.dat created.\n\n");
    EXPECT_EQ(run.con.key_waits, 1);
}

// The sentinel "000000" counts towards the pause, so the first pause comes
// after two shown lines; the blanks differ between screen and file.
const std::vector<Item> kRecords = {
    {"000000"},
    {"apple", "StoreA", "20250301", "Eastside", 7, 1.5f, 2.0f, "each", "BrandX"},
    {"bread", "StoreB", "20250302", "Westside", 5, 0.125f, 3.456f, "per-lb", "BrandY"},
    {"milk", "StoreC", "20250303", "Eastside", 9, 12.3456f, 123.454f, "per-oz", "BrandZ"},
    {"zzzzzz"},
};

TEST(Listing, RecordLinesAndPauses) {
    CommandRun run("abc", kRecords);
    list(run.p);
    EXPECT_EQ(read_file("20250310.dat"),
              std::string(kFileHeader) +
                  "  apple  1.500 each  BrandX  20250301  StoreA paid $2.00\n"
                  "  bread  0.125 per-lb  BrandY  20250302  StoreB paid $3.46\n"
                  "  milk  12.346 per-oz  BrandZ  20250303  StoreC paid $123.45\n"
                  "\n               There are currently 5 items in the grocery list database");
    EXPECT_EQ(run.con.output, std::string(kScreenHeader) +
                                  "  apple  1.500  each  BrandX  20250301  StoreA  paid $2.00\n"
                                  "  bread  0.125  per-lb  BrandY  20250302  StoreB  paid $3.46\n"
                                  "\n"
                                  "  milk  12.346  per-oz  BrandZ  20250303  StoreC  paid $123.45\n"
                                  "\n  There are currently 5 items in the grocery list database. \n"
                                  "  File: 20250310.dat created.\n\n");
    EXPECT_EQ(run.con.key_waits, 2);
}

TEST(Listing, ThreeRecordsPauseOnceBeforeTheClosingTexts) {
    CommandRun run("ab", {{"a"}, {"b"}, {"c"}});
    list(run.p);
    const std::string& out = run.con.output;
    EXPECT_NE(out.find("paid $1.00\n\n\n  There are currently 3 items"), std::string::npos) << out;
    EXPECT_EQ(run.con.key_waits, 2);
}

TEST(Listing, UncreatableReportStillShowsTheScreen) {
    CommandRun run("k", {{"apple"}});
    ASSERT_EQ(mkdir("20250310.dat", 0700), 0);
    list(run.p);
    EXPECT_EQ(run.con.output, std::string(kScreenHeader) +
                                  "  apple  0.500  per-oz  BrandX  20250101  StoreA  paid $1.00\n"
                                  "\n  There are currently 1 items in the grocery list database. \n"
                                  "cannot open file\n\n");
    EXPECT_EQ(run.con.key_waits, 1);
    EXPECT_EQ(list_dir("20250310.dat"), std::vector<std::string>{});
}

}  // namespace
