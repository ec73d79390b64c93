// The program at a real terminal: key waits without echo that leave the
// buffered input alone, the screen cleared, and the terminal given back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "test_support.h"

namespace {

const char kClear[] = "\x1b[H\x1b[2J";
const char kMenuEnd[] = "Enter your choice:   ";

// The session leader on the terminal, as a login shell is: it starts the
// program in a process group of its own, in the foreground, so that a stop
// really stops it (the kernel drops stops aimed at a group with no parent in
// its session). It writes to `report` the program's pid, then every status
// that waitpid(WUNTRACED) gives, and ends with the program.
[[noreturn]] void run_shell(int tty, const std::string& dir, int report) {
    setsid();
    ioctl(tty, TIOCSCTTY, 0);
    ChildSetup setup;
    setup.dir = dir;
    setup.in = setup.out = setup.err = tty;
    setup.no_core = true;  // SIGQUIT leaves no core file
    char* const argv[] = {const_cast<char*>(PANTROVO_BIN), nullptr};
    int go[2];
    if (pipe(go) != 0) _exit(97);
    pid_t program = fork();
    if (program == 0) {
        close(go[1]);
        char c;
        if (read(go[0], &c, 1) != 1) _exit(96);  // in its group, in the foreground
        close(report);
        fcntl(tty, F_SETFD, FD_CLOEXEC);
        become_program(argv, setup);
    }
    setpgid(program, program);
    tcsetpgrp(tty, program);
    close(go[0]);
    if (write(go[1], "g", 1) != 1) _exit(95);
    close(go[1]);
    if (write(report, &program, sizeof program) != sizeof program) _exit(94);
    for (;;) {
        int status;
        if (waitpid(program, &status, WUNTRACED) != program) _exit(0);
        if (write(report, &status, sizeof status) != sizeof status) _exit(93);
        if (!WIFSTOPPED(status)) _exit(0);
    }
}

// The program running on the slave side of a fresh pseudo-terminal.
class PtySession {
public:
    // `ignored`: a signal the program is started to ignore, as `trap '' SIG` does;
    // `term`: the TERM it is started with, null for none.
    explicit PtySession(const std::string& dir, int ignored = 0, const char* term = "xterm") {
        struct winsize ws = {24, 80, 0, 0};
        if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0)
            throw std::runtime_error("openpty");
        tcgetattr(slave_, &before_);
        int report[2];
        if (pipe(report) != 0) throw std::runtime_error("pipe");
        shell_ = fork();
        if (shell_ == 0) {
            close(master_);
            close(report[0]);
            if (ignored != 0) signal(ignored, SIG_IGN);
            if (term != nullptr) {
                setenv("TERM", term, 1);
            } else {
                unsetenv("TERM");
            }
            run_shell(slave_, dir, report[1]);
        }
        close(report[1]);
        report_ = report[0];
        if (read(report_, &pid_, sizeof pid_) != sizeof pid_) pid_ = -1;
    }
    ~PtySession() {
        if (pid_ > 0 && !exited_) kill(pid_, SIGKILL);
        if (shell_ > 0) waitpid(shell_, nullptr, 0);
        close(report_);
        close(master_);
        close(slave_);
    }

