// Texts mangled on their way through a spreadsheet or an editor: UTF-8 read
// as Windows-1252 and written out again as UTF-8 ("crème" become "crÃ¨me"),
// and characters the file's encoding lacked written as '?' ("豆腐" become
// "??"). Both are valid UTF-8 and can be typed, so they are warned of, not
// refused.
#pragma once

#include <string>
#include <string_view>

// True when `text` (valid UTF-8) holds UTF-8 read as Windows-1252 or
// Latin-1: a character U+00C2 to U+00F4, a UTF-8 lead byte read as one
// character, followed by as many characters as that lead asks for whose
// byte in Windows-1252 is a continuation byte 0x80 to 0xBF, all together the
// bytes of one well-formed UTF-8 character. `original` is then `text` with
// each such run put back as the character it was.
bool misread_as_windows_1252(std::string_view text, std::string& original);

// True when `text` is one or more '?' and nothing else.
bool only_question_marks(std::string_view text);

// The warning for a text of `column` mangled in either way, without its
// place and the word "warning:", or "" for a text that looks as typed.
// `advice` (" - save the file as UTF-8", say) goes before the text it would
// be.
std::string misread_warning(const char* column, std::string_view text, const char* advice);
