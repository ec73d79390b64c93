// What the three reports share: the report file and the reading of text fields.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

struct ReportCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// An open report file; closed when it goes out of scope or is reset.
using ReportFile = std::unique_ptr<std::FILE, ReportCloser>;

// Creates (or replaces) the text file `name` for writing; null when it cannot
// be created, and then nothing may be written to it.
ReportFile open_report(const std::string& name);

// The text of a record's field, up to its NUL but never past the field.
template <std::size_t N>
std::string_view text_of(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}
