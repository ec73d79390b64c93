// A report run for the tests: a fresh directory, a string console with the
// answers, and a list made of the given records in the given order.
#pragma once

#include <string>
#include <vector>

#include "console/pantry.h"
#include "store/list.h"
#include "test_support.h"

struct ReportRun {
    // `items` must be in name order; they stand in the list in that order.
    ReportRun(std::string input, const std::vector<Item>& items, const char* date = "20250310")
        : con(std::move(input)), p(con) {
        set_text(p.TodaysDate, date);
        // A record goes before the records of its own name, so linking the
        // last one first keeps the given order.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            groceryItem* rec = allocate_item();
            *rec = make_item(*it);
            Make_Linked_List(rec, p.start, p.last);
        }
    }
    ~ReportRun() { release_list(p.start, p.last); }

    TempDir dir;  // the reports are written here
    StringConsole con;
    Pantry p;
};
