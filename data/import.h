// Import: CSV rows checked as answers typed at choice 2 would be, and added
// to the list in the order choice 2 would give them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/item.h"

// The records of the rows of `text` in row order. The header row names the
// columns, in any order. Every problem goes into `errors` as
// "LINE:COLUMN: reason" (or "LINE: reason" for the CSV itself); the records
// are to be used only when `errors` stays empty.
std::vector<groceryItem> records_from_csv(std::string_view text, std::vector<std::string>& errors);

// Adds copies of `rows` to the list so that it ends exactly as linking them
// one by one in row order would leave it, without walking the list per row.
// Returns false, with the list untouched, when memory ran out.
bool add_as_typed(const std::vector<groceryItem>& rows, groceryItem*& start, groceryItem*& last);
