// Standard input and output as the program's console. Key waits at a terminal
// read the terminal directly in raw mode, so a line end left in the buffered
// input after a word answer is still there for the next menu read.
#include "console/terminal.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// The one saved terminal state; read by the signal handler.
struct termios saved_termios;
int raw_fd = -1;
volatile sig_atomic_t raw_active = 0;

const int kKillingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction saved_actions[4];

extern "C" void restore_and_die(int sig) {
    if (raw_active) tcsetattr(raw_fd, TCSANOW, &saved_termios);
    _exit(128 + sig);
}

}  // namespace

RawMode::RawMode(int fd) {
    if (tcgetattr(fd, &saved_termios) != 0) return;
    raw_fd = fd;
    struct sigaction action = {};
    action.sa_handler = restore_and_die;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 4; i++) sigaction(kKillingSignals[i], &action, &saved_actions[i]);
    struct termios raw = saved_termios;
    raw.c_lflag &= ~(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw_active = 1;
    tcsetattr(fd, TCSANOW, &raw);
}

RawMode::~RawMode() {
    if (raw_fd < 0) return;
    if (raw_active) tcsetattr(raw_fd, TCSANOW, &saved_termios);  // too late to act on failure
    raw_active = 0;
    for (int i = 0; i < 4; i++) sigaction(kKillingSignals[i], &saved_actions[i], nullptr);
    raw_fd = -1;
}

StdConsole::StdConsole() : in_tty_(isatty(0)), out_tty_(isatty(1)) {}

StdConsole::~StdConsole() {
    flush();
}

void StdConsole::write(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void StdConsole::flush() {
    std::fflush(stdout);
}

bool StdConsole::fill() {
    if (pos_ < len_) return true;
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
    char key[32];  // an arrow or function key sends several bytes at once
    ssize_t n;
    do {
        n = read(0, key, sizeof key);
    } while (n < 0 && errno == EINTR);
}

void StdConsole::clear_screen() {
    if (out_tty_) write("\x1b[H\x1b[2J");
}
