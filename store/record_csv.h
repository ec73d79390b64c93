// A record's CSV form, shared by the export and the archive of removed
// records: the ten columns, RFC 4180 quoting, and floats in the shortest text
// that reads back to the same single-precision value.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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

// How rows are laid out: the byte between fields, and whether the two prices
// (unit_cost and price_paid) are written with a decimal comma ("0,13"), as a
// spreadsheet set to a German or French locale reads and writes them. The
// default is RFC 4180 with a decimal point.
struct CsvFormat {
    char separator = ',';  // ',', ';' or TAB
    bool decimal_comma = false;
};

// The column named `name`, or kColumnCount when no column has that name.
Column column_named(std::string_view name);

// The shortest text that strtof reads back to the very same float, in plain
// digits unless an exponent makes it shorter; "nan", "inf" and "-inf" for the
// values that have no digits.
std::string float_text(float f);

// float_text(f), its '.' written as ',' with a decimal comma.
std::string price_text(float f, const CsvFormat& format);

// The text as one CSV field: quoted, with its quotes doubled, when it holds a
// comma, the separator, a quote, a carriage return or a line feed; as it is
// otherwise. A comma is quoted whatever the separator, since a spreadsheet
// asked to split at commas and semicolons alike would split it.
std::string csv_field(std::string_view text, const CsvFormat& format = CsvFormat());

// The header row: the column names joined by the separator, without a line end.
std::string csv_header(const CsvFormat& format = CsvFormat());

// The record's ten fields as one row, without a line end.
std::string csv_row(const groceryItem& item, const CsvFormat& format = CsvFormat());

// Rows written one at a time, each ended by CRLF, into a buffer that goes to
// the stream whenever 64 KiB of it are filled, and at flush(). The writer
// does not flush itself when it goes.
class CsvWriter {
public:
    CsvWriter(std::ostream& out, const CsvFormat& format);
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;
    // The header row.
    void header();
    // The record's row.
    void row(const groceryItem& item);
    // Hands what the buffer holds to the stream.
    void flush();

private:
    std::ostream& out_;
    CsvFormat format_;
    std::vector<char> buffer_;  // room for a row beyond the 64 KiB
    std::size_t used_ = 0;
};

// The header row and one row per record from `start`, each ended by CRLF.
void write_csv(const groceryItem* start, std::ostream& out, const CsvFormat& format = CsvFormat());
