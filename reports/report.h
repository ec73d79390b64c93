// What the reports share: the report file, the dated report name and the
// reading of text fields.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "console/pantry.h"
#include "store/report_file.h"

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
