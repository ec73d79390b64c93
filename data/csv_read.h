// Reading CSV text row by row (RFC 4180, through libcsv), with the line each
// row begins on: the whole text at once, or piece by piece as it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct CsvRow {
    long line = 0;  // the line the row begins on, counting from 1
    std::vector<std::string> fields;
};

// A row as the reader hands it on: its fields are views of bytes that last
// only until the call they are handed to returns.
struct CsvFields {
    long line = 0;  // the line the row begins on, counting from 1
    std::vector<std::string_view> fields;
    // True when every byte of every field is known to be printable ASCII
    // other than a blank; false also when it was not looked at.
    bool printable = false;
};

// The most a reader takes; past any of them it stops at once.
struct CsvLimits {
    std::size_t field_bytes = SIZE_MAX;  // the bytes a field holds, its quotes not counted
    std::size_t line_bytes = SIZE_MAX;   // the bytes of a line, its line end not counted
    std::size_t row_fields = SIZE_MAX;   // the fields of a row
};

// How a reader reads: whole lines without a quote straight from the text
// where it can, libcsv for the rest; or libcsv for all of it, which gives the
// same rows, lines and problems, more slowly.
enum class CsvPath { kPlainLinesDirect, kLibcsvOnly };

// Calls `on_row` for every row of the text handed to feed() in order; fields
// are separated by `separator`, a comma unless a spreadsheet's ';' or TAB is
// asked for. Blank lines are no rows, and a leading UTF-8 byte order mark is
// skipped. A line
// ends at LF, CRLF or a lone CR. Blanks around fields are kept. The reader
// holds the rows' bytes only until their fields are handed on, so its memory
// does not grow with the text. What `on_row` throws ends the reading and is
// thrown on by feed() or finish().
//
// The reading stops at a quote out of place or past one of the limits; rows
// before it have been handed on. finish() then says which problem it was:
// "LINE:FIELD: reason" in plain words with the offending text shown.
class CsvReader {
public:
    explicit CsvReader(const std::function<void(const CsvRow&)>& on_row,
                       const CsvLimits& limits = CsvLimits(), char separator = ',',
                       CsvPath path = CsvPath::kPlainLinesDirect);
    // The same, with each row's fields handed on as views, copied nowhere.
    explicit CsvReader(const std::function<void(const CsvFields&)>& on_row,
                       const CsvLimits& limits = CsvLimits(), char separator = ',',
                       CsvPath path = CsvPath::kPlainLinesDirect);
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // Reads the next bytes of the text. False once the reading has stopped;
    // what is handed over after that only completes the text shown.
    bool feed(std::string_view piece);

    // The text has ended. False, with error() set, when the reading stopped
    // at a problem or the text ends inside a quoted field.
    bool finish();

    const std::string& error() const;
    long error_line() const;
    // True when the problem is a limit passed, not a quote.
    bool over_limit() const;

private:
    struct Reader;
    std::unique_ptr<Reader> r_;
};

// Reads the whole of `text` with a CsvReader without limits. Returns false,
// with `error` set, when it finds a problem.
bool read_csv(std::string_view text, const std::function<void(const CsvRow&)>& on_row,
              std::string& error);
