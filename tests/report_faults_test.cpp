// Reports whose file cannot be created (a directory stands at its name): each
// says so on the screen, says nowhere that the file was created, ends with its
// usual key wait and goes back to the menu.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "calendar/sweep.h"
#include "reports/item_count.h"
#include "reports/listing.h"
#include "reports/shopping.h"
#include "test_support.h"

namespace {

// Each command over a list, with today's date 20250310 and a directory at its
// report's name: the whole screen, the key waits, and the list after it.
TEST(ReportFaults, EachCommandSaysItsReportCannotBeCreatedAndShowsTheRest) {
    struct Row {
        const char* report;
        std::function<void(Pantry&)> command;
        std::string answers;
        std::vector<Item> list;
        std::string screen;
        int key_waits;
        std::vector<std::string> left;  // the names left in the list
    };
    const Item old = {"a", "StoreA", "20250101", "Eastside", 1};  // expired by 20250310
    const std::string city_and_frequency =
        "\n                        Enter city area to list:  "
        "\n                        Set purchase frequency..."
        "\n          Usually a number between 2.5 and 3 (2.9 works good):  "
        "                  Printing the list of items from ...\"grocdat3\"\n\n ";
    const Row rows[] = {
        {"20250310.dat",
         list,
         "k",
         {{"apple"}},
         "    This is the entire listing of items in the file: \"grocdat3\"\n\n\n\n"
         "  apple  0.500  per-oz  BrandX  20250101  StoreA  paid $1.00\n"
         "\n  There are currently 1 items in the grocery list database. \n"
         "cannot open file\n\n",
         1,
         {"apple"}},
        {"20250310.itm",
         write_list,
         "Eastside 3\n",
         {{"apple", "StoreA", "20250101", "Eastside"}},
         city_and_frequency + "cannot open file\n",
         1,
         {"apple"}},
        {"20250310.shp",
         [](Pantry& p) { findbest(p); },
         "Eastside milk quit\n1\n",
         {{"000000"}, {"milk"}, {"zzzzzz"}},
         "\n                       Enter city area to shop:  "
         "\n            Enter item name for 1 of number of 24:  "
         "\n            Enter item name for 2 of number of 24:  "
         "                       Quitting entry .. moving to search \n"
         "\n                    You have a shopping list size of 1 items.\n"
         "\n                     Enter 0: To print all matching items"
         "\n                     Enter 1: To print best priced items:   "
         "cannot open file\n",
         2,
         {"000000", "milk", "zzzzzz"}},
        // The sweep says it once, at its first removal, and goes on.
        {"20250310.rem",
         remove_expired,
         "20250310 20250310\n",
         {old,
          {"b", "StoreA", "20250101", "Eastside", 1},
          {"zzzzzz", "StoreA", "20250101", "Eastside", 1}},
         "\n\n                      Enter Todays date: yyyymmdd:       "
         "\n\n       To confirm, please re enter Todays date: yyyymmdd:       "
         "cannot open file\n"
         "     a, stored in list for 68 days \n     purchased on 20250101 was set to expire in 1 "
         "days is \n     now removed \n\n"
         "     b, stored in list for 68 days \n     purchased on 20250101 was set to expire in 1 "
         "days is \n     now removed \n\n",
         1,
         {"zzzzzz"}},
    };
    for (const Row& row : rows) {
        CommandRun run(row.answers, row.list);
        ASSERT_EQ(mkdir(row.report, 0700), 0);
        row.command(run.p);
        EXPECT_EQ(run.con.output, row.screen) << row.report;
        EXPECT_EQ(run.con.key_waits, row.key_waits) << row.report;
        EXPECT_EQ(names_of(run.p.start), row.left) << row.report;
        EXPECT_TRUE(list_dir(row.report).empty()) << row.report;
    }
}

struct Row {
    const char* report;      // the name a directory takes
    std::vector<Item> data;  // "grocdat3", none when empty
    const char* input;       // ends with choice 12
    const char* created;     // the text saying the file was made, which must not show
    const char* also_shown;  // screen output that still comes
};

TEST(ReportFaults, AReportThatCannotBeCreatedSaysSoAndGoesOn) {
    const Row rows[] = {
        // The sweep removes the first record, never the last.
        {"20250101.rem",
         {{"bread", "S1", "20240101", "East", 1}, {"zzzzzz"}},
         "k20250101 20250101\n12\n",
         "has been created",
         "     bread, stored in list for"},
        {".dat", {}, "4\nk12\n", "created.", "There are currently 0 items"},
        {".itm", {}, "8\nEast 2.9\n12\n", "has been created", "Printing the list of items"},
        {".shp", {}, "1\nEast quit\n1\n12\n", "saved to", "shopping list size of 0 items"},
    };
    for (const Row& row : rows) {
        TempDir dir;
        if (!row.data.empty()) write_file("grocdat3", file_bytes(row.data));
        ASSERT_EQ(mkdir(row.report, 0700), 0);
        RunResult r = run_program(dir.path(), row.input);
        EXPECT_EQ(r.status, 0) << row.report << "\n" << r.out;
        std::size_t said = r.out.find("cannot open file\n");
        EXPECT_NE(said, std::string::npos) << row.report << "\n" << r.out;
        EXPECT_EQ(r.out.find(row.created), std::string::npos) << row.report;
        EXPECT_NE(r.out.find(row.also_shown), std::string::npos) << row.report;
        // After the message, the menu comes back.
        EXPECT_NE(r.out.find("Enter your choice:", said), std::string::npos) << row.report;
        EXPECT_TRUE(list_dir(dir.file(row.report)).empty()) << row.report;
        // Standard error says which file, and why.
        EXPECT_EQ(r.err, std::string("pantrovo: cannot write ") + row.report + ": Is a directory\n")
            << row.report;
    }
}

}  // namespace
