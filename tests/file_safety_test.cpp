// What surrounds the records, through the built program: the modes and links
// of the files it replaces, data files that are not regular files, leftovers
// of killed runs, signals during a save, reports on a full disk or at a
// linked name, loads that run out of memory and endless input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fault_file_system.h"
#include "reports/report.h"
#include "store/datafile.h"
#include "store/list.h"
#include "store/record.h"
#include "test_support.h"

namespace {

// After the loading key and today's date (the sweep's key takes the line end).
const char kDate[] = "k20250101 20250101\n";

// stat follows links, so a link gives the mode of its target. The mask keeps the permission,
// set-id and sticky bits and drops the file type.
mode_t mode_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// lstat looks at the name itself, so a dangling link counts as a link too.
bool is_link(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Sets the umask for as long as it lives.
class Umask {
public:
    // umask sets the new mask and returns the old one in a single call. The mask belongs to the
    // whole process and is inherited by the programs it starts, so it must be put back before the
    // next row.
    explicit Umask(mode_t mask) : old_(umask(mask)) {}
    ~Umask() { umask(old_); }

private:
    mode_t old_;
};

TEST(FileSafety, ASaveKeepsTheModeOfEachFileAndGivesNewOnesTheirs) {
    // Where records exist their mode decides both results, whatever the backup had before. Where
    // none exist the umask does: 0666 less 002 gives 0664, and 0666 less 077 gives 0600.
    const struct {
        const char* what;
        mode_t data, backup;  // 0: the file is missing
        mode_t mask;
        mode_t data_after, backup_after;
    } rows[] = {
        {"private records stay private", 0600, 0, 022, 0600, 0600},
        {"read-only records stay read-only", 0444, 0444, 022, 0444, 0444},
        {"a more open backup takes the records' mode", 0600, 0644, 022, 0600, 0600},
        {"a backup takes the records' mode at every save", 0640, 0600, 022, 0640, 0640},
        {"new files under umask 002", 0, 0, 002, 0664, 0664},
        {"new files under umask 077", 0, 0, 077, 0600, 0600},
    };
    const std::string records = file_bytes({{"milk"}});
    for (const auto& row : rows) {
        TempDir dir;
        if (row.data != 0) {
            write_file("grocdat3", records);
            // The mode is set after the contents because chmod is not cut by the umask, and
            // because an ordinary user could not open a 0444 file for writing again.
            chmod("grocdat3", row.data);
        }
        if (row.backup != 0) {
            write_file("grocdat3.bak", records);
            chmod("grocdat3.bak", row.backup);
        }
        Umask mask(row.mask);
        // Without a data file the program asks for neither the loading key nor the date, so the
        // input starts at the menu, where choice 13 saves.
        RunResult r = run_program(dir.path(), std::string(row.data != 0 ? kDate : "") + "13\nk");
        EXPECT_EQ(r.status, 0) << row.what << "\n" << r.out;
        EXPECT_NE(r.out.find("saved grocdat3.bak"), std::string::npos) << row.what;
        EXPECT_EQ(mode_of("grocdat3"), row.data_after) << row.what;
        EXPECT_EQ(mode_of("grocdat3.bak"), row.backup_after) << row.what;
        // Comparing the whole listing also catches a temporary file that was left behind.
        EXPECT_EQ(list_dir(dir.path()),
                  (std::vector<std::string>{".pantrovo.lock", "grocdat3", "grocdat3.bak"}))
            << row.what;
    }
}

TEST(FileSafety, TheTemporaryFileIsPrivateWhileItIsWritten) {
    TempDir dir;
    write_file("grocdat3", "");
    chmod("grocdat3", 0644);
    // Starting from 0 makes the test fail if no write is ever seen.
    mode_t seen = 0;
    FaultFileSystem fs;
    // The hook asks the system's own fstat, not `fs`, so it adds no step and does not call itself
    // again. It sees 0600 although the finished file is to be 0644: the wider mode may be given
    // only after the contents are written.
    fs.before = [&](const FaultFileSystem::Step& s) {
        struct stat st;
        if (s.call == "write" && fstat(s.fd, &st) == 0) seen = st.st_mode & 07777;
    };
    groceryItem item = make_item({"milk"});
    ASSERT_TRUE(write_data_file(fs, "grocdat3", &item));
    EXPECT_EQ(seen, 0600u);
    EXPECT_EQ(mode_of("grocdat3"), 0644u);
}

TEST(FileSafety, LinkedDataFilesAreWrittenThroughTheirLinks) {
    // The sweep removes the first record, so the save differs from the start.
    const std::string before = file_bytes({{"bread", "S1", "20240101", "East", 1}, {"milk"}});
    const std::string after = file_bytes({{"milk"}});
    // In the second row the way leads from "grocdat3" over "hop" to "sync/records", so following
    // one link is not enough. In the last row the targets do not exist and the save has to create
    // them in "sync".
    const struct {
        const char* what;
        const char* data_link;    // what "grocdat3" points to
        const char* backup_link;  // what "grocdat3.bak" points to
        bool targets_exist;
        const char* data_file;  // where the records end up
        const char* backup_file;
    } rows[] = {
        {"links into another folder", "sync/records", "sync/records.bak", true, "sync/records",
         "sync/records.bak"},
        {"a link to a link", "hop", "sync/records.bak", true, "sync/records", "sync/records.bak"},
        {"dangling links", "sync/new", "sync/new.bak", false, "sync/new", "sync/new.bak"},
    };
    for (const auto& row : rows) {
        TempDir dir;
        ASSERT_EQ(mkdir("sync", 0700), 0);
        if (row.targets_exist) {
            write_file("sync/records", before);
            // The backup starts with the same old records, so finding the swept list in it later
            // proves that it was written by this save.
            write_file("sync/records.bak", before);
            chmod("sync/records", 0600);
        }
        ASSERT_EQ(symlink("sync/records", "hop"), 0);
        ASSERT_EQ(symlink(row.data_link, "grocdat3"), 0);
        ASSERT_EQ(symlink(row.backup_link, "grocdat3.bak"), 0);
        // A dangling link counts as no data file: no key or date is asked for, the list is empty,
        // and saving it gives two empty files.
        std::string input = row.targets_exist ? std::string(kDate) + "13\nk" : "13\nk";
        RunResult r = run_program(dir.path(), input);
        EXPECT_EQ(r.status, 0) << row.what << "\n" << r.out;
        // Renaming a temporary file onto the link's own name would turn the link into a regular
        // file and leave the target with its old contents.
        EXPECT_TRUE(is_link("grocdat3")) << row.what;
        EXPECT_TRUE(is_link("grocdat3.bak")) << row.what;
        std::string expected = row.targets_exist ? after : "";
        EXPECT_EQ(read_file(row.data_file), expected) << row.what;
        EXPECT_EQ(read_file(row.backup_file), expected) << row.what;
        if (row.targets_exist) {
            EXPECT_EQ(mode_of(row.data_file), 0600u) << row.what;
        }
        // The lock is taken in the folder of the records, not beside the links.
        std::vector<std::string> in_sync = {".pantrovo.lock", "records", "records.bak"};
        if (!row.targets_exist) in_sync = {".pantrovo.lock", "new", "new.bak"};
        EXPECT_EQ(list_dir(dir.file("sync")), in_sync) << row.what;
    }
}

// A link "grocdat3" to a character device made in the folder "dev" (a FIFO
// where no device can be made), so that the lock file goes there.
int make_link_to_device() {
    if (mkdir("dev", 0700) != 0) return -1;
    // Making a device node needs privileges that an ordinary user lacks. The FIFO used instead is
    // refused with the same message, so the row holds either way.
    if (mknod("dev/null", S_IFCHR | 0666, makedev(1, 3)) != 0 && mkfifo("dev/null", 0600) != 0) {
        return -1;
    }
    return symlink("dev/null", "grocdat3");
}

TEST(FileSafety, ADataFileThatIsNotARegularFileIsRefusedAtOnce) {
    const struct {
        const char* what;
        // The functions use relative names, so they are called only after the row's TempDir
        // exists. Each returns 0 on success, which the ASSERT relies on.
        int (*make)();
        std::vector<std::string> files;
        const char* why;  // said on standard error
    } rows[] = {
        {"a FIFO",
         [] { return mkfifo("grocdat3", 0600); },
         {".pantrovo.lock", "grocdat3"},
         "it is not a regular file"},
        {"a directory",
         [] { return mkdir("grocdat3", 0700); },
         {".pantrovo.lock", "grocdat3"},
         "it is a directory"},
        {"a link to a device",
         make_link_to_device,
         {"dev", "grocdat3"},
         "it is not a regular file"},
    };
    for (const auto& row : rows) {
        TempDir dir;
        ASSERT_EQ(row.make(), 0) << row.what;
        // Opening a FIFO for reading normally waits until a writer comes. The limit of five
        // seconds turns such a wait into a failed row instead of a hanging test.
        RunResult r = run_program(dir.path(), std::string(kDate) + "13\nk", {5});
        EXPECT_EQ(r.status, 1) << row.what;
        EXPECT_NE(r.out.find("cannot open file\n"), std::string::npos) << row.what;
        EXPECT_EQ(r.out.find("loaded file"), std::string::npos) << row.what;
        // The refusal has to come before the first question, so neither the loading message nor
        // the date may appear.
        EXPECT_EQ(r.out.find("Todays date"), std::string::npos) << row.what;
        EXPECT_EQ(list_dir(dir.path()), row.files) << row.what;
        EXPECT_EQ(r.err, std::string("pantrovo: cannot open grocdat3: ") + row.why + "\n")
            << row.what;
    }
}

TEST(FileSafety, StartUpRemovesWhatAKilledRunLeftAndNothingElse) {
    TempDir dir;
    // A leftover is a dot, a name the program writes, the marker and a unique part. "..dat"
    // follows that form: it belongs to the report ".dat", which is what the name becomes when no
    // date was entered. The one in "sync" is named after the link's target, because that is where
    // the data file's temporaries are made.
    const std::vector<std::string> leftovers = {
        ".grocdat3.pantrovo-tmp-4242-0",          ".grocdat3.bak.pantrovo-tmp-1-7",
        ".grocdat3.removed.csv.pantrovo-tmp-3-0", ".20250101.rem.pantrovo-tmp-9-0",
        ".20250101.dat.pantrovo-tmp-9-1",         ".20250101.itm.pantrovo-tmp-9-2",
        ".20250101.shp.pantrovo-tmp-1-1",         "..dat.pantrovo-tmp-1-1",
        "sync/.records.pantrovo-tmp-5-0",
    };
    // Each of these misses one condition: the unique part, the marker, the leading dot, or a name
    // the program itself writes. "sync/.other" shows that being in the records' folder is not
    // enough.
    const std::vector<std::string> others = {
        ".grocdat3.pantrovo-tmp-",  // no unique part
        ".pantrovo.lock",
        "sync/.pantrovo.lock",  // the lock file this run takes
        ".grocdat3.tmp12_0",       ".notes.txt.pantrovo-tmp-1-0",
        "grocdat3.pantrovo-tmp-1", "sync/.other.pantrovo-tmp-1-0",
    };
    ASSERT_EQ(mkdir("sync", 0700), 0);
    write_file("sync/records", "");
    ASSERT_EQ(symlink("sync/records", "grocdat3"), 0);
    for (const std::string& name : leftovers) write_file(name, "records");
    for (const std::string& name : others) write_file(name, "kept");
    // This name fits the pattern in full, with "dir" as the unique part, so only its being a
    // directory keeps it.
    ASSERT_EQ(mkdir(".grocdat3.pantrovo-tmp-dir", 0700), 0);

    // Choice 12 leaves without saving, so the removals can come only from the start-up.
    RunResult r = run_program(dir.path(), std::string(kDate) + "12\n");
    EXPECT_EQ(r.status, 0) << r.out;
    for (const std::string& name : leftovers) EXPECT_FALSE(file_exists(name)) << name;
    for (const std::string& name : others) EXPECT_TRUE(file_exists(name)) << name;
    EXPECT_TRUE(file_exists(".grocdat3.pantrovo-tmp-dir"));
}

// Ends a child process by `sig` in the middle of writing `what`; the old file
// must stay whole and no temporary file be left.
TEST(FileSafety, ASignalThatEndsASaveOrAReportRemovesItsTemporaryFile) {
    const struct {
        const char* what;
        int sig;
        bool report;
    } rows[] = {
        {"a save ended by SIGTERM", SIGTERM, false},  {"a save ended by SIGINT", SIGINT, false},
        {"a save ended by SIGHUP", SIGHUP, false},    {"a save ended by SIGQUIT", SIGQUIT, false},
        {"a report ended by SIGINT", SIGINT, true},   {"a save ended by SIGPIPE", SIGPIPE, false},
        {"a report ended by SIGPIPE", SIGPIPE, true},
    };
    for (const auto& row : rows) {
        TempDir dir;
        // The two kinds of row go through different writers, ReportFile and write_data_file, and
        // both must clean up after a signal.
        const char* name = row.report ? "20250101.dat" : "grocdat3";
        write_file(name, "old");
        // Text still buffered at the fork is copied into the child and would come out twice if
        // both processes flushed it.
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            // SIGQUIT dumps core by default, and a core file in this folder would upset the
            // listing checked below.
            struct rlimit no_core = {0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            static int sig;
            sig = row.sig;
            FaultFileSystem fs;
            if (row.report) {
                ReportFile report(fs, name);
                report.print("half a report");
                raise(sig);
                // Reached only if the signal did not end the child; the parent then sees a normal
                // exit and the row fails. _exit also keeps the child from running the test
                // program's own exit handlers.
                _exit(0);
            }
            // The signal comes just before the bytes are written, when the temporary file is
            // already open and the old file not yet replaced.
            fs.before = [](const FaultFileSystem::Step& s) {
                if (s.call == "write") raise(sig);
            };
            groceryItem item = make_item({"milk"});
            write_data_file(fs, name, &item);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // The process must die by the very signal it got. Cleaning up and then leaving with an
        // ordinary exit status would hide the cause from whoever started it.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.sig) << row.what;
        EXPECT_EQ(read_file(name), "old") << row.what;
        // No lock file is expected here, since the child calls the writers directly and not
        // through the program's start-up.
        EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{name}) << row.what;
    }
}

// `pantrovo | head`: the reader leaves in the middle of the full listing, and
// the program ends by SIGPIPE, its report's temporary file removed.
TEST(FileSafety, AListingWhoseReaderLeavesEndsByTheSignalAndLeavesNoTemporary) {
    TempDir dir;
    std::vector<Item> many;
    // The names alone come to 22890 characters (10 of 5, 90 of 6, 900 of 7 and 2000 of 8), more
    // than the 20000 bytes the reader takes, so it leaves before the listing is complete.
    for (int k = 0; k < 3000; k++) many.push_back({"item" + std::to_string(k)});
    many.push_back({"zzzzzz", "S", "20250101", "East", 32767});
    write_file("grocdat3", file_bytes(many));
    write_file("20250101.dat", "old");
    RunOptions leaves_early;
    leaves_early.read_at_most = 20000;
    // The many keys answer the pauses of a long listing, so that the run does not end early for
    // want of input.
    RunResult r =
        run_program(dir.path(), std::string(kDate) + "4\n" + std::string(4000, 'k'), leaves_early);
    // The launcher reports a death by signal as 128 plus its number, as a shell does; for SIGPIPE,
    // 13 on Linux, that is 141.
    EXPECT_EQ(r.status, 128 + SIGPIPE);
    EXPECT_EQ(read_file("20250101.dat"), "old");
    EXPECT_EQ(list_dir(dir.path()),
              (std::vector<std::string>{".pantrovo.lock", "20250101.dat", "grocdat3"}));
}

// A backup reached through a link to something that is not a file, or that
// is not a file itself, is never replaced: that save fails and says so.
TEST(FileSafety, ABackupThatIsNoRegularFileIsNeverReplaced) {
    const struct {
        const char* what;
        int (*make)();
        bool needs_root;
    } rows[] = {
        {"a link to a FIFO",
         [] { return mkfifo("fifo", 0600) != 0 ? -1 : symlink("fifo", "grocdat3.bak"); }, false},
        {"a FIFO", [] { return mkfifo("grocdat3.bak", 0600); }, false},
        {"a link to a device node",
         [] {
             return mknod("null", S_IFCHR | 0600, makedev(1, 3)) != 0
                        ? -1
                        : symlink("null", "grocdat3.bak");
         },
         true},
    };
    for (const auto& row : rows) {
        if (row.needs_root && geteuid() != 0) continue;  // only root makes device nodes
        TempDir dir;
        write_file("grocdat3", file_bytes({{"milk"}}));
        ASSERT_EQ(row.make(), 0) << row.what;
        std::vector<std::string> before = list_dir(dir.path());
        // The run may add the lock file and nothing else. It goes to the front because a dot sorts
        // before the letters of the other names.
        before.insert(before.begin(), ".pantrovo.lock");
        struct stat was;
        // lstat takes the inode of the name itself, so for a link it is the link that must
        // survive, not just its target.
        ASSERT_EQ(lstat("grocdat3.bak", &was), 0);
        // A failed save does not end the run: the menu comes back, choice 12 leaves, and the
        // status is 0. The time limit again guards against an open that waits on the FIFO.
        RunResult r = run_program(dir.path(), std::string(kDate) + "13\nk12\n", {5});
        EXPECT_EQ(r.status, 0) << row.what;
        EXPECT_NE(r.out.find("saved grocdat3...cannot open file\n"), std::string::npos) << row.what;
        struct stat now;
        ASSERT_EQ(lstat("grocdat3.bak", &now), 0) << row.what;
        // A file renamed over the backup would bring its own inode, so an equal number shows that
        // the old entry is still there.
        EXPECT_EQ(now.st_ino, was.st_ino) << row.what;
        EXPECT_EQ(list_dir(dir.path()), before) << row.what;
    }
}

// Reports are as open as the records they come from, and no more: they take
// the data file's mode, an old report of the same name too.
TEST(FileSafety, AReportTakesTheModeOfTheRecords) {
    // The second and third rows start from an earlier report that is more open and less open than
    // the records, so the mode has to move in both directions. With no records, 0666 less 022
    // gives 0644.
    const struct {
        const char* what;
        mode_t data;    // 0: no data file
        mode_t report;  // 0: no earlier report
        mode_t after;
    } rows[] = {
        {"private records", 0600, 0, 0600},
        {"a more open earlier report", 0600, 0644, 0600},
        {"records open to the group", 0640, 0600, 0640},
        {"no records: 0666 less the umask", 0, 0, 0644},
    };
    for (const auto& row : rows) {
        TempDir dir;
        Umask mask(022);
        // Reports are named by the date entered. Without records no date is asked for, which
        // leaves the bare ".dat".
        const char* report = row.data != 0 ? "20250101.dat" : ".dat";
        if (row.data != 0) {
            write_file("grocdat3", file_bytes({{"milk"}, {"zzzzzz"}}));
            chmod("grocdat3", row.data);
        }
        if (row.report != 0) {
            write_file(report, "old");
            chmod(report, row.report);
        }
        std::string input = std::string(row.data != 0 ? kDate : "") + "4\nk12\n";
        RunResult r = run_program(dir.path(), input);
        EXPECT_EQ(r.status, 0) << row.what << r.out;
        EXPECT_EQ(mode_of(report), row.after) << row.what;
    }
}

// The four reports, each run after a start-up with records.
struct ReportRow {
    const char* name;
    std::vector<Item> data;
    std::string input;    // ends with choice 12
    const char* created;  // the text saying the file was made
};

// Two tests share these rows and use `created` in opposite ways: it must be missing when the
// report fails and present when it succeeds.
std::vector<ReportRow> report_rows() {
    const Item milk = {"milk", "S1", "20250101", "East"};
    const Item bread = {"bread", "S1", "20240101", "East", 1};  // expired
    return {
        {"20250101.rem",
         {bread, milk, {"zzzzzz"}},
         std::string(kDate) + "12\n",
         "has been created"},
        {"20250101.dat", {milk, {"zzzzzz"}}, std::string(kDate) + "4\nk12\n", "created."},
        {"20250101.itm",
         {milk, {"zzzzzz"}},
         std::string(kDate) + "8\nEast 2.9\n12\n",
         "has been created"},
        {"20250101.shp",
         {milk, {"zzzzzz"}},
         std::string(kDate) + "1\nEast milk quit\n1\n12\n",
         "saved to"},
    };
}

TEST(FileSafety, AReportOnAFullDiskSaysSoAndKeepsTheOldReport) {
    for (const ReportRow& row : report_rows()) {
        TempDir dir;
        write_file("grocdat3", file_bytes(row.data));
        write_file(row.name, "old report\n");
        // The limit on file size makes the report's writes fail as a full disk would.
        RunResult r = run_program(dir.path(), row.input, with_file_limit(16));
        // A report that cannot be written is no reason to end the run; the program goes on to
        // choice 12 and leaves normally.
        EXPECT_EQ(r.status, 0) << row.name << "\n" << r.out;
        EXPECT_NE(r.out.find("cannot open file\n"), std::string::npos) << row.name << "\n" << r.out;
        EXPECT_EQ(r.out.find(row.created), std::string::npos) << row.name;
        // The old text can survive only if the new report is written elsewhere first and takes the
        // name once it is complete.
        EXPECT_EQ(read_file(row.name), "old report\n") << row.name;
        EXPECT_EQ(list_dir(dir.path()),
                  (std::vector<std::string>{".pantrovo.lock", row.name, "grocdat3"}))
            << row.name;
    }
}

TEST(FileSafety, AReportNameLinkedToTheDataFileLeavesTheRecordsWhole) {
    for (const ReportRow& row : report_rows()) {
        TempDir dir;
        const std::string records = file_bytes(row.data);
        write_file("grocdat3", records);
        // Opening the report by its name and truncating it would follow this link and destroy the
        // records.
        ASSERT_EQ(symlink("grocdat3", row.name), 0);
        RunResult r = run_program(dir.path(), row.input);
        EXPECT_EQ(r.status, 0) << row.name << "\n" << r.out;
        EXPECT_NE(r.out.find(row.created), std::string::npos) << row.name << "\n" << r.out;
        // This holds for the sweep's row too: bread is dropped from the list in memory, but the
        // input never saves.
        EXPECT_EQ(read_file("grocdat3"), records) << row.name;
        // Unlike a linked data file, a linked report is not written through: the new report takes
        // the place of the link itself.
        EXPECT_FALSE(is_link(row.name)) << row.name;
        EXPECT_NE(read_file(row.name), "") << row.name;
    }
}

TEST(FileSafety, ALoadThatRunsOutOfMemoryEndsBeforeTheDate) {
    const struct {
        const char* what;
        // The shift is made in off_t because 2^31 is 2147483648, one more than a 32-bit int can
        // hold.
        off_t records;
        const char* limit;  // a shell command run before the program
    } rows[] = {
        {"a sparse tail of 2^31 records", off_t{1} << 31, ""},
        {"a million records in 120 MB", 1000000, "ulimit -v 120000 && "},
    };
    for (const auto& row : rows) {
        // Only a row with a ulimit command depends on such limits working here; the row with an
        // empty command runs everywhere.
        if (*row.limit != '\0' && !address_space_limits_work()) continue;
        TempDir dir;
        int fd = open("grocdat3", O_WRONLY | O_CREAT, 0644);
        // Growing the file with ftruncate leaves a hole that reads as zeros, so even the huge one
        // takes next to no disk space. A failed open shows here as well, as ftruncate refuses the
        // descriptor -1.
        ASSERT_EQ(ftruncate(fd, row.records * static_cast<off_t>(kRecordSize)), 0);
        close(fd);
        // exec puts the program in the shell's place, so the memory limit applies to it and the
        // status is its own.
        RunResult r = run_command({"/bin/sh", "-c", std::string(row.limit) + "exec " PANTROVO_BIN},
                                  dir.path(), std::string(kDate) + "13\nk");
        EXPECT_EQ(r.status, 1) << row.what << "\n" << r.err;
        const std::string said = "out of memory";
        // The size is checked first because the subtraction below is unsigned: with shorter output
        // it would wrap round and substr would throw.
        ASSERT_GE(r.out.size(), said.size()) << row.what;
        EXPECT_EQ(r.out.substr(r.out.size() - said.size()), said) << row.what;
        EXPECT_EQ(r.out.find("Todays date"), std::string::npos) << row.what;
        EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{".pantrovo.lock", "grocdat3"}))
            << row.what;
        struct stat st;
        ASSERT_EQ(stat("grocdat3", &st), 0);
        // An unchanged size shows that the failed load neither cut nor replaced the data file.
        EXPECT_EQ(st.st_size, row.records * static_cast<off_t>(kRecordSize)) << row.what;
    }
}

TEST(FileSafety, EndlessInputRunsInBoundedMemoryWithoutAborting) {
    if (!address_space_limits_work()) GTEST_SKIP() << "no small address space here";
    // Without data the endless input meets the menu first; with data it meets the loading key and
    // the date, which are read before it.
    for (bool with_data : {false, true}) {
        TempDir dir;
        if (with_data) write_file("grocdat3", file_bytes({{"milk"}}));
        // Killed by the launcher after two seconds: still running, not aborted.
        RunResult r =
            run_command({"/bin/sh", "-c", "ulimit -v 100000 && exec " PANTROVO_BIN " </dev/zero"},
                        dir.path(), "", {2});
        // SIGKILL is 9, so the expected status is 137. Any other value means that the program
        // ended by itself before the two seconds were up.
        EXPECT_EQ(r.status, 128 + SIGKILL) << "with data " << with_data << "\n" << r.err;
        EXPECT_EQ(r.err, "") << "with data " << with_data;
    }
}

}  // namespace
