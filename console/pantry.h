// The state of one run: the console, the two ends of the item list, today's
// date as the expiry sweep fixed it, and what the sweep removed.
#pragma once

#include <vector>

#include "console/console.h"
#include "store/item.h"

struct Pantry {
    explicit Pantry(Console& c) : con(c) {}
    Console& con;
    groceryItem* start = nullptr;     // first record, null when the list is empty
    groceryItem* last = nullptr;      // last record, null when the list is empty
    char TodaysDate[kDateSize] = "";  // empty when the data file was missing
    // Copies of the records the sweep removed, in the order it removed them,
    // until the first save appends them to the archive of removed records.
    std::vector<groceryItem> removed;
};
