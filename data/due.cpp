// The due list: one walk of the list, each record counted as the sweep counts it.
#include "data/due.h"

#include <algorithm>
#include <cstring>

#include "data/sweep_days.h"
#include "data/table.h"
#include "store/record_csv.h"

namespace {

// Records alike in days, name and store compare as neither sooner, so the stable sort leaves them
// in list order.
bool sooner(const DueRecord& a, const DueRecord& b) {
    if (a.days_left != b.days_left) return a.days_left < b.days_left;
    int by_name = std::strcmp(a.item->item_Name, b.item->item_Name);
    if (by_name != 0) return by_name < 0;
    return std::strcmp(a.item->item_storeName, b.item->item_storeName) < 0;
}

// Zero already counts as expired: goods that keep 9 days, bought 9 days ago, have 0 left.
std::string left_text(int days_left) {
    if (days_left <= 0) return "expired (goes at the next start)";
    return std::to_string(days_left) + (days_left == 1 ? " day" : " days");
}

}  // namespace

// The result points into the caller's list, so those nodes must outlive it. A null `start` gives
// an empty result.
DueList due_records(const groceryItem* start, const char* today, int within,
                    const std::optional<std::string>& city) {
    DueList list;
    for (const groceryItem* i = start; i != nullptr; i = i->next) {
        if (is_sentinel_name(i->item_Name)) continue;  // kept for good, whatever their dates
        // Filtering by city before counting the date keeps `uncounted` to records of the chosen
        // city. The match is exact, case included.
        if (city && *city != i->item_City) continue;
        const SweepDays d = sweep_days(i->item_DatePurchased, today);
        if (!d.counted) {
            list.uncounted++;
            continue;
        }
        // Keeps 16, bought 9 days ago: 7 left. A purchase dated after `today` has negative days,
        // so more is left than the record keeps.
        const int left = i->item_days_until_expiration - d.days;
        if (left <= within) list.due.push_back({i, left});
    }
    std::stable_sort(list.due.begin(), list.due.end(), sooner);
    return list;
}

void write_due_text(const DueList& list, int within, std::ostream& out) {
    if (list.due.empty()) {
        out << "no record expires within " << within << (within == 1 ? " day\n" : " days\n");
        return;
    }
    // Each row pushed below needs the same six cells, in this order, to match the header and the
    // six column flags.
    std::vector<std::vector<std::string>> cells = {
        {"name", "store", "city", "bought", "keeps", "left"}};
    for (const DueRecord& r : list.due) {
        const groceryItem& i = *r.item;
        cells.push_back({i.item_Name, i.item_storeName, i.item_City, i.item_DatePurchased,
                         std::to_string(i.item_days_until_expiration), left_text(r.days_left)});
    }
    write_table(cells, {false, false, false, false, true, false}, out);
}

// An empty list still gives the header row, and expired records show their plain number, such as
// -7, where the table has words.
void write_due_csv(const DueList& list, std::ostream& out) {
    out << "name,store,city,date_purchased,days_until_expiration,days_left\r\n";
    for (const DueRecord& r : list.due) {
        const groceryItem& i = *r.item;
        out << csv_field(i.item_Name) << ',' << csv_field(i.item_storeName) << ','
            << csv_field(i.item_City) << ',' << csv_field(i.item_DatePurchased) << ','
            << i.item_days_until_expiration << ',' << r.days_left << "\r\n";
    }
}
