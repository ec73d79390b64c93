// The check of a data file's bytes: what the program would read, and what in
// it no typed record could hold.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Writes to `out` one line per fault, naming the record (counted from 1 in
// file order): a text field with no NUL inside its width or not valid UTF-8,
// a purchase date that is not eight digits or has a month outside 1 to 12, a
// unit cost or price paid that is not finite or is negative; a warning for a
// name "0" and for a text that looks like UTF-8 read as Windows-1252 or holds
// only '?' (data/misread.h); then warnings when the list would not begin
// with "000000" or end with "zzzzzz"; a trailing partial record; and last
// the count of whole records. Returns true when no fault was found; warnings
// are no faults.
bool check_data(std::string_view bytes, std::ostream& out);

// The warnings for a list whose ends are not the records "000000" and
// "zzzzzz" that the program relies on, given the first and last names in
// list order (null for an empty list); none when both are in place.
std::vector<std::string> sentinel_warnings(const char* first, const char* last);
