// A save step by step, through a file system that notes each call: what must
// last before grocdat3 is replaced has lasted, the temporary file is never
// reached through a name planted for it, writes cut short by a signal are
// made again, ignored signals stay ignored, and links lead where they point.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "app/menu.h"
#include "console/console.h"
#include "fault_file_system.h"
#include "store/archive.h"
#include "store/datafile.h"
#include "store/list.h"
#include "test_support.h"

namespace {

// Two records the sweep of 20991231 removes, between the two guards.
const std::vector<Item> kRecords = {{"000000", "-", "20250101", "-", 32767},
                                    {"bread"},
                                    {"milk"},
                                    {"zzzzzz", "-", "20250101", "-", 32767}};
const char kSweepAndSave[] = "k20991231 20991231\n13\nk";

// The steps of `fs` from the first call on grocdat3's temporary file on, of
// the calls that make data last or replace a file.
std::vector<std::string> save_steps(const FaultFileSystem& fs) {
    std::vector<std::string> steps =
        fs.log({"open", "fsync", "ftruncate", "rename", "sync_directory"});
    std::size_t from = 0;
    while (from < steps.size() && steps[from] != "open .grocdat3.tmp") from++;
    return {steps.begin() + static_cast<long>(from), steps.end()};
}

int run_on(FileSystem& fs, const std::string& input) {
    StringConsole con(input);
    int status = run_pantrovo(con, fs);
    release_pool();
    return status;
}

TEST(SaveSteps, TheArchiveAndItsFolderLastBeforeGrocdat3IsReplaced) {
    const struct {
        const char* what;
        bool archive_exists;
        std::vector<std::string> steps;
    } cases[] = {
        {"a new archive",
         false,
         {"open .grocdat3.tmp", "fsync .grocdat3.tmp", "open grocdat3.removed.csv",
          "open grocdat3.removed.csv", "ftruncate grocdat3.removed.csv",
          "fsync grocdat3.removed.csv", "sync_directory .", "rename grocdat3", "sync_directory .",
          "open .grocdat3.bak.tmp", "fsync .grocdat3.bak.tmp", "rename grocdat3.bak",
          "sync_directory ."}},
        {"an archive that grows",
         true,
         {"open .grocdat3.tmp", "fsync .grocdat3.tmp", "open grocdat3.removed.csv",
          "ftruncate grocdat3.removed.csv", "fsync grocdat3.removed.csv", "rename grocdat3",
          "sync_directory .", "open .grocdat3.bak.tmp", "fsync .grocdat3.bak.tmp",
          "rename grocdat3.bak", "sync_directory ."}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_file("grocdat3", file_bytes(kRecords));
        if (c.archive_exists) write_file("grocdat3.removed.csv", archive_text({}));
        FaultFileSystem fs;
        ASSERT_EQ(run_on(fs, kSweepAndSave), 0) << c.what;
        EXPECT_EQ(save_steps(fs), c.steps) << c.what;
        EXPECT_EQ(read_file("grocdat3"), file_bytes({kRecords[0], kRecords[3]})) << c.what;
    }
}

TEST(SaveSteps, AnArchiveThatDoesNotLastFailsTheSaveAndReplacesNothing) {
    const struct {
        const char* what;
        const char* call;
        const char* path;
        int nth;
    } cases[] = {
        {"the archive's sync", "fsync", "grocdat3.removed.csv", 1},
        // The first sync of the folder is that of the sweep's report.
        {"the sync of a new archive's folder", "sync_directory", ".", 2},
        {"the archive's write", "write", "grocdat3.removed.csv", 1},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string old_bytes = file_bytes(kRecords);
        write_file("grocdat3", old_bytes);
        write_file("grocdat3.bak", old_bytes);
        FaultFileSystem fs;
        fs.fail(c.call, EIO, c.path, c.nth);
        StringConsole con("k20991231 20991231\n13\nk12\n");
        EXPECT_EQ(run_pantrovo(con, fs), 0) << c.what;
        release_pool();
        EXPECT_NE(con.output.find("cannot open file\n"), std::string::npos) << c.what;
        EXPECT_EQ(read_file("grocdat3"), old_bytes) << c.what;
        EXPECT_EQ(read_file("grocdat3.bak"), old_bytes) << c.what;
        EXPECT_FALSE(file_exists("grocdat3.removed.csv")) << c.what;
    }
}

TEST(SaveSteps, ALinkPlantedAtTheTemporaryNameIsNeverWrittenThrough) {
    TempDir dir;
    write_file("grocdat3", file_bytes(kRecords));
    write_file("victim", "untouched");
    FaultFileSystem fs;
    bool planted = false;
    fs.before = [&](const FaultFileSystem::Step& s) {
        // Just before grocdat3's temporary file is made, a link to the victim
        // takes its name.
        if (planted || s.call != "open" || s.path != ".grocdat3.tmp") return;
        planted = symlink("victim", s.name.c_str()) == 0;
    };
    ASSERT_EQ(run_on(fs, kSweepAndSave), 0);
    ASSERT_TRUE(planted);
    EXPECT_EQ(read_file("victim"), "untouched");
    // The save took another name, and grocdat3 holds the records.
    struct stat st;
    ASSERT_EQ(lstat("grocdat3", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(read_file("grocdat3"), file_bytes({kRecords[0], kRecords[3]}));
}

TEST(SaveSteps, WritesCutShortByASignalAreMadeAgain) {
    TempDir dir;
    write_file("grocdat3", file_bytes(kRecords));
    FaultFileSystem fs;
    fs.fail("write", EINTR, ".grocdat3.tmp", 1, 2);
    fs.fail("write", EINTR, "grocdat3.removed.csv", 1, 2);
    fs.fail("write", EINTR, ".grocdat3.bak.tmp", 1, 2);
    ASSERT_EQ(run_on(fs, kSweepAndSave), 0);
    const std::string saved = file_bytes({kRecords[0], kRecords[3]});
    EXPECT_EQ(read_file("grocdat3"), saved);
    EXPECT_EQ(read_file("grocdat3.bak"), saved);
    EXPECT_EQ(read_file("grocdat3.removed.csv"),
              archive_text({{"20991231", kRecords[1]}, {"20991231", kRecords[2]}}));
}

TEST(SaveSteps, ASignalIgnoredAtStartStaysIgnoredDuringASave) {
    TempDir dir;
    write_file("grocdat3", file_bytes(kRecords));
    struct sigaction ignore = {}, old_hup, old_int;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGHUP, &ignore, &old_hup);
    struct sigaction by_default = ignore;
    by_default.sa_handler = SIG_DFL;
    sigaction(SIGINT, &by_default, &old_int);
    int writes = 0, hup_ignored = 0, int_caught = 0;
    FaultFileSystem fs;
    fs.before = [&](const FaultFileSystem::Step& s) {
        if (s.call != "write") return;
        struct sigaction now;
        writes++;
        sigaction(SIGHUP, nullptr, &now);
        hup_ignored += now.sa_handler == SIG_IGN;
        sigaction(SIGINT, nullptr, &now);
        int_caught += now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN;
    };
    EXPECT_EQ(run_on(fs, kSweepAndSave), 0);
    struct sigaction after;
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_DFL);  // given back once no temporary file is left
    sigaction(SIGHUP, &old_hup, nullptr);
    sigaction(SIGINT, &old_int, nullptr);
    EXPECT_GT(writes, 0);
    EXPECT_EQ(hup_ignored, writes);
    EXPECT_EQ(int_caught, writes);  // so that an interrupt removes the temporary file
}

TEST(SaveSteps, ARelativeLinkIsReadFromTheFolderItStandsIn) {
    TempDir dir;
    ASSERT_EQ(mkdir("records", 0700), 0);
    ASSERT_EQ(mkdir("records/kept", 0700), 0);
    write_file("records/kept/real", file_bytes(kRecords));
    write_file("real", "not the records");
    // grocdat3 -> records/link, and records/link -> kept/real, read from records/.
    ASSERT_EQ(symlink("kept/real", "records/link"), 0);
    ASSERT_EQ(symlink("records/link", "grocdat3"), 0);
    EXPECT_EQ(follow_links(posix_file_system(), "grocdat3"), "records/kept/real");
    FaultFileSystem fs;
    ASSERT_EQ(run_on(fs, kSweepAndSave), 0);
    EXPECT_EQ(read_file("records/kept/real"), file_bytes({kRecords[0], kRecords[3]}));
    EXPECT_EQ(read_file("real"), "not the records");
    char to[64] = {};
    ASSERT_GT(readlink("grocdat3", to, sizeof to - 1), 0);
    EXPECT_STREQ(to, "records/link");
    EXPECT_NE(std::find(fs.log().begin(), fs.log().end(), "sync_directory records/kept"),
              fs.log().end());
}

// A console that notes, at each key wait, the temporary files in the folder.
class WatchingConsole : public StringConsole {
public:
    using StringConsole::StringConsole;
    void wait_key() override {
        for (const std::string& name : list_dir(".")) {
            if (name.find(kTempMarker) != std::string::npos) temporaries_at_waits.push_back(name);
        }
        StringConsole::wait_key();
    }
    std::vector<std::string> temporaries_at_waits;
};

// The pause after "cannot open file" lets the user free room: the partial
// temporary file of the failed save is gone by then, whichever file failed.
TEST(SaveSteps, AFailedSaveRemovesItsTemporaryFileBeforeThePause) {
    for (const char* failing : {".grocdat3.tmp", ".grocdat3.bak.tmp"}) {
        TempDir dir;
        write_file("grocdat3", file_bytes(kRecords));
        FaultFileSystem fs;
        fs.fail("write", ENOSPC, failing, 1, 1000);
        WatchingConsole con("k20991231 20991231\n13\nk12\n");
        EXPECT_EQ(run_pantrovo(con, fs), 0) << failing;
        release_pool();
        EXPECT_NE(con.output.find("cannot open file"), std::string::npos) << failing;
        EXPECT_EQ(con.temporaries_at_waits, std::vector<std::string>{}) << failing;
    }
}

// Memory that runs out right after a temporary file is made: the file is
// removed all the same.
TEST(SaveSteps, MemoryRunningOutRightAfterATemporaryFileIsMadeLeavesNoFile) {
    // Throws once the temporary file of a name holding `part` exists.
    class RunsOutAfterCreating : public FaultFileSystem {
    public:
        explicit RunsOutAfterCreating(std::string part) : part_(std::move(part)) {}
        int open(const char* path, int flags, mode_t mode) override {
            int fd = FaultFileSystem::open(path, flags, mode);
            if (fd >= 0 && std::string(path).find(part_) != std::string::npos) {
                FaultFileSystem::close(fd);
                throw std::bad_alloc();
            }
            return fd;
        }

    private:
        std::string part_;
    };
    for (const char* part : {".20991231.rem.pantrovo-tmp-", ".grocdat3.pantrovo-tmp-",
                             ".grocdat3.bak.pantrovo-tmp-"}) {
        TempDir dir;
        write_file("grocdat3", file_bytes(kRecords));
        RunsOutAfterCreating fs(part);
        StringConsole con(kSweepAndSave);
        EXPECT_THROW(run_pantrovo(con, fs), std::bad_alloc) << part;
        release_pool();
        for (const std::string& name : list_dir(".")) {
            EXPECT_EQ(name.find(kTempMarker), std::string::npos) << part << ": " << name;
        }
    }
}

// "cannot open file" says neither which file nor why: standard error does.
TEST(SaveSteps, AFailureNamesItsFileAndTheReasonOnStandardError) {
    const struct {
        const char* what;
        const char* call;
        const char* path;
        int error;
        const char* input;
        const char* said;
    } rows[] = {
        {"the load", "open", "grocdat3", EACCES, "k",
         "pantrovo: cannot open grocdat3: Permission denied\n"},
        {"the data file's save", "write", ".grocdat3.tmp", ENOSPC, "k20991231 20991231\n13\nk12\n",
         "pantrovo: cannot write grocdat3: No space left on device\n"},
        {"the archive's append", "fsync", "grocdat3.removed.csv", EIO,
         "k20991231 20991231\n13\nk12\n",
         "pantrovo: cannot write grocdat3.removed.csv: Input/output error\n"},
        {"the backup's save", "rename", "grocdat3.bak", EXDEV, "k20991231 20991231\n13\nk12\n",
         "pantrovo: cannot write grocdat3.bak: Invalid cross-device link\n"},
    };
    for (const auto& row : rows) {
        TempDir dir;
        write_file("grocdat3", file_bytes(kRecords));
        FaultFileSystem fs;
        fs.fail(row.call, row.error, row.path, 1, 100);
        StringConsole con(row.input);
        run_pantrovo(con, fs);
        release_pool();
        EXPECT_NE(con.output.find("cannot open file\n"), std::string::npos) << row.what;
        EXPECT_EQ(con.errors, row.said) << row.what;
    }
}

}  // namespace
