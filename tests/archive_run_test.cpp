// The archive of removed records as the built program writes it: the rows of
// the sweep's removals appended once, at the first save, and nothing when the
// run removes nothing or ends without saving.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/menu.h"
#include "console/console.h"
#include "fault_file_system.h"
#include "store/list.h"
#include "test_support.h"

namespace {

const char kHeader[] =
    "removed_on,name,unit_cost,store,date_purchased,city,days_until_expiration,comments,"
    "quality_rating,brand,price_paid\r\n";

// In file order; the sweep meets them in list order: by name, the two milks
// the other way round. Far-future dates expire all but the sentinels.
const std::vector<Item> kRecords = {
    {"000000", "none", "20250101", "none", 32767, 0.0f, 0.0f, "first", "none", 0},
    {"milk", "Corner", "20250103", "East", 7, 1500.0f, 10.0f, "per-oz", "Dairy", 4},
    {"tea", "Market", "20250104", "West", 30, 1e-5f, 0.1f, "per\"bag", "Leaf", -32768},
    {"milk", "say\"hi\"", "20250102", "a,b", 700, 0.031f, 3.97f, "per-oz", "Dairy", 32767},
    {"a,b", "Store,1", "20250101", "East", 1, 0.5f, 120.0f, "each", "x\"", 1},
    {"zzzzzz", "none", "20250101", "none", 32767, 0.0f, 0.0f, "last", "none", 0},
};

const char kRows[] =
    "20991231,\"a,b\",0.5,\"Store,1\",20250101,East,1,each,1,\"x\"\"\",120\r\n"
    "20991231,milk,0.031,\"say\"\"hi\"\"\",20250102,\"a,b\",700,per-oz,32767,Dairy,3.97\r\n"
    "20991231,milk,1500,Corner,20250103,East,7,per-oz,4,Dairy,10\r\n"
    "20991231,tea,1e-05,Market,20250104,West,30,\"per\"\"bag\",-32768,Leaf,0.1\r\n";

// The load's key, today's date twice, the key after the third removal and
// the sweep's last key, then `menu`.
std::string session(const std::string& date, const std::string& menu) {
    return "k" + date + " " + date + "\nk" + menu;
}

std::string left_after_sweep() {
    return file_bytes({kRecords[0], kRecords[5]});
}

TEST(ArchiveRun, TheSweepsRemovalsAppendedAtTheFirstSaveOnly) {
    struct Case {
        const char* what;
        std::string input;
        std::string archive;  // "" for none
        std::string data;     // grocdat3 afterwards
    } cases[] = {
        {"saved and left", session("20991231", "13\nk"), kHeader + std::string(kRows),
         left_after_sweep()},
        {"saved twice, then saved and left", session("20991231", "9\nk9\nk13\nk"),
         kHeader + std::string(kRows), left_after_sweep()},
        {"left without saving", session("20991231", "12\n"), "", file_bytes(kRecords)},
        {"nothing removed", "k20250101 20250101\n13\nk", "",
         file_bytes(
             {kRecords[0], kRecords[4], kRecords[3], kRecords[1], kRecords[2], kRecords[5]})},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file("grocdat3", file_bytes(kRecords));
        RunResult r = run_program(dir.path(), c.input);
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r.out << r.err;
        EXPECT_EQ(file_exists("grocdat3.removed.csv"), !c.archive.empty()) << c.what;
        if (!c.archive.empty()) {
            EXPECT_EQ(read_file("grocdat3.removed.csv"), c.archive) << c.what;
        }
        EXPECT_EQ(read_file("grocdat3"), c.data) << c.what;
    }
}

TEST(ArchiveRun, RowsAddedAfterEarlierRunsAndARowCutShortCutOff) {
    TempDir dir;
    const std::string earlier =
        std::string(kHeader) + "20250301,oats,0.2,S,20240101,E,30,c,3,B,2\r\n";
    const std::string cut_short = "20250401,bread,0.1";  // an append that was killed
    for (const std::string& before : {earlier, earlier + cut_short}) {
        write_file("grocdat3", file_bytes(kRecords));
        write_file("grocdat3.removed.csv", before);
        RunResult r = run_program(dir.path(), session("20991231", "13\nk"));
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(read_file("grocdat3.removed.csv"), earlier + kRows) << before;
    }
    // A header cut short is written whole again.
    write_file("grocdat3", file_bytes(kRecords));
    write_file("grocdat3.removed.csv", "removed_on,na");
    run_program(dir.path(), session("20991231", "13\nk"));
    EXPECT_EQ(read_file("grocdat3.removed.csv"), kHeader + std::string(kRows));
}

TEST(ArchiveRun, TheArchiveTakesTheDataFilesMode) {
    for (mode_t mode : {0600, 0640, 0604}) {
        TempDir dir;
        write_file("grocdat3", file_bytes(kRecords));
        chmod("grocdat3", mode);
        RunResult r = run_program(dir.path(), session("20991231", "13\nk"));
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        struct stat st;
        ASSERT_EQ(stat("grocdat3.removed.csv", &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
    // An archive that is there takes the records' mode too: never more open.
    TempDir dir;
    write_file("grocdat3", file_bytes(kRecords));
    chmod("grocdat3", 0600);
    write_file("grocdat3.removed.csv", kHeader);
    chmod("grocdat3.removed.csv", 0644);
    run_program(dir.path(), session("20991231", "13\nk"));
    struct stat st;
    ASSERT_EQ(stat("grocdat3.removed.csv", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A run killed between its append and the rename of grocdat3 (here the
// rename fails) leaves its removals in the archive and in grocdat3; the next
// run on that date removes them again, and the archive holds each once.
TEST(ArchiveRun, ARemovalSweptAgainAfterAnUnfinishedSaveIsArchivedOnce) {
    TempDir dir;
    write_file("grocdat3", file_bytes(kRecords));
    {
        FaultFileSystem fs;
        fs.fail("rename", EIO, "grocdat3", 1, 100);
        StringConsole con(session("20991231", "13\nk12\n"));
        EXPECT_EQ(run_pantrovo(con, fs), 0);
        release_pool();
        ASSERT_NE(con.output.find("cannot open file"), std::string::npos);
    }
    ASSERT_EQ(read_file("grocdat3"), file_bytes(kRecords));
    ASSERT_EQ(read_file("grocdat3.removed.csv"), kHeader + std::string(kRows));
    RunResult r = run_program(dir.path(), session("20991231", "13\nk"));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_file("grocdat3"), left_after_sweep());
    EXPECT_EQ(read_file("grocdat3.removed.csv"), kHeader + std::string(kRows));
    // A later date is a removal of its own.
    write_file("grocdat3", file_bytes({kRecords[1]}));
    run_program(dir.path(), "k21000101 21000101\n13\nk");
    EXPECT_EQ(read_file("grocdat3.removed.csv"),
              kHeader + std::string(kRows) +
                  "21000101,milk,1500,Corner,20250103,East,7,per-oz,4,Dairy,10\r\n");
}

// Records of equal fields removed in one run are purchases of their own:
// each is archived, and only the copies already there are left out.
TEST(ArchiveRun, EqualRecordsOfOneRunAreEachArchived) {
    TempDir dir;
    write_file("grocdat3", file_bytes({kRecords[1], kRecords[1], kRecords[1]}));
    const std::string row = "20991231,milk,1500,Corner,20250103,East,7,per-oz,4,Dairy,10\r\n";
    write_file("grocdat3.removed.csv", kHeader + row);
    RunResult r = run_program(dir.path(), session("20991231", "13\nk"));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_file("grocdat3.removed.csv"), kHeader + row + row + row);
}

TEST(ArchiveRun, AnArchiveThatIsTheDataFileOrItsBackupFailsTheSave) {
    const struct {
        const char* what;
        int (*make)();
    } cases[] = {
        {"a link to grocdat3", [] { return symlink("grocdat3", "grocdat3.removed.csv"); }},
        {"a link to grocdat3.bak", [] { return symlink("grocdat3.bak", "grocdat3.removed.csv"); }},
        {"a hard link of grocdat3", [] { return link("grocdat3", "grocdat3.removed.csv"); }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_file("grocdat3", file_bytes(kRecords));
        write_file("grocdat3.bak", file_bytes(kRecords));
        ASSERT_EQ(c.make(), 0) << c.what;
        RunResult r = run_program(dir.path(), session("20991231", "13\nk12\n"));
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_NE(r.out.find("cannot open file"), std::string::npos) << c.what;
        EXPECT_EQ(read_file("grocdat3"), file_bytes(kRecords)) << c.what;
        EXPECT_EQ(read_file("grocdat3.bak"), file_bytes(kRecords)) << c.what;
    }
}

}  // namespace
