// Reading CSV text row by row (RFC 4180, through libcsv), with the line each
// row begins on.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct CsvRow {
    long line = 0;  // the line the row begins on, counting from 1
    std::vector<std::string> fields;
};

// Calls `on_row` for every row of `text` in order; blank lines are no rows,
// and a leading UTF-8 byte order mark is skipped. A line ends at LF, CRLF or
// a lone CR. Blanks around fields are kept. Returns false, with `error` set
// to "LINE:FIELD: reason" in plain words and the offending text shown, when a
// quote is out of place; rows before it have been handed on. What `on_row`
// throws ends the reading and is thrown on.
bool read_csv(std::string_view text, const std::function<void(const CsvRow&)>& on_row,
              std::string& error);