    void type(const std::string& keys) {
        if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
            ADD_FAILURE() << "cannot type";
        }
    }

    // Reads output until `text` has appeared `times` times in all output read
    // so far (or until five seconds pass); returns whether it did.
    bool wait_for(const std::string& text, int times = 1) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (occurrences(text) < times) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (!read_some(50)) return occurrences(text) >= times;
        }
        return true;
    }

    // The program's next change of state as waitpid(WUNTRACED) reports it:
    // ended, killed or stopped; -1 when none comes within five seconds.
    int wait_status() {
        for (int k = 0; k < 500; k++) {
            struct pollfd pfd = {report_, POLLIN, 0};
            if (poll(&pfd, 1, 0) > 0) {
                int status;
                if (read(report_, &status, sizeof status) != sizeof status) return -1;
                if (!WIFSTOPPED(status)) exited_ = true;
                return status;
            }
            read_some(10);  // drain output meanwhile
        }
        return -1;
    }

    // Waits for the program to end; its exit status, or 128 + signal.
    int wait_exit() {
        int status = wait_status();
        if (status == -1 || WIFSTOPPED(status)) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Waits up to two seconds for the program to take the terminal into raw
    // mode, as it does for a key wait; returns whether it did.
    bool wait_raw_mode() const {
        for (int k = 0; k < 200 && !in_raw_mode(); k++) usleep(10000);
        return in_raw_mode();
    }

    int occurrences(const std::string& text) const {
        int n = 0;
        for (std::size_t at = output_.find(text); at != std::string::npos;
             at = output_.find(text, at + 1)) {
            n++;
        }
        return n;
    }

    // True when the terminal's settings equal those it had before the start.
    bool terminal_restored() const {
        struct termios now;
        tcgetattr(slave_, &now);
        return now.c_iflag == before_.c_iflag && now.c_oflag == before_.c_oflag &&
               now.c_cflag == before_.c_cflag && now.c_lflag == before_.c_lflag &&
               std::memcmp(now.c_cc, before_.c_cc, sizeof now.c_cc) == 0;
    }

    bool in_raw_mode() const {
        struct termios now;
        tcgetattr(slave_, &now);
        return (now.c_lflag & (ICANON | ECHO)) == 0;
    }

    pid_t pid() const { return pid_; }
    const std::string& output() const { return output_; }

private:
    // Appends what the program writes within `ms`; false once the terminal hung up.
    bool read_some(int ms) {
        struct pollfd pfd = {master_, POLLIN, 0};
        if (poll(&pfd, 1, ms) <= 0) return true;
        char buf[4096];
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return false;
        output_.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    int master_ = -1;
    int slave_ = -1;
    int report_ = -1;  // what the session leader says of the program
    pid_t shell_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    struct termios before_;
    std::string output_;
};

TEST(Terminal, ClearsTheScreenAndWaitsForAKeyWithoutEcho) {
    TempDir dir;
    PtySession s(dir.path());
    ASSERT_TRUE(s.wait_for(kMenuEnd));
    EXPECT_EQ(s.output().rfind(kClear, 0), 0u) << "start-up clears the screen first";
    s.type("9\n");
    ASSERT_TRUE(s.wait_for("press a key to continue"));
    // The key wait has the terminal in raw mode and holds until a key comes.
    EXPECT_TRUE(s.wait_raw_mode());
    usleep(100000);
    EXPECT_EQ(s.occurrences(kMenuEnd), 1) << "the menu must wait for the key";
    s.type("Q");
    ASSERT_TRUE(s.wait_for(kMenuEnd, 2));
    std::string after_key = s.output().substr(s.output().find("press a key to continue"));
    EXPECT_EQ(after_key.find('Q'), std::string::npos) << "the key is not echoed";
    EXPECT_TRUE(s.terminal_restored());
    s.type("12\n");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(s.terminal_restored());
}

// A terminal that cannot clear (an editor's shell, TERM=dumb) or says nothing
// of itself gets no escape sequence for it.
TEST(Terminal, NoClearingWhereTermIsDumbOrUnset) {
    const struct {
        const char* term;
        bool clears;
    } rows[] = {{"xterm", true}, {"dumb", false}, {nullptr, false}, {"", false}};
    for (const auto& row : rows) {
        TempDir dir;
        PtySession s(dir.path(), 0, row.term);
        const char* shown = row.term == nullptr ? "unset" : row.term;
        ASSERT_TRUE(s.wait_for(kMenuEnd)) << shown;
        EXPECT_EQ(s.occurrences(kClear) > 0, row.clears) << shown;
        EXPECT_EQ(s.output().find('\x1b'), row.clears ? 0u : std::string::npos) << shown;
        s.type("12\n");
        EXPECT_EQ(s.wait_exit(), 0) << shown;
    }
}

// A start-up with records at the terminal: the load's key, the date twice,
// the key after a sweep that removed nothing, then the menu drawn twice (the
// date's line end reads as an empty line). False when a step never came.
bool start_up_on_20250101(PtySession& s) {
    if (!s.wait_for("press a key to continue")) return false;
    s.type("k");  // after loading
    if (!s.wait_for("yyyymmdd:       ")) return false;
    s.type("20250101\n");
    if (!s.wait_for("yyyymmdd:       ", 2)) return false;
    s.type("20250101\n");
    if (!s.wait_for("Press a key to continue")) return false;
    s.type("k");
    return s.wait_for(kMenuEnd, 2);
}

TEST(Terminal, AKeyWaitLeavesTheLineEndOfAWordAnswerForTheMenu) {
    TempDir dir;
    write_file(dir.file("grocdat3"), "");
    PtySession s(dir.path());
    // The line end after the date is still buffered: the menu reads it as an
    // empty line and draws itself again.
    ASSERT_TRUE(start_up_on_20250101(s));
    s.type("12\n");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(s.terminal_restored());
}

const char kMenuTitle[] = "Pantrovo  update: 20251015";
const char kSubmenu[] = "Select a measurment to convert";

// Chooses 9 at the menu and waits until the save's key wait has the terminal
// in raw mode.
bool save_and_reach_key_wait(PtySession& s) {
    s.type("9\n");
    return s.wait_for("press a key to continue") && s.wait_raw_mode();
}

// A key wait takes one key, however many bytes it sends, and nothing more:
// after it, "10" reaches the menu and opens the conversions.
TEST(Terminal, AKeyWaitTakesOneKeyAndLeavesWhatFollows) {
    struct Row {
        const char* name;
        std::string key;
        bool typed_ahead;  // typed with the choices around it in one burst
    };
    const Row rows[] = {
        {"a letter typed ahead", "x", true},
        {"an arrow key", "\x1b[A", false},
        {"an arrow key typed ahead", "\x1bOB", true},
        {"a function key with parameters", "\x1b[15~", false},
        {"a two-byte UTF-8 character", "\xc3\xa9", false},
        {"a four-byte UTF-8 character typed ahead", "\xf0\x9f\x8d\x8e", true},
        {"a lone Escape", "\x1b", false},
        {"Escape typed ahead of the next choice", "\x1b", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        PtySession s(dir.path());
        ASSERT_TRUE(s.wait_for(kMenuEnd));
        if (row.typed_ahead) {
            s.type("9\n" + row.key + "10\n");
        } else {
            ASSERT_TRUE(save_and_reach_key_wait(s));
            s.type(row.key);
            ASSERT_TRUE(s.wait_for(kMenuEnd, 2));
            s.type("10\n");
        }
        EXPECT_TRUE(s.wait_for(kSubmenu)) << "after the key the menu read something else";
        EXPECT_EQ(s.occurrences(kMenuTitle), 2) << "the menu was drawn again";
        EXPECT_TRUE(s.terminal_restored());
    }
}

// A killing signal at a key wait gives the terminal back, then ends the
// program by that very signal. Ctrl-C and Ctrl-\ are typed, as users do.
TEST(Terminal, ASignalAtAKeyWaitGivesTheTerminalBackAndEndsByTheSignal) {
    struct Row {
        const char* name;
        std::string typed;  // empty: the signal is sent with kill
        int sig;
    };
    const Row rows[] = {
        {"Ctrl-C", "\x03", SIGINT},
        {"Ctrl-\\", "\x1c", SIGQUIT},
        {"SIGHUP", "", SIGHUP},
        {"SIGTERM", "", SIGTERM},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        PtySession s(dir.path());
        ASSERT_TRUE(s.wait_for(kMenuEnd));
        ASSERT_TRUE(save_and_reach_key_wait(s));
        if (row.typed.empty()) {
            kill(s.pid(), row.sig);
        } else {
            s.type(row.typed);
        }
        int status = s.wait_status();
        ASSERT_NE(status, -1) << "the program went on";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.sig)
            << "ended " << (WIFEXITED(status) ? "with exit status " : "by signal ")
            << (WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
        EXPECT_TRUE(s.terminal_restored());
    }
}

// A signal the program was started to ignore stays ignored at a key wait.
TEST(Terminal, ASignalIgnoredAtStartIsIgnoredAtAKeyWait) {
    TempDir dir;
    PtySession s(dir.path(), SIGINT);
    ASSERT_TRUE(s.wait_for(kMenuEnd));
    ASSERT_TRUE(save_and_reach_key_wait(s));
    s.type("\x03");
    usleep(100000);
    s.type("k");
    ASSERT_TRUE(s.wait_for(kMenuEnd, 2)) << "the wait did not go on";
    s.type("12\n");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(s.terminal_restored());
}

// Valgrind puts its libraries in LD_PRELOAD of every program it runs.
bool under_valgrind() {
    const char* preload = std::getenv("LD_PRELOAD");
    return preload != nullptr && std::strstr(preload, "vgpreload") != nullptr;
}

// Ctrl-Z at a key wait stops the program with the terminal given back; once
// continued, the wait goes on in raw mode and one key, not echoed, ends it.
TEST(Terminal, AStopAtAKeyWaitGivesTheTerminalBackAndAContinueResumesTheWait) {
    if (under_valgrind()) GTEST_SKIP() << "valgrind never stops a program on SIGTSTP";
    TempDir dir;
    PtySession s(dir.path());
    ASSERT_TRUE(s.wait_for(kMenuEnd));
    ASSERT_TRUE(save_and_reach_key_wait(s));
    s.type("\x1a");
    int status = s.wait_status();
    ASSERT_NE(status, -1) << "the program did not stop";
    ASSERT_TRUE(WIFSTOPPED(status) && WSTOPSIG(status) == SIGTSTP);
    EXPECT_TRUE(s.terminal_restored()) << "stopped with the terminal still raw";

    kill(s.pid(), SIGCONT);
    EXPECT_TRUE(s.wait_raw_mode()) << "raw mode not taken up again";
    usleep(100000);
    EXPECT_EQ(s.occurrences(kMenuEnd), 1) << "the wait must go on after the stop";
    s.type("Q");
    ASSERT_TRUE(s.wait_for(kMenuEnd, 2)) << "one key does not end the wait";
    std::string after_key = s.output().substr(s.output().find("press a key to continue"));
    EXPECT_EQ(after_key.find('Q'), std::string::npos) << "the key is echoed";
    EXPECT_TRUE(s.terminal_restored());
    s.type("12\n");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(s.terminal_restored());
}

TEST(Terminal, ASecondPantrovoInTheFolderIsRefusedAndTheFirstSavesWhole) {
    TempDir dir;
    write_file(dir.file("grocdat3"),
               file_bytes({{"bread", "S1", "20240101", "East", 1}, {"milk"}, {"zzzzzz"}}));
    PtySession first(dir.path());
    ASSERT_TRUE(first.wait_for("press a key to continue"));
    first.type("k");
    ASSERT_TRUE(first.wait_for("yyyymmdd:       "));
    first.type("20250101\n");
    ASSERT_TRUE(first.wait_for("yyyymmdd:       ", 2));
    first.type("20250101\n");
    ASSERT_TRUE(first.wait_for("now removed"));  // the sweep took bread out of the list

    write_file(dir.file(".grocdat3.pantrovo-tmp-77-0"), "not yet a leftover");
    const std::string save_and_leave = "k20250101 20250101\n13\nk";
    RunResult second = run_program(dir.path(), save_and_leave);
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, "grocdat3 is in use by another Pantrovo - leaving\n");
    EXPECT_EQ(second.out, "");
    EXPECT_TRUE(file_exists(dir.file(".grocdat3.pantrovo-tmp-77-0")));
    EXPECT_FALSE(file_exists(dir.file("grocdat3.bak")));

    first.type("k");
    ASSERT_TRUE(first.wait_for(kMenuEnd));
    first.type("13\n");
    ASSERT_TRUE(first.wait_for("saved grocdat3.bak - press a key to continue"));
    first.type("k");
    EXPECT_EQ(first.wait_exit(), 0);
    const std::string saved = file_bytes({{"milk"}, {"zzzzzz"}});
    EXPECT_EQ(read_file(dir.file("grocdat3")), saved);
    EXPECT_EQ(read_file(dir.file("grocdat3.bak")), saved);

    // Once the first has ended, the folder is free again.
    EXPECT_EQ(run_program(dir.path(), save_and_leave).status, 0);
}

TEST(Terminal, CtrlCAtAListingPauseKeepsTheOldReport) {
    TempDir dir;
    write_file(dir.file("grocdat3"), file_bytes({{"a"}, {"b"}, {"c"}, {"d"}, {"zzzzzz"}}));
    write_file(dir.file("20250101.dat"), "old report\n");
    PtySession s(dir.path());
    ASSERT_TRUE(start_up_on_20250101(s));
    s.type("4\n");
    ASSERT_TRUE(s.wait_for("  c  "));  // the third record, then the pause
    for (int k = 0; k < 50 && !s.in_raw_mode(); k++) usleep(10000);
    ASSERT_TRUE(s.in_raw_mode());
    s.type("\x03");
    EXPECT_EQ(s.wait_exit(), 128 + SIGINT);
    EXPECT_EQ(read_file(dir.file("20250101.dat")), "old report\n");
    // The interrupted report's temporary file went with the program.
    EXPECT_EQ(list_dir(dir.path()),
              (std::vector<std::string>{".pantrovo.lock", "20250101.dat", "grocdat3"}));
}

// A record named to retitle the terminal is listed at choice 4 with '?' for
// its control bytes: the only ESC the terminal gets is the clearing of the
// screen.
TEST(Terminal, AListedNameSendsTheTerminalNoControlSequence) {
    TempDir dir;
    Item retitle{"\x1b]0;owned\x07"};
    retitle.store = retitle.brand = retitle.name;
    write_file(dir.file("grocdat3"), file_bytes({retitle, {"zzzzzz"}}));
    PtySession s(dir.path());
    ASSERT_TRUE(start_up_on_20250101(s));
    s.type("4\n");
    ASSERT_TRUE(s.wait_for("20250101.dat created."));
    s.type("k");
    ASSERT_TRUE(s.wait_for(kMenuEnd, 3));
    s.type("12\n");
    EXPECT_EQ(s.wait_exit(), 0);
    std::string seen = s.output();
    for (std::size_t at; (at = seen.find(kClear)) != std::string::npos;) {
        seen.erase(at, sizeof kClear - 1);
    }
    EXPECT_EQ(seen.find('\x1b'), std::string::npos) << seen;
    EXPECT_EQ(seen.find('\x07'), std::string::npos) << seen;
    EXPECT_NE(seen.find("  ?]0;owned?  0.500  per-oz  ?]0;owned?  20250101  ?]0;owned?  paid"),
              std::string::npos)
        << seen;
}

}  // namespace
