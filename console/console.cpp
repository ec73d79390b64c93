// Reads of words, lines and numbers over a Console, and the string console.
#include "console/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Of a word or line, only this much is kept; the rest is read and dropped.
constexpr std::size_t kMaxAnswer = 64 * 1024;

}  // namespace

void print(Console& con, const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < sizeof small) {
        con.write(std::string_view(small, n));
        return;
    }
    // The first pass used up the argument list, so it is started again. `n` leaves out the closing
    // NUL, hence the extra byte: a text of 512 characters just misses `small` and needs 513 here.
    std::vector<char> big(n + 1);
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    con.write(std::string_view(big.data(), n));
}

std::string read_word(Console& con) {
    while (is_answer_space(con.peek())) con.get();
    if (con.peek() < 0) throw InputEnded{};
    std::string word;
    for (int c = con.peek(); c >= 0 && !is_answer_space(c); c = con.peek()) {
        con.get();
        // Bytes past the limit are still taken, or the tail of an overlong word would answer the
        // next prompt.
        if (word.size() < kMaxAnswer) word.push_back(static_cast<char>(c));
    }
    return word;
}

std::string read_line(Console& con) {
    // Checked before reading, so that an empty line returns "" while only a true end throws. A
    // last line without a line end is still returned.
    if (con.peek() < 0) throw InputEnded{};
    std::string line;
    for (int c = con.get(); c >= 0 && c != '\n'; c = con.get()) {
        if (line.size() < kMaxAnswer) line.push_back(static_cast<char>(c));
    }
    return line;
}

int menu_number(const std::string& line) {
    long value = std::strtol(line.c_str(), nullptr, 10);  // saturates like atol should
    // 65537 gives 1, 40000 gives -25536, and a line without a leading number, even an empty one,
    // gives 0.
    return static_cast<int16_t>(static_cast<unsigned long>(value) & 0xFFFF);
}

int read_int(Console& con, const char* prompt, int lo, int hi) {
    for (;;) {
        con.write(prompt);
        long value = 0;
        // Each refusal uses up one word, so further words typed on the same line answer the
        // repeated prompts. At the end of input InputEnded leaves the loop.
        switch (whole_number(read_word(con), lo, hi, value)) {
            case WholeNumber::kTaken: return static_cast<int>(value);
            case WholeNumber::kOutOfRange:
                print(con, "\n  a number from %d to %d, please\n", lo, hi);
                break;
            case WholeNumber::kNotWhole: con.write("\n  a whole number, please\n"); break;
        }
    }
}

float read_float(Console& con, const char* prompt) {
    for (;;) {
        con.write(prompt);
        float value = 0.0f;
        if (float_number(read_word(con), value)) return value;
        con.write("\n  a number, please\n");
    }
}

int menu_choice(Console& con, const char* menu, int highest) {
    con.clear_screen();
    con.write(menu);
    for (;;) {
        con.write("\n                Enter your choice:   ");
        int choice = menu_number(read_line(con));
        // An empty line therefore chooses 0, including the line end that read_word left behind. A
        // refused line repeats the prompt but not the menu.
        if (choice >= 0 && choice <= highest) return choice;
    }
}

void count_line(Console& con, int& display_count) {
    if (++display_count < 3) return;
    display_count = 0;
    con.write("\n");
    con.wait_key();
}

void cannot_open_file(Console& con) {
    con.write("cannot open file\n");
}

void cannot_open_file(Console& con, const char* what, const std::string& file,
                      const std::string& reason) {
    cannot_open_file(con);
    con.error_line(std::string("pantrovo: cannot ") + what + " " + file + ": " + reason);
}

int StringConsole::peek() {
    // Through unsigned char, a byte 0xFF reads as 255 and cannot be mistaken for the -1 of the
    // end.
    return pos_ < input_.size() ? static_cast<unsigned char>(input_[pos_]) : -1;
}

int StringConsole::get() {
    return pos_ < input_.size() ? static_cast<unsigned char>(input_[pos_++]) : -1;
}

void StringConsole::wait_key() {
    // Counted even when no input is left to take.
    key_waits++;
    get();
}
