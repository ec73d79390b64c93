// The state of one run: the console, the file system, the two ends of the
// item list, today's date as the expiry sweep fixed it, and what the sweep
// removed.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "store/file_system.h"
#include "store/item.h"

struct Pantry {
    Pantry(Console& c, FileSystem& f) : con(c), fs(f) {}
    Console& con;
    FileSystem& fs;                   // every file of the run is read and written through it
    groceryItem* start = nullptr;     // first record, null when the list is empty
    groceryItem* last = nullptr;      // last record, null when the list is empty
    char TodaysDate[kDateSize] = "";  // empty when the data file was missing
    // Copies of the records the sweep removed, in the order it removed them,
    // until the first save appends them to the archive of removed records.
    std::vector<groceryItem> removed;
};

// The dated report name: TodaysDate followed by the four-character extension.
inline std::string report_name(const Pantry& p, const char* extension) {
    return std::string(p.TodaysDate, strnlen(p.TodaysDate, kDateSize - 1)) +
           std::string(extension, strnlen(extension, 4));
}
