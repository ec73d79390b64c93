// The check of a data file's bytes: what the program would read, and what in
// it no typed record could hold.
#pragma once

#include <ostream>
#include <string_view>

// Writes to `out` one line per fault, naming the record (counted from 1 in
// file order): a text field with no NUL inside its width, a purchase date that
// is not eight digits or has a month outside 1 to 12, a unit cost or price
// paid that is not finite or is negative; then a trailing partial record; and
// last the count of whole records. Returns true when no fault was found.
bool check_data(std::string_view bytes, std::ostream& out);
