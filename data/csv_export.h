// Writing records as CSV: RFC 4180 quoting, and floats in as few digits as
// read back to the same single-precision value.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "store/item.h"

// The fewest significant digits that strtof reads back to the very same
// float; "nan", "inf" and "-inf" for the values that have no digits.
std::string float_text(float f);

// The text as one CSV field: quoted, with its quotes doubled, when it holds a
// comma, a quote, a carriage return or a line feed; as it is otherwise.
std::string csv_field(std::string_view text);

// The header row and one row per record from `start`, each ended by CRLF.
void write_csv(const groceryItem* start, std::ostream& out);
