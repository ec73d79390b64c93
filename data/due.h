// What expires soon: the records whose days left, counted as the start-up
// sweep counts them, are few, soonest first.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "store/item.h"

struct DueRecord {
    const groceryItem* item;
    int days_left;  // expiration days less days since purchase; 0 or less: expired
};

struct DueList {
    std::vector<DueRecord> due;  // soonest first, ties by name, then store
    std::size_t uncounted = 0;   // records whose date the sweep cannot count
};

// The records of the list from `start`, of the city area `city` when given,
// with at most `within` days left on `today`. The guards, the records named
// "000000" and "zzzzzz", are left out.
DueList due_records(const groceryItem* start, const char* today, int within,
                    const std::optional<std::string>& city);

// The list as an aligned table ("no record expires within N days" when it is
// empty), or as CSV with a header row.
void write_due_text(const DueList& list, int within, std::ostream& out);
void write_due_csv(const DueList& list, std::ostream& out);
