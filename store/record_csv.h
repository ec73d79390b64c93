// A record's CSV form, shared by the export and the archive of removed
// records: the ten columns, RFC 4180 quoting, and floats in the shortest text
// that reads back to the same single-precision value.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "store/item.h"

// In the order of the record's fields, which is also the order rows are written.
enum Column {
    kColName,
    kColUnitCost,
    kColStore,
    kColDate,
    kColCity,
    kColExpiration,
    kColComments,
    kColQuality,
    kColBrand,
    kColPricePaid,
    kColumnCount
};

extern const char* const kColumnNames[kColumnCount];

// The column named `name`, or kColumnCount when no column has that name.
Column column_named(std::string_view name);

// The shortest text that strtof reads back to the very same float, in plain
// digits unless an exponent makes it shorter; "nan", "inf" and "-inf" for the
// values that have no digits.
std::string float_text(float f);

// The text as one CSV field: quoted, with its quotes doubled, when it holds a
// comma, a quote, a carriage return or a line feed; as it is otherwise.
std::string csv_field(std::string_view text);

// The header row: the column names joined by commas, without a line end.
std::string csv_header();

// The record's ten fields as one row, without a line end.
std::string csv_row(const groceryItem& item);

// The header row and one row per record from `start`, each ended by CRLF.
void write_csv(const groceryItem* start, std::ostream& out);
