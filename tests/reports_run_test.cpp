// The three reports run through the built program: screen texts, key waits
// and the names of the report files.
#include <gtest/gtest.h>

#include <algorithm>

#include "test_support.h"

namespace {

// Runs the built program on typed-ahead input and holds its screen, its exit status and the files
// it leaves to expected texts. The first test gives three report commands an empty directory; the
// second loads three records, answers the start-up questions and lists them. Input is consumed
// byte by byte across prompts and key waits, so each script must match the order in which the
// program reads. count_of counts the menu prompts, which shows whether a command took too much or
// too little.
int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

const char kChoicePrompt[] = "\n                Enter your choice:   ";

// One command's script and results. The input holds the menu choice, the command's answers, a byte
// for its last key wait and the choice 12 that ends the program.
struct CommandRun {
    const char* label;
    std::string input;
    std::string screen;  // what the command shows, right after its menu choice
    std::string file;
    std::string report;
};

// With no data file today's date is empty, so the names are the extensions
// alone. Each command's last key wait takes one byte; had it taken none, the
// menu would read one more line and be drawn a third time.
TEST(ReportsRun, WithoutDataFileTheNamesAreTheExtensions) {
    // In "4\nk12\n" the k is the key press. In the item count's input the line end after 2.9
    // serves as the key press, and "quit" closes the shopping entry at the second of 24 names. The
    // item count's lines for 7 to 42 days round to the nearest day: 14 * 2.9 = 40.6 gives 41.
    const CommandRun runs[] = {
        {"listing", "4\nk12\n",
         "    This is the entire listing of items in the file: \"grocdat3\"\n\n\n\n"
         "\n  There are currently 0 items in the grocery list database. \n"
         "  File: .dat created.\n\n                    nothing found ",
         ".dat",
         "   This is the entire listing of items in the file:  \"grocdat3 \"\n   Date:  \n\n"
         "\n               There are currently 0 items in the grocery list database"},
        {"item count", "8\nEastside 2.9\n12\n",
         "\n                        Enter city area to list:  "
         "\n                        Set purchase frequency..."
         "\n          Usually a number between 2.5 and 3 (2.9 works good):  "
         "                  Printing the list of items from ...\"grocdat3\"\n\n "
         "       The text file: .itm  has been created - press any key",
         ".itm",
         "  Exp. Item                                 Date printed:  \n\n"
         "\n\n             Expiration is 2.90 x the purchase frequency\n\n"
         "  Purchase made every 7 days..........set expiration to  20 days\n"
         "  Purchase made every 14 days.........set expiration to  41 days\n"
         "  Purchase made every 21 days.........set expiration to  61 days\n"
         "  Purchase made every 28 days.........set expiration to  81 days\n"
         "  Purchase made every 35 days.........set expiration to 102 days\n"
         "  Purchase made every 42 days.........set expiration to 122 days\n"
         "  Purchase made every 63+ days........set expiration to 189 days\n\n"
         "  Item quality 1 - poor 2 - fair 3 - average 4 - good 5 - very good\n\n"
         "  There are currently 0 different items in the grocery list database\n\n"
         "  New items to add.."},
        {"shopping list", "1\nEastside milk quit\n1\n12\n",
         "\n                       Enter city area to shop:  "
         "\n            Enter item name for 1 of number of 24:  "
         "\n            Enter item name for 2 of number of 24:  "
         "                       Quitting entry .. moving to search \n"
         "\n                    You have a shopping list size of 1 items.\n"
         "\n                     Enter 0: To print all matching items"
         "\n                     Enter 1: To print best priced items:   "
         "\n        Done building list. Your shopping list saved to .shp ",
         ".shp",
         "                 Shopping list for             >>   <<\n\n"
         "  First item: milk\n\n"
         "\n           Your estimated cost for groceries today is $0.00 "
         "\n          List complete. You have selected 1 items to shop for. "},
    };
    for (const CommandRun& r : runs) {
        // A new directory for each command, so that the file list below holds only what this run
        // made. It must outlive the reads of the report.
        TempDir dir;
        RunResult result = run_program(dir.path(), r.input);
        EXPECT_EQ(result.status, 0) << r.label << "\n" << result.out << result.err;
        // Tied at both ends, to the prompt before and the menu title after, so a stray character
        // anywhere between them fails.
        EXPECT_NE(result.out.find(kChoicePrompt + r.screen + "\n                  Pantrovo"),
                  std::string::npos)
            << r.label << "\n"
            << result.out;
        // One prompt is answered by the command's choice, the other by 12.
        EXPECT_EQ(count_of(result.out, kChoicePrompt), 2) << r.label;
        // The lock file stays behind, and no data file is made for an empty list. Sorting is
        // needed because the report's place varies: .dat comes before .pantrovo.lock, .shp after
        // it.
        std::vector<std::string> files = {".pantrovo.lock", r.file};
        std::sort(files.begin(), files.end());
        EXPECT_EQ(list_dir(dir.path()), files) << r.label;
        EXPECT_EQ(read_file(dir.file(r.file)), r.report) << r.label;
    }
}

// A loaded list pauses after its third record; the report is named by the
// date given to the start-up sweep.
TEST(ReportsRun, ListingPausesAfterEveryThirdRecord) {
    TempDir dir;
    Item a{"apple"}, b{"bread"}, c{"milk"};
    // The records were bought on 20250101, 68 days before the date given below; 30000 days to
    // expiry keep the start-up sweep from removing them.
    for (Item* i : {&a, &b, &c}) i->days = 30000;
    write_file(dir.file("grocdat3"), file_bytes({a, b, c}));
    // In order: a key press for the start-up, today's date and its confirmation, choice 4, then a
    // for the pause after the third record, b for the listing's last key wait, and 12 to end.
    RunResult result = run_program(dir.path(), "\n20250310\n20250310\n4\nab12\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    // The empty line after the milk row belongs to the pause; the line end that opens the count's
    // own text follows it.
    EXPECT_NE(result.out.find("  apple  0.500  per-oz  BrandX  20250101  StoreA  paid $1.00\n"
                              "  bread  0.500  per-oz  BrandX  20250101  StoreA  paid $1.00\n"
                              "  milk  0.500  per-oz  BrandX  20250101  StoreA  paid $1.00\n"
                              "\n"
                              "\n  There are currently 3 items in the grocery list database. \n"
                              "  File: 20250310.dat created.\n\n"),
              std::string::npos)
        << result.out;
    // No 20250310.rem is here, since the sweep removed nothing.
    EXPECT_EQ(list_dir(dir.path()),
              (std::vector<std::string>{".pantrovo.lock", "20250310.dat", "grocdat3"}));
    const std::string report = read_file(dir.file("20250310.dat"));
    // The date typed at start-up must reach the report's heading. The file puts one space before
    // per-oz where the screen puts two, so the screen's row would not match here.
    EXPECT_NE(report.find("   Date: 20250310 \n\n  apple  0.500 per-oz"), std::string::npos)
        << report;
}

}  // namespace
