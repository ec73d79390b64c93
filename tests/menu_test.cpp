// The built program end to end: start-up, the menu's reading of choices,
// saving and leaving, end of input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "test_support.h"

namespace {

// Runs the program in a fresh temporary folder with its input fixed in advance, then checks the
// output, the exit status and the files left behind. A script therefore has to supply the
// character that a key wait takes, in between the lines meant for the menu. The status tells how a
// run ended: 0 for a chosen exit, 1 for a data file that cannot be opened, 2 for input that ran
// out. The last test calls menu_select directly on a string console, where prompts and screen
// clears can be counted.
const char kMenu[] =
    "\n                  Pantrovo  update: 20251015"
    "\n\n\n"
    "                        1.  Create a shopping list\n"
    "                            creates file: \"yyyymmdd.shp\"\n"
    "                        2.  Enter new items to the data list\n"
    "                        3.  Delete a single item from data list\n"
    "                        4.  Show current data list\n"
    "                            creates file: \"yyyymmdd.dat\"\n"
    "                        5.  Search item by its name\n"
    "                        6.  Search by grocery store\n"
    "                        7.  Search by purchase date\n"
    "                        8.  List and Count individual items\n"
    "                            creates file: \"yyyymmdd.itm\"\n"
    "                        9.  Save data list\n"
    "                            creates file: \"grocdat3\"\n"
    "                       10.  Measure conversion\n"
    "                       11.  Remove and re-enter an item\n"
    "                       12.  Exit without saving data list\n"
    "\n                       13.  Save data list and Exit\n";
const char kPrompt[] = "\n                Enter your choice:   ";
const char kMissing[] = "\n\n\nlist data not found - SKIPPING to menu\n";
const char kSaved[] =
    "\n           saved grocdat3...\n           saved grocdat3.bak - press a key to continue";

std::string menu() {
    return std::string(kMenu) + kPrompt;
}

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa". The count comes back as text and is compared with text.
std::string count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return std::to_string(n);
}

