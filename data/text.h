// Texts of records as pantrovo-data handles them: UTF-8 checked, shown safely
// on a terminal, measured in screen columns, and purchase dates checked.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// True when `text` is well-formed UTF-8: no stray continuation byte, no
// overlong form, no surrogate, nothing above U+10FFFF.
bool valid_utf8(std::string_view text);

// The length of the well-formed UTF-8 character at the start of `text`, or 0
// when it does not start with one. Sets `code` to its code point.
std::size_t utf8_char(std::string_view text, unsigned long& code);

enum class DateForm {
    kGood,            // eight digits yyyymmdd with a month 01 to 12
    kNotEightDigits,  // anything but eight digits
    kBadMonth,        // eight digits with a month outside 01 to 12
};

// How `date` stands to the form pantrovo-data holds purchase dates to.
DateForm date_form(std::string_view date);

// `text` in double quotes, fit to be written to a terminal: control
// characters (C0, DEL, C1) and bytes that are not well-formed UTF-8 are
// written as \xNN, one per byte, a quote as \" and a backslash as \\;
// everything else as it is.
std::string shown(std::string_view text);

// shown() of at most the first `limit` bytes of `text`, the cut moved back
// so that it never falls inside a UTF-8 character, and "..." after the
// closing quote when anything was left out: a message stays short whatever
// the field holds.
std::string shown_cut(std::string_view text, std::size_t limit);

// The columns `code` takes on a terminal: 2 for East Asian wide and
// fullwidth characters, 0 for combining marks and zero-width characters, 1
// for the rest.
int char_columns(unsigned long code);

// The columns `text` takes on a terminal; a byte that is not well-formed
// UTF-8 counts 1.
std::size_t display_width(std::string_view text);
