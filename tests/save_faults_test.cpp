// Saves that fail: a disk that fills up under the built program, and a backup
// that fails after a good save. Each time the old files stay byte for byte,
// the screen says so, the program goes on, and a later save works.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/menu.h"
#include "console/console.h"
#include "fault_file_system.h"
#include "store/datafile.h"
#include "store/list.h"
#include "store/record.h"
#include "test_support.h"

namespace {

const char kFailed[] = "cannot open file\n";
const char kSavedData[] = "\n           saved grocdat3...";

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// A run whose two saves both failed: the program ended well, said so twice,
// and grocdat3 and grocdat3.bak still hold `old_bytes`.
void expect_both_saves_failed(const RunResult& r, const std::string& old_bytes,
                              const std::string& what) {
    EXPECT_EQ(r.status, 0) << what << "\n" << r.out;
    EXPECT_EQ(count_of(r.out, kFailed), 2u) << what;
    EXPECT_EQ(count_of(r.out, "saved grocdat3"), 0u) << what;
    EXPECT_EQ(read_file("grocdat3"), old_bytes) << what;
    EXPECT_EQ(read_file("grocdat3.bak"), old_bytes) << what;
}

std::vector<Item> many_items(int n) {
    std::vector<Item> items;
    for (int k = 0; k < n; k++) items.push_back({"item" + std::to_string(1000 + k)});
    return items;
}

// After the loading key and today's date: choice 9, then 13, each failing
// and waiting for a key, then 12.
const char kSaveTwiceAndLeave[] = "k20250101 20250101\n9\nk13\nk12\n";

TEST(SaveFaults, AFullDiskKeepsBothFilesAndTheProgramGoesOn) {
    // 400 records are two writes: 366 records, then the rest.
    const std::string old_bytes = file_bytes(many_items(400));
    const std::size_t first_write = 366 * kRecordSize;
    struct Case {
        const char* what;
        rlim_t limit;
    } cases[] = {
        {"no room at all", 0},
        {"room for part of the first write", 1000},
        {"room for exactly the first write", first_write},
        {"room for part of the second write", first_write + 500},
        {"room for all but the last byte", 400 * kRecordSize - 1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file("grocdat3", old_bytes);
        write_file("grocdat3.bak", old_bytes);
        RunResult r = run_program(dir.path(), kSaveTwiceAndLeave, with_file_limit(c.limit));
        expect_both_saves_failed(r, old_bytes, c.what);
        EXPECT_EQ(list_dir(dir.path()),
                  (std::vector<std::string>{".pantrovo.lock", "grocdat3", "grocdat3.bak"}))
            << c.what;

        // With room enough, the same session saves at its first try and leaves.
        r = run_program(dir.path(), kSaveTwiceAndLeave, with_file_limit(old_bytes.size()));
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(count_of(r.out, kFailed), 0u) << c.what;
        EXPECT_EQ(count_of(r.out, "saved grocdat3.bak"), 2u) << c.what;
        EXPECT_EQ(read_file("grocdat3"), old_bytes) << c.what;
        EXPECT_EQ(read_file("grocdat3.bak"), old_bytes) << c.what;
    }
}

TEST(SaveFaults, ABackupFailingAfterAGoodSaveKeepsTheOldBackupAnd13Stays) {
    // The old files carry bytes after the names' NULs, so that a new save differs.
    std::string old_bytes = file_bytes({{"bread"}, {"milk"}});
    old_bytes[kOffName + 10] = 'x';
    old_bytes[kRecordSize + kOffName + 10] = 'y';
    const std::string new_bytes = file_bytes({{"bread"}, {"milk"}});
    // Every save of the backup fails at this step; those of grocdat3 work.
    const struct {
        const char* call;
        const char* path;
        int error;
    } steps[] = {
        {"open", ".grocdat3.bak.tmp", EACCES}, {"write", ".grocdat3.bak.tmp", ENOSPC},
        {"fsync", ".grocdat3.bak.tmp", EIO},   {"close", ".grocdat3.bak.tmp", EIO},
        {"rename", "grocdat3.bak", EXDEV},     {"sync_directory", ".", EIO},
    };
    for (const auto& c : steps) {
        const std::string step = c.call;
        TempDir dir;
        write_file("grocdat3", old_bytes);
        write_file("grocdat3.bak", old_bytes);
        StringConsole con(kSaveTwiceAndLeave);
        FaultFileSystem fs;
        // The directory's syncs after the backup's rename: the 2nd and the 4th.
        if (step == "sync_directory") {
            fs.fail(c.call, c.error, c.path, 2);
            fs.fail(c.call, c.error, c.path, 4);
        } else {
            fs.fail(c.call, c.error, c.path, 1, 100);
        }
        EXPECT_EQ(run_pantrovo(con, fs), 0) << "step " << step;
        EXPECT_EQ(count_of(con.output, std::string(kSavedData) + kFailed), 2u)
            << "step " << step << "\n"
            << con.output;
        EXPECT_EQ(read_file("grocdat3"), new_bytes) << "step " << step;
        if (step != "sync_directory") {  // renamed, but perhaps not lasting
            EXPECT_EQ(read_file("grocdat3.bak"), old_bytes) << "step " << step;
        }
        EXPECT_EQ(list_dir(dir.path()),
                  (std::vector<std::string>{".pantrovo.lock", "grocdat3", "grocdat3.bak"}))
            << "step " << step;

        StringConsole again("k20250101 20250101\n13\nk");
        EXPECT_EQ(run_pantrovo(again, posix_file_system()), 0) << "step " << step;
        EXPECT_EQ(read_file("grocdat3.bak"), new_bytes) << "step " << step;
        release_pool();
    }
}

// The first save of a run whose sweep removed records appends them to the
// archive first; when that fails, the save fails and nothing is replaced.
TEST(SaveFaults, AFailedAppendToTheArchiveFailsTheSaveAndReplacesNothing) {
    // A far-off date removes every record but the last, which is never
    // examined. Long texts make the archive's rows longer than the report's.
    std::vector<Item> items = many_items(5);
    for (Item& i : items) i.store = i.city = i.comments = i.brand = std::string(29, 'x');
    const std::string old_bytes = file_bytes(items);
    const char kSweepAndSaveTwice[] = "k20991231 20991231\nk9\nk13\nk12\n";
    // Room for the sweep's report, but not for a new archive.
    rlim_t between;
    {
        TempDir dir;
        write_file("grocdat3", old_bytes);
        run_program(dir.path(), "k20991231 20991231\nk13\nk");
        std::size_t report = read_file("20991231.rem").size();
        std::size_t archive = read_file("grocdat3.removed.csv").size();
        ASSERT_LT(report + 100, archive);
        ASSERT_LT(report, 2000u);
        between = report + 50;
    }
    const std::string header =
        "removed_on,name,unit_cost,store,date_purchased,city,days_until_expiration,comments,"
        "quality_rating,brand,price_paid\r\n";
    // Earlier rows, more than the report holds, so that the report has room.
    std::string earlier = header;
    while (earlier.size() < 2000) earlier += "20250301,oats,0.2,S,20240101,E,30,c,3,B,2\r\n";
    struct Case {
        const char* what;
        std::string archive;  // "" for a directory in its place
        rlim_t limit;
    } cases[] = {
        {"no room for a new archive", "-", between},
        {"no room for the rows", earlier, earlier.size() + 100},
        {"no room for the rows after a row cut short", earlier + "20250401,bre",
         earlier.size() + 100},
        {"a directory in its place", "", RLIM_INFINITY},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file("grocdat3", old_bytes);
        write_file("grocdat3.bak", old_bytes);
        if (c.archive.empty()) {
            ASSERT_EQ(mkdir("grocdat3.removed.csv", 0755), 0);
        } else if (c.archive != "-") {
            write_file("grocdat3.removed.csv", c.archive);
        }
        std::vector<std::string> files = list_dir(dir.path());
        RunResult r = run_program(dir.path(), kSweepAndSaveTwice, with_file_limit(c.limit));
        expect_both_saves_failed(r, old_bytes, c.what);
        files.push_back("20991231.rem");
        files.push_back(".pantrovo.lock");
        std::sort(files.begin(), files.end());
        EXPECT_EQ(list_dir(dir.path()), files) << c.what;
        if (!c.archive.empty() && c.archive != "-") {
            // As it was, but for a row cut short, which is gone.
            EXPECT_EQ(read_file("grocdat3.removed.csv"), earlier) << c.what;
        }
    }
}

}  // namespace
