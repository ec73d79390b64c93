// The console: the one way every dialogue and report talks to the user. It
// holds one buffered input stream; word, line and number reads take their
// bytes from it in order, and a read that meets the end of input throws
// InputEnded, which the entry point turns into exit status 2.
#pragma once

#include <string>
#include <string_view>

#include "store/answers.h"

// Thrown by a read when standard input has ended.
struct InputEnded {};

class Console {
public:
    virtual ~Console() = default;
    // Writes text to the screen as it stands.
    virtual void write(std::string_view text) = 0;
    // The next byte of the buffered input, without taking it; -1 at the end.
    // Output is flushed before any byte is read.
    virtual int peek() = 0;
    // Takes the next byte of the buffered input; -1 at the end.
    virtual int get() = 0;
    // Waits for one key. At a terminal: one key press, no echo, all the bytes
    // of that key and no more, leaving the buffered input alone. Otherwise:
    // takes exactly one byte of the buffered input, and returns at once at the
    // end of input.
    virtual void wait_key() = 0;
    // Clears the screen when the output is a terminal; otherwise writes nothing.
    virtual void clear_screen() = 0;
    // Writes one line, given without its line end, to standard error: what
    // the screen's own texts leave unsaid, such as why a file failed.
    virtual void error_line(std::string_view line) = 0;
};

// Writes printf-formatted text to the console.
void print(Console& con, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Skips white space and takes the longest run of other bytes, however long;
// only its first 64 KiB are kept. The white space that ends the word stays
// unread. Throws InputEnded when the input ends before a word starts.
std::string read_word(Console& con);

// Takes the bytes up to and including the next line end, however long the
// line, and returns the first 64 KiB of it without the line end. Throws
// InputEnded at the end of input.
std::string read_line(Console& con);

// The menu's reading of a choice line: the leading number as atol reads it
// (saturating), of which only the low 16 bits count, as a signed value.
int menu_number(const std::string& line);

// Prints `prompt`, reads one word and returns it as a whole number within
// [lo, hi]. Any other word is refused with a short message and the prompt is
// printed again.
int read_int(Console& con, const char* prompt, int lo = -32768, int hi = 32767);

// Prints `prompt`, reads one word and returns it converted whole as strtof
// does. A word that does not convert whole is refused and asked again.
float read_float(Console& con, const char* prompt);

// Clears the screen, shows `menu` and asks for a choice until a line whose
// menu_number lies in 0 to `highest` is typed; returns that choice.
int menu_choice(Console& con, const char* menu, int highest);

// Counts one more line shown in a paged listing: after every third, sets
// `display_count` back to 0, writes a line end and waits for a key.
void count_line(Console& con, int& display_count);

// Says that a file could not be opened or written: "cannot open file" and a
// line end.
void cannot_open_file(Console& con);

// The same, and the file and the reason on standard error, as "pantrovo:
// cannot WHAT FILE: REASON".
void cannot_open_file(Console& con, const char* what, const std::string& file,
                      const std::string& reason);

// A console over strings, for tests and fuzzers: it reads `input`, collects
// everything written in `output`, and behaves like a pipe (a key wait takes one
// byte, clearing the screen writes nothing).
class StringConsole : public Console {
public:
    explicit StringConsole(std::string input) : input_(std::move(input)) {}
    void write(std::string_view text) override { output.append(text); }
    int peek() override;
    int get() override;
    void wait_key() override;
    void clear_screen() override { clears++; }
    void error_line(std::string_view line) override {
        errors.append(line);
        errors += '\n';
    }

    std::string output;
    std::string errors;  // the lines written to standard error
    int clears = 0;      // times the screen would have been cleared
    int key_waits = 0;   // key waits made
private:
    std::string input_;
    std::size_t pos_ = 0;
};
