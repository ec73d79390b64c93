// pantrovo-data and the program on the same records: every command that
// writes takes the program's lock, through links too, and refuses when it
// cannot be taken.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "data/test_support.h"
#include "store/folder_lock.h"
#include "tests/fault_file_system.h"
#include "tests/test_support.h"

namespace {

const char kCsv[] =
    "name,unit_cost,store,date_purchased,city,days_until_expiration,comments,quality_rating,"
    "brand,price_paid\nmilk,1,S,20250101,E,7,c,3,B,1\n";

RunResult data_tool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {PANTROVO_DATA_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_command(argv, ".", "");
}

// The built program running in a folder, its standard input a pipe that the
// test writes to, so that it waits at its menu for as long as the test wants.
class RunningProgram {
public:
    explicit RunningProgram(const std::string& dir) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(in[1]);
            close(out[0]);
            ChildSetup setup;
            setup.dir = dir;
            setup.in = in[0];
            setup.out = out[1];
            char* const argv[] = {const_cast<char*>(PANTROVO_BIN), nullptr};
            become_program(argv, setup);
        }
        close(in[0]);
        close(out[1]);
        in_ = in[1];
        out_ = out[0];
    }
    ~RunningProgram() { finish(""); }

    // True once the program has written `text`, within five seconds.
    bool wait_for(const std::string& text) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (output_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd p = {out_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[4096];
            ssize_t n = read(out_, buf, sizeof buf);
            if (n <= 0) return false;
            output_.append(buf, static_cast<std::size_t>(n));
        }
        return true;
    }

    // Gives it the rest of its input and waits for it: its exit status.
    int finish(const std::string& input) {
        if (pid_ <= 0) return -1;
        if (!input.empty() && write(in_, input.data(), input.size()) < 0) return -1;
        close(in_);
        // Read to its end, so that no write of the program meets a closed pipe.
        char buf[4096];
        while (read(out_, buf, sizeof buf) > 0) continue;
        close(out_);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string output_;
};

// "data/grocdat3", the records, and "linkdir/grocdat3", a link to them.
void make_linked_records() {
    ASSERT_EQ(mkdir("data", 0700), 0);
    ASSERT_EQ(mkdir("linkdir", 0700), 0);
    write_file("data/grocdat3", file_bytes({{"000000"}, {"zzzzzz"}}));
    ASSERT_EQ(symlink("../data/grocdat3", "linkdir/grocdat3"), 0);
    write_file("one.csv", kCsv);
}

TEST(Lock, AnImportAndAProgramThroughALinkShareOneLock) {
    TempDir dir;
    make_linked_records();
    const std::string before = read_file("data/grocdat3");
    {
        RunningProgram program(dir.file("linkdir"));
        ASSERT_TRUE(program.wait_for("loaded file - press a key to continue"));
        RunResult run = data_tool({"import", "one.csv", "data/grocdat3"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, std::string(kInUseMessage) + "\n");
        EXPECT_EQ(read_file("data/grocdat3"), before);
        EXPECT_EQ(program.finish("k20250101 20250101\n12\n"), 0);
    }
    {
        FolderLock held;  // as pantrovo-data holds it while it imports into data/
        ASSERT_TRUE(held.take(posix_file_system(), "data").taken());
        RunResult run = run_program(dir.file("linkdir"), "k20250101 20250101\n13\nk");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, std::string(kInUseMessage) + "\n");
        EXPECT_EQ(run.out, "");
        // An import through the link is held off too.
        EXPECT_EQ(data_tool({"import", "one.csv", "linkdir/grocdat3"}).status, 1);
    }
    EXPECT_EQ(read_file("data/grocdat3"), before);
    RunResult run = data_tool({"import", "one.csv", "linkdir/grocdat3"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(read_file("data/grocdat3"), before);
    EXPECT_FALSE(file_exists("linkdir/.pantrovo.lock"));
    EXPECT_TRUE(file_exists("data/.pantrovo.lock"));
}

TEST(Lock, EveryWritingCommandRefusesWhenTheLockCannotBeTaken) {
    const std::vector<std::vector<std::string>> commands = {
        {"import", "one.csv"},
        {"import", "--replace", "one.csv"},
        {"restore", "--removed-on", "20250101"},
        {"init", "new"},
    };
    for (const std::vector<std::string>& args : commands) {
        TempDir dir;
        const std::string records = file_bytes({{"000000"}, {"zzzzzz"}});
        write_file("grocdat3", records);
        write_file("one.csv", kCsv);
        write_file("grocdat3.removed.csv", archive_text({{"20250101", {"milk"}}}));
        FaultFileSystem fs;
        fs.fail("flock", ENOLCK);
        ToolRun run = tool(args, fs);
        EXPECT_EQ(run.status, 1) << args[0];
        EXPECT_EQ(run.err, "cannot lock the records: No locks available - leaving\n") << args[0];
        EXPECT_EQ(run.out, "") << args[0];
        EXPECT_EQ(read_file("grocdat3"), records) << args[0];
        EXPECT_EQ(list_dir(dir.path()),
                  (std::vector<std::string>{".pantrovo.lock", "grocdat3", "grocdat3.removed.csv",
                                            "one.csv"}))
            << args[0];
    }
}

}  // namespace
