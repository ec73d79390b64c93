// What the reports share: the dated report name, the report file and the
// reading of text fields.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "console/pantry.h"
#include "store/safe_file.h"

// The dated report name: TodaysDate followed by the four-character extension.
std::string report_name(const Pantry& p, const char* extension);

// A report being written. Its text goes to a temporary file that replaces the
// report's name only when finish() finds every write good, so a report cut
// short leaves the earlier one whole, and a symlink at the name is replaced,
// never followed.
class ReportFile {
public:
    ReportFile() = default;
    explicit ReportFile(const std::string& name) { open(name); }
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Starts the report `name`; false when it cannot be created, and then
    // nothing may be written to it.
    bool open(const std::string& name);
    explicit operator bool() const { return out_ != nullptr; }
    // The stream to write the report's text to; null when not open.
    std::FILE* get() const { return out_; }
    // Puts the report in place. False, with the name left as it was, when the
    // report was never opened or a write, the close or the rename failed.
    bool finish();

private:
    SafeFile file_;
    std::FILE* out_ = nullptr;
};

// Starts the report `name`, replacing any earlier one of that name once it
// is finished.
inline ReportFile open_report(const std::string& name) {
    return ReportFile(name);
}

// The text of a record's field, up to its NUL but never past the field.
template <std::size_t N>
std::string_view text_of(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

// True when a record's field holds exactly `text`, which holds no NUL: the
// same as text_of(field) == text, without first measuring the field, the byte
// after the text tested first.
template <std::size_t N>
bool holds(const char (&field)[N], std::string_view text) {
    const bool ends_there = text.size() < N ? field[text.size()] == '\0' : text.size() == N;
    return ends_there && (text.empty() || field[0] == text[0]) &&
           std::memcmp(field, text.data(), text.size()) == 0;
}