TEST(Menu, WithoutADataFileGoesStraightToTheMenu) {
    TempDir dir;
    // With no data file there is no key wait and no date question, so the first line of input
    // already reaches the menu.
    RunResult r = run_program(dir.path(), "12\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kMissing + menu());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{".pantrovo.lock"})
        << "choice 12 writes nothing but the lock file";
}

TEST(Menu, ChoicesOutsideTheRangeRepromptAndZeroRedraws) {
    TempDir dir;
    // 65536 counts as 0 because only the low 16 bits of a number are kept; the two numbers outside
    // the range do not clear or redraw anything.
    RunResult r = run_program(dir.path(), "-1\n14\n0\n\nabc\n65536\n12\n");
    EXPECT_EQ(r.status, 0);
    // -1 and 14 only print the prompt again; 0, an empty line, a word and
    // 65536 draw the menu anew.
    EXPECT_EQ(r.out, kMissing + menu() + kPrompt + kPrompt + menu() + menu() + menu() + menu());
}

TEST(Menu, ALongLineIsReadWholeAndOnlyItsNumberCounts) {
    TempDir dir;
    // If only part of the 5002 characters were taken, the remaining x's would be read as a word
    // and draw the menu a second time.
    RunResult r = run_program(dir.path(), "12" + std::string(5000, 'x') + "\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kMissing + menu());
}

TEST(Menu, SaveWritesBothFilesAndReturnsToTheMenu) {
    TempDir dir;
    // The k goes to the key wait after the save; without it the wait would take the 1 of 12 and
    // leave the menu a 2.
    RunResult r = run_program(dir.path(), "9\nk12\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kMissing + menu() + kSaved + menu());
    EXPECT_EQ(list_dir(dir.path()),
              (std::vector<std::string>{".pantrovo.lock", "grocdat3", "grocdat3.bak"}));
}

TEST(Menu, SaveAndExitKeepsTheRecordsForTheNextStart) {
    TempDir dir;
    // The records go in as milk, apple and must come out as apple, milk, so a data file that the
    // save left untouched would fail the comparison.
    std::string bytes = file_bytes({{"apple"}, {"milk"}});
    write_file(dir.file("grocdat3"), file_bytes({{"milk"}, {"apple"}}));
    // load's key wait, then the sweep (its answers), then 13 and the backup's key.
    RunResult r = run_program(dir.path(), "k20250101 20250101\nk\n13\nk");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("                loaded file - press a key to continue"),
              std::string::npos);
    EXPECT_NE(r.out.find(kSaved), std::string::npos);
    EXPECT_EQ(read_file(dir.file("grocdat3")), bytes);
    EXPECT_EQ(read_file(dir.file("grocdat3.bak")), bytes);
}

TEST(Menu, AFailedSaveSaysSoAndChoice13DoesNotLeave) {
    TempDir dir;
    mkdir(dir.file("grocdat3.bak").c_str(), 0700);  // the backup's name is taken by a directory
    std::vector<std::string> before = list_dir(dir.path());
    // The k answers a key wait that follows the message: without that wait, k12 would be read as a
    // word, the menu drawn a third time and the input run out. The data file is written before its
    // backup fails, so grocdat3 exists afterwards.
    RunResult r = run_program(dir.path(), "13\nk12\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              kMissing + menu() + "\n           saved grocdat3...cannot open file\n" + menu());
    EXPECT_EQ(list_dir(dir.path()),
              (std::vector<std::string>{".pantrovo.lock", "grocdat3", "grocdat3.bak"}));
}

TEST(Menu, UnreadableDataFileEndsWithStatus1) {
    TempDir dir;
    // A link to itself: the name exists but cannot be opened, even by root.
    ASSERT_EQ(symlink("grocdat3", dir.file("grocdat3").c_str()), 0);
    // A name that exists but cannot be opened must not pass for a missing file, which would lead
    // on to the menu with an empty list.
    RunResult r = run_program(dir.path(), "12\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "\n\n\ncannot open file\n");
}

TEST(Menu, EndOfInputLeavesWithStatus2AndWritesNothing) {
    const char* inputs[] = {"", "0\n", "9", "9\n"};  // at the menu; at the backup's key wait
    for (const char* input : inputs) {
        TempDir dir;
        RunResult r = run_program(dir.path(), input);
        EXPECT_EQ(r.status, 2) << "input '" << input << "'";
        EXPECT_EQ(r.err, "input ended - leaving without saving\n");
        // Choice 9 writes its files before the input runs out, so the folder is checked only for
        // the empty script.
        if (std::string(input).empty()) {
            EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{".pantrovo.lock"});
        }
    }
}

TEST(Menu, AKeyWaitAtEndOfInputReturnsAndTheNextReadEnds) {
    TempDir dir;
    write_file(dir.file("grocdat3"), "");
    // An empty data file still counts as present: it is loaded and waits for a key, unlike a
    // missing one.
    RunResult r = run_program(dir.path(), "");  // load's key wait, then the date question
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "input ended - leaving without saving\n");
    EXPECT_EQ(read_file(dir.file("grocdat3")), "");
    EXPECT_EQ(count_of(r.out, "loaded file"), "1");
}

}  // namespace

#include "app/menu.h"

namespace {

TEST(MenuSelect, ReturnsTheFirstChoiceInRange) {
    // A leading blank or plus sign and trailing letters do not spoil a number, and 65537 wraps to
    // 1. The value 0 is handed back to the caller, while -1 and 14 are asked again inside the
    // call, giving three prompts under one clear.
    const struct {
        const char* input;
        int choice;
        int prompts;
    } cases[] = {
        {"65537\n", 1, 1}, {" +7\n", 7, 1}, {"7x\n", 7, 1},  {"-1\n14\n13\n", 13, 3},
        {"0\n", 0, 1},     {"\n", 0, 1},    {"abc\n", 0, 1}, {"65536\n", 0, 1},
    };
    for (const auto& c : cases) {
        StringConsole con(c.input);
        EXPECT_EQ(menu_select(con), c.choice) << c.input;
        EXPECT_EQ(count_of(con.output, kPrompt), std::to_string(c.prompts)) << c.input;
        EXPECT_EQ(con.clears, 1);
    }
}

}  // namespace
