// Import: CSV rows checked as answers typed at choice 2 would be, and added
// to the list in the order choice 2 would give them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "store/item.h"

struct CsvImport {
    std::vector<groceryItem> records;   // one per row, in row order
    std::vector<std::string> messages;  // problems and warnings, in the order to show them
    std::size_t problems = 0;           // problems found, also those only counted
    std::size_t empty_rows = 0;         // rows of empty cells, skipped
};

// The records of the CSV `text`, whose header row names the columns in any
// order. Each problem is a message "LINE:COLUMN: reason" (or "LINE: reason"
// for the file as a whole) that shows the offending text; past three of one
// kind, one more line counts the rest. The records are to be used only when
// `problems` is 0; they are left empty otherwise. A name "0" is taken, with a
// warning. Rows of empty cells are skipped and counted.
CsvImport records_from_csv(std::string_view text);

// Adds copies of `rows` to the list, which must be in list order as a load
// leaves it, so that it ends exactly as linking them one by one in row order
// would leave it, without walking the list per row. Each record is copied
// once, into one new block in list order; the old records are released.
// Returns false, with the list untouched, when memory ran out.
bool add_as_typed(const std::vector<groceryItem>& rows, groceryItem*& start, groceryItem*& last);
