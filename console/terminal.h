// The program's own console over standard input and output: a terminal or a
// pipe, decided once at start. Raw mode for key waits lives here too.
#pragma once

#include <string>

#include "console/console.h"

class StdConsole : public Console {
public:
    StdConsole();
    ~StdConsole() override;
    void write(std::string_view text) override;
    int peek() override;
    int get() override;
    void wait_key() override;
    void clear_screen() override;
    void error_line(std::string_view line) override;
    // Sends everything written so far to standard output.
    void flush();

private:
    bool fill();

    bool in_tty_;
    bool clears_;  // standard output is a terminal that can be cleared
    bool ended_ = false;
    // Bytes a key wait read from the terminal that were not part of its key;
    // the buffered input takes them next, in the order they were typed.
    std::string handed_back_;
    char buf_[4096];
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
};

// Puts the terminal on `fd` into raw mode (no line editing, no echo, signals
// still on) for as long as it lives, and gives the settings back when it ends.
// Meanwhile SIGINT, SIGTERM, SIGHUP and SIGQUIT give the settings back and then
// end the process by that signal; SIGTSTP gives them back and stops it, and
// once continued raw mode is taken up again. A signal found ignored stays
// ignored; outside raw mode the actions found apply.
class RawMode {
public:
    explicit RawMode(int fd);
    ~RawMode();
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;
};
