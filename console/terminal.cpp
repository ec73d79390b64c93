// Standard input and output as the program's console. Key waits at a terminal
// read the terminal directly in raw mode, so a line end left in the buffered
// input after a word answer is still there for the next menu read.
#include "console/terminal.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "store/safe_file.h"

namespace {

// The one raw-mode state; read by the signal handler.
struct termios saved_termios;  // as the key wait found the terminal
struct termios raw_termios;
int raw_fd = -1;
volatile sig_atomic_t raw_active = 0;

// The signals a key wait handles: the killing ones and the stop from the keyboard.
const int kWaitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
constexpr int kWaitSignalCount = sizeof kWaitSignals / sizeof kWaitSignals[0];
struct sigaction saved_actions[kWaitSignalCount];
bool caught[kWaitSignalCount];  // false: the program was started ignoring it

sigset_t wait_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kWaitSignals) sigaddset(&set, sig);
    return set;
}

// Gives the terminal back, then lets the signal do what it does by default:
// end the process, or stop it. Only a stop returns here, once the process is
// continued; the wait then takes raw mode up again and goes on.
extern "C" void give_back_and_raise(int sig) {
    int saved_errno = errno;
    if (raw_active) tcsetattr(raw_fd, TCSANOW, &saved_termios);
    // A report being written pauses here: what it wrote so far goes too.
    if (sig != SIGTSTP) remove_temporaries_now();
    struct sigaction by_default = {}, ours;
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    sigaction(sig, &by_default, &ours);
    raise(sig);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, sig);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);  // the signal acts here
    sigaction(sig, &ours, nullptr);
    if (raw_active) tcsetattr(raw_fd, TCSANOW, &raw_termios);
    errno = saved_errno;
}

// Reads one byte of `fd` into `byte`, waiting at most `timeout_ms` for it (-1:
// as long as it takes); false when none comes or the terminal fails.
bool read_byte(int fd, int timeout_ms, unsigned char* byte) {
    if (timeout_ms >= 0) {
        struct pollfd pfd = {fd, POLLIN, 0};
        int ready;
        do {
            ready = poll(&pfd, 1, timeout_ms);
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) return false;
    }
    ssize_t n;
    do {
        n = read(fd, byte, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1;
}

// How long the rest of a key may take after its first byte: long enough for a
// key's bytes sent together, short enough that a lone Escape feels like a key.
constexpr int kRestOfKeyMs = 100;

// Takes the rest of a key that began with Escape: `[` or `O`, parameter and
// intermediate bytes, then the final byte; nothing when Escape came alone.
void read_escape_rest(int fd, std::string& left_over) {
    unsigned char byte;
    if (!read_byte(fd, kRestOfKeyMs, &byte)) return;
    if (byte != '[' && byte != 'O') {
        left_over += static_cast<char>(byte);
        return;
    }
    for (int n = 0; n < 32; n++) {  // a key sends few; a flood must not hold the wait
        if (!read_byte(fd, kRestOfKeyMs, &byte)) return;
        if (byte >= 0x40 && byte <= 0x7e) return;
        if (byte < 0x20 || byte > 0x3f) {
            left_over += static_cast<char>(byte);
            return;
        }
    }
}

// Takes one key from the terminal on `fd`: one byte; or Escape, then `[` or
// `O`, parameters and a final byte; or one UTF-8 character. A byte read that
// turns out not to belong to the key is appended to `left_over`.
void read_key(int fd, std::string& left_over) {
    unsigned char byte;
    if (!read_byte(fd, -1, &byte)) return;
    if (byte == 0x1b) {
        read_escape_rest(fd, left_over);
        return;
    }
    int continuations = (byte & 0xe0) == 0xc0   ? 1
                        : (byte & 0xf0) == 0xe0 ? 2
                        : (byte & 0xf8) == 0xf0 ? 3
                                                : 0;
    for (; continuations > 0; continuations--) {
        if (!read_byte(fd, kRestOfKeyMs, &byte)) return;
        if ((byte & 0xc0) != 0x80) {
            left_over += static_cast<char>(byte);
            return;
        }
    }
}

}  // namespace

RawMode::RawMode(int fd) {
    struct termios found;
    if (tcgetattr(fd, &found) != 0) return;
    sigset_t wait_signals = wait_signal_set(), old_mask;
    sigprocmask(SIG_BLOCK, &wait_signals, &old_mask);
    saved_termios = found;
    raw_termios = found;
    raw_termios.c_lflag &= ~(ICANON | ECHO);  // ISIG stays: Ctrl-C, Ctrl-\ and Ctrl-Z work
    raw_termios.c_cc[VMIN] = 1;
    raw_termios.c_cc[VTIME] = 0;
    raw_fd = fd;
    struct sigaction action = {};
    action.sa_handler = give_back_and_raise;
    action.sa_mask = wait_signals;
    for (int i = 0; i < kWaitSignalCount; i++) {
        sigaction(kWaitSignals[i], nullptr, &saved_actions[i]);
        caught[i] =
            saved_actions[i].sa_handler != SIG_IGN || (saved_actions[i].sa_flags & SA_SIGINFO) != 0;
        if (caught[i]) sigaction(kWaitSignals[i], &action, nullptr);
    }
    raw_active = 1;
    tcsetattr(fd, TCSANOW, &raw_termios);
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
}

RawMode::~RawMode() {
    if (raw_fd < 0) return;
    sigset_t wait_signals = wait_signal_set(), old_mask;
    sigprocmask(SIG_BLOCK, &wait_signals, &old_mask);
    tcsetattr(raw_fd, TCSANOW, &saved_termios);  // too late to act on failure
    raw_active = 0;
    for (int i = 0; i < kWaitSignalCount; i++) {
        if (caught[i]) sigaction(kWaitSignals[i], &saved_actions[i], nullptr);
    }
    raw_fd = -1;
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);  // what came meanwhile acts by default
}

namespace {

// A terminal that can take the clearing sequence: one that says what it is,
// and is not the dumb terminal of an editor's shell.
bool can_clear(int fd) {
    const char* term = std::getenv("TERM");
    return isatty(fd) && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

}  // namespace

StdConsole::StdConsole() : in_tty_(isatty(0)), clears_(can_clear(1)) {}

StdConsole::~StdConsole() {
    flush();
}

void StdConsole::write(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void StdConsole::error_line(std::string_view line) {
    flush();  // the screen's text first, as it was written
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

void StdConsole::flush() {
    std::fflush(stdout);
}

bool StdConsole::fill() {
    if (pos_ < len_) return true;
    if (!handed_back_.empty()) {
        len_ = handed_back_.copy(buf_, sizeof buf_);
        handed_back_.erase(0, len_);
        pos_ = 0;
        return true;
    }
    if (ended_) return false;
    flush();
    ssize_t n;
    do {
        n = read(0, buf_, sizeof buf_);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        ended_ = true;
        return false;
    }
    pos_ = 0;
    len_ = static_cast<std::size_t>(n);
    return true;
}

int StdConsole::peek() {
    return fill() ? static_cast<unsigned char>(buf_[pos_]) : -1;
}

int StdConsole::get() {
    return fill() ? static_cast<unsigned char>(buf_[pos_++]) : -1;
}

void StdConsole::wait_key() {
    flush();
    if (!in_tty_) {
        get();
        return;
    }
    RawMode raw(0);
    read_key(0, handed_back_);
}

void StdConsole::clear_screen() {
    if (clears_) write("\x1b[H\x1b[2J");
}
