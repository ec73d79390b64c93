// Reports whose file cannot be created (a directory stands at its name): each
// says so on the screen, says nowhere that the file was created, ends with its
// usual key wait and goes back to the menu.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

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
        EXPECT_EQ(r.err, "") << row.report;
    }
}

}  // namespace
