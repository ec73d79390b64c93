// The rules of a typed answer, without any reading: the bytes that end a
// word, the quit words, and how a word is taken as a whole number or as a
// float. The console's reads and pantrovo-data's import both keep to them.
#pragma once

#include <string>
#include <string_view>

// True for the bytes that end a word: blank, tab, line end, CR, VT and FF.
bool is_answer_space(int c);

// True when the word is one of the quit words "Quit", "quit" and "QUIT".
bool is_quit_word(std::string_view word);

enum class WholeNumber {
    kTaken,       // an optional sign and digits, within the bounds
    kNotWhole,    // anything else but a sign and digits
    kOutOfRange,  // a sign and digits beyond the bounds
};

// Takes `word` as a whole number within [lo, hi]: an optional sign and
// digits, nothing else. Sets `value` only when it is taken.
WholeNumber whole_number(const std::string& word, long lo, long hi, long& value);

// Takes `word` as a float when strtof converts it whole; an empty word is no
// number. Sets `value` only when it is taken. A word in plain decimals, as
// most are, is read by read_plain_decimal, to the same float.
bool float_number(std::string_view word, float& value);

// Reads `number` when it is plain decimal digits with at most one '.' between
// them, only a '-' before them, as "12.34" or "-0.5", to the float strtof
// gives for it; false, having read nothing, for any other text.
bool read_plain_decimal(std::string_view number, float& value);
