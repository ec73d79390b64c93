// The records' lock at start-up: a second Pantrovo on the same records is
// refused wherever it is started, a lock that cannot be taken ends the run
// before the records are touched, and the lock file is never reached through
// a name planted for it.
#include "store/folder_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "app/menu.h"
#include "console/console.h"
#include "fault_file_system.h"
#include "store/list.h"
#include "test_support.h"

namespace {

const char kSaveAndLeave[] = "k20250101 20250101\n13\nk";

mode_t mode_of(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Runs the program in this process on `fs`; its status, and what it wrote to
// standard error in `err`.
int run_in_process(FileSystem& fs, std::string& err, const std::string& input = kSaveAndLeave) {
    StringConsole con(input);
    testing::internal::CaptureStderr();
    int status = run_pantrovo(con, fs);
    err = testing::internal::GetCapturedStderr();
    release_pool();
    return status;
}

// True when `fs` opened, renamed or removed `path`: finding where its links
// lead (lstat, readlink) is all a run may do before it holds the lock.
bool touched(const FaultFileSystem& fs, const std::string& path) {
    for (const std::string& step : fs.log({"open", "rename", "unlink"})) {
        if (step.substr(step.find(' ') + 1) == path) return true;
    }
    return false;
}

TEST(FolderLock, ASecondPantrovoOnTheSameRecordsIsRefused) {
    const std::string records = file_bytes({{"milk"}, {"zzzzzz"}});
    const struct {
        const char* what;
        const char* run_in;   // where the program starts
        const char* records;  // the folder that holds the records
        mode_t run_mode;      // of the folder it starts in
    } rows[] = {
        {"the same folder", ".", ".", 0700},
        {"a folder without the read bit", ".", ".", 0311},
        {"a folder whose grocdat3 links to the records", "linkdir", "data", 0700},
    };
    for (const auto& row : rows) {
        TempDir dir;
        mkdir("linkdir", 0700);
        mkdir("data", 0700);
        write_file("data/grocdat3", records);
        ASSERT_EQ(symlink("../data/grocdat3", "linkdir/grocdat3"), 0);
        write_file("grocdat3", records);
        const std::string data_file = std::string(row.run_in) + "/grocdat3";
        const std::string folder = dir.file(row.run_in);
        {
            FolderLock held;  // as a running Pantrovo on those records holds it
            ASSERT_TRUE(held.take(posix_file_system(), row.records).taken()) << row.what;
            chmod(folder.c_str(), row.run_mode);
            RunResult r = run_program(folder, kSaveAndLeave);
            chmod(folder.c_str(), 0700);
            EXPECT_EQ(r.status, 1) << row.what;
            EXPECT_EQ(r.err, std::string(kInUseMessage) + "\n") << row.what;
            EXPECT_EQ(r.out, "") << row.what;
            EXPECT_EQ(read_file(data_file), records) << row.what;
            EXPECT_FALSE(file_exists(data_file + ".bak")) << row.what;
        }
        RunResult r = run_program(folder, kSaveAndLeave);
        EXPECT_EQ(r.status, 0) << row.what << "\n" << r.err;
        EXPECT_TRUE(file_exists(data_file + ".bak")) << row.what;
    }
}

TEST(FolderLock, ALockThatCannotBeTakenEndsTheRunBeforeTheRecordsAreRead) {
    const struct {
        const char* what;
        bool lock_file_exists;
        std::function<void(FaultFileSystem&)> fail;
        const char* reason;
    } rows[] = {
        {"no locks on this file system", false,
         [](FaultFileSystem& fs) { fs.fail("flock", ENOLCK, kLockFile); }, "No locks available"},
        {"the lock file cannot be opened", false,
         [](FaultFileSystem& fs) { fs.fail("open", EIO, kLockFile); }, "Input/output error"},
        // It may be another user's, held: the folder's own lock would not
        // keep that one out.
        {"the lock file is there but not ours", true,
         [](FaultFileSystem& fs) { fs.fail("open", EACCES, kLockFile); }, "Permission denied"},
        {"neither the lock file nor the folder can be opened", false,
         [](FaultFileSystem& fs) { fs.fail("open", EACCES, "", 1, 2); }, "Permission denied"},
        {"the folder cannot be locked", false,
         [](FaultFileSystem& fs) {
             fs.fail("open", EROFS, kLockFile);
             fs.fail("flock", ENOLCK);
         },
         "No locks available"},
    };
    for (const auto& row : rows) {
        TempDir dir;
        const std::string records = file_bytes({{"milk"}, {"zzzzzz"}});
        write_file("grocdat3", records);
        if (row.lock_file_exists) write_file(kLockFile, "");
        FaultFileSystem fs;
        row.fail(fs);
        std::string err;
        EXPECT_EQ(run_in_process(fs, err), 1) << row.what;
        EXPECT_EQ(err, std::string("cannot lock the records: ") + row.reason + " - leaving\n")
            << row.what;
        EXPECT_FALSE(touched(fs, "grocdat3")) << row.what;
        EXPECT_EQ(read_file("grocdat3"), records) << row.what;
        EXPECT_FALSE(file_exists("grocdat3.bak")) << row.what;
    }
}

TEST(FolderLock, AFolderWhereNoLockFileCanBeMadeIsLockedItself) {
    const struct {
        const char* what;
        int error;  // of every open of the lock file
        bool lock_file_exists;
    } rows[] = {
        {"a folder we may not write", EACCES, false},
        {"a read-only file system", EROFS, false},
        {"a read-only file system with a lock file", EROFS, true},
    };
    for (const auto& row : rows) {
        TempDir dir;
        write_file("grocdat3", file_bytes({{"milk"}, {"zzzzzz"}}));
        if (row.lock_file_exists) write_file(kLockFile, "");
        FaultFileSystem first, second;
        first.fail("open", row.error, kLockFile, 1, 100);
        second.fail("open", row.error, kLockFile, 1, 100);
        std::string err;
        {
            FolderLock held;
            ASSERT_TRUE(held.take(first, ".").taken()) << row.what;
            EXPECT_EQ(first.log({"flock"}), std::vector<std::string>{"flock ."}) << row.what;
            EXPECT_EQ(run_in_process(second, err), 1) << row.what;
            EXPECT_EQ(err, std::string(kInUseMessage) + "\n") << row.what;
        }
        EXPECT_EQ(run_in_process(second, err), 0) << row.what << ": " << err;
        EXPECT_TRUE(file_exists("grocdat3.bak")) << row.what;
        EXPECT_EQ(file_exists(kLockFile), row.lock_file_exists) << row.what;
    }
}

TEST(FolderLock, SomethingPlantedAtTheLockFileIsRefusedAndLeftAlone) {
    const struct {
        const char* what;
        std::function<int()> plant;
        const char* reason;
    } rows[] = {
        {"a link to a file", [] { return symlink("victim", kLockFile); },
         "Too many levels of symbolic links"},
        {"a dangling link", [] { return symlink("made", kLockFile); },
         "Too many levels of symbolic links"},
        {"a directory", [] { return mkdir(kLockFile, 0700); }, "Is a directory"},
        {"a FIFO", [] { return mkfifo(kLockFile, 0600); }, "Invalid argument"},
    };
    for (const auto& row : rows) {
        TempDir dir;
        const std::string records = file_bytes({{"milk"}, {"zzzzzz"}});
        write_file("grocdat3", records);
        write_file("victim", "private\n");
        chmod("victim", 0644);
        ASSERT_EQ(row.plant(), 0) << row.what;
        RunResult r = run_program(dir.path(), kSaveAndLeave, {5});
        EXPECT_EQ(r.status, 1) << row.what;
        EXPECT_EQ(r.err, std::string("cannot lock the records: ") + row.reason + " - leaving\n")
            << row.what;
        EXPECT_EQ(r.out, "") << row.what;
        EXPECT_EQ(read_file("victim"), "private\n") << row.what;
        EXPECT_EQ(mode_of("victim"), 0644u) << row.what;
        EXPECT_FALSE(file_exists("made")) << row.what;
        EXPECT_EQ(read_file("grocdat3"), records) << row.what;
        EXPECT_FALSE(file_exists("grocdat3.bak")) << row.what;
    }
}

TEST(FolderLock, TheLockFileIsPrivateAndStaysForTheNextRun) {
    TempDir dir;
    mode_t old_mask = umask(0);  // the file is made 0600, not 0666 less the umask
    RunResult r = run_program(dir.path(), "13\nk");
    umask(old_mask);
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st;
    ASSERT_EQ(lstat(kLockFile, &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    // The next start-up's clean-up of leftovers leaves it, and takes it again.
    r = run_program(dir.path(), kSaveAndLeave);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(mode_of(kLockFile), 0600u);
}

}  // namespace
