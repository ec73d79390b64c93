// The history report. Unit costs are shown with three decimals and prices
// with two, as the program's own listings show them.
#include "data/history.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "data/table.h"
#include "store/shown_text.h"

namespace {

// Fixed notation with `places` digits after the point: 1.5 gives "1.500" with 3 and "1.50" with 2.
std::string decimals(double value, int places) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", places, value);
    return buf;
}

}  // namespace

Purchases purchases_of(const groceryItem* start, std::string_view name, const std::string* city) {
    Purchases found;
    for (const groceryItem* i = start; i != nullptr; i = i->next) {
        if (name == i->item_Name && (city == nullptr || *city == i->item_City)) {
            // Only the pointer is kept, so the list must outlive the result.
            found.push_back(i);
        }
    }
    // Dates are compared as text, so "oldest first" holds for dates written with the year first
    // and each part at full width. The stable sort keeps list order within a date.
    std::stable_sort(found.begin(), found.end(), [](const groceryItem* a, const groceryItem* b) {
        return std::strcmp(a->item_DatePurchased, b->item_DatePurchased) < 0;
    });
    return found;
}

void add_archived(const std::vector<const ArchivedRecord*>& archived, std::string_view name,
                  const std::string* city, Purchases& purchases, RemovedOn& removed) {
    Purchases found;
    for (const ArchivedRecord* r : archived) {
        const groceryItem& i = r->item;
        if (name == i.item_Name && (city == nullptr || *city == i.item_City)) {
            found.push_back(&i);
            // The key is the record's address, the same pointer that goes into `purchases`, so the
            // archived records must not move while either is in use.
            removed[&i] = r->removed_on;
        }
    }
    // The archived records stand in front before the stable sort, which is what puts them first
    // among purchases of the same date.
    found.insert(found.end(), purchases.begin(), purchases.end());
    std::stable_sort(found.begin(), found.end(), [](const groceryItem* a, const groceryItem* b) {
        return std::strcmp(a->item_DatePurchased, b->item_DatePurchased) < 0;
    });
    purchases = std::move(found);
}

std::vector<std::pair<std::string, Purchases>> by_store(const Purchases& purchases) {
    std::map<std::string, Purchases> stores;
    // Appending keeps the order of `purchases` within each store, so with purchases oldest first,
    // the last one of a store is its latest.
    for (const groceryItem* p : purchases) stores[p->item_storeName].push_back(p);
    return {stores.begin(), stores.end()};
}

void write_history(const Purchases& purchases, std::ostream& out, const RemovedOn& removed,
                   const PerUnit* per) {
    // Without `per` every purchase counts as converted, at its recorded unit cost.
    auto converted = [per](const groceryItem* p) { return per == nullptr || per->cost.count(p); };
    auto cost = [per](const groceryItem* p) {
        // at() throws for a purchase without a converted cost, so ask converted() first.
        return per == nullptr ? double{p->item_UnitCost} : per->cost.at(p);
    };
    std::vector<std::vector<std::string>> rows = {
        {"date", "store", "brand", per ? "per " + per->unit : "unit cost", "price paid", "note"}};
    bool any_removed = false;
    // The extra column must be settled before any row is built, since it changes the heading and
    // every row.
    for (const groceryItem* p : purchases) any_removed = any_removed || removed.count(p) > 0;
    if (any_removed) rows[0].push_back("removed");
    for (const groceryItem* p : purchases) {
        rows.push_back({p->item_DatePurchased, p->item_storeName, p->item_Brand,
                        decimals(converted(p) ? cost(p) : p->item_UnitCost, 3),
                        decimals(p->item_actualprice_paid, 2),
                        p->item_Comments + std::string(converted(p) ? "" : " (not converted)")});
        if (!any_removed) continue;
        auto r = removed.find(p);
        // A purchase still in the list gets an empty cell, so that all rows have the same number
        // of columns.
        rows.back().push_back(r == removed.end() ? "" : r->second);
    }
    write_table(rows, {false, false, false, true, true, false, false}, out);

    rows = {{"store", "purchases", "lowest", "mean", "highest", "latest"}};
    std::vector<std::string> cheapest;
    double cheapest_cost = 0;
    Purchases summed;
    for (const groceryItem* p : purchases) {
        // A purchase that was not converted has a cost in another unit, and would spoil the
        // lowest, mean and highest figures.
        if (converted(p)) summed.push_back(p);
    }
    for (const auto& [store, bought] : by_store(summed)) {
        // by_store makes a store only when it has a purchase to add, so `bought` has at least one
        // and the mean never divides by zero.
        double low = cost(bought[0]), high = low;
        double sum = 0;
        for (const groceryItem* p : bought) {
            low = std::min(low, cost(p));
            high = std::max(high, cost(p));
            sum += cost(p);
        }
        double latest = cost(bought.back());
        rows.push_back({store, std::to_string(bought.size()), decimals(low, 3),
                        decimals(sum / static_cast<double>(bought.size()), 3), decimals(high, 3),
                        decimals(latest, 3)});
        // The store keeps its row but cannot be the cheapest. A NaN taken as the first cheapest
        // cost would make every later comparison false.
        if (!std::isfinite(latest)) continue;
        // A lower cost starts the list anew and an equal one joins it: latest costs of 2.5, 2 and
        // 2 leave the second and third stores.
        if (cheapest.empty() || latest < cheapest_cost) {
            cheapest = {store};
            cheapest_cost = latest;
        } else if (latest == cheapest_cost) {
            cheapest.push_back(store);
        }
    }
    out << "\n";
    write_table(rows, {false, true, true, true, true, true}, out);
    // With no purchase summed, or no finite latest cost, there is no cheapest store to name.
    if (cheapest.empty()) return;
    out << "\nlatest cheapest: ";
    for (std::size_t k = 0; k < cheapest.size(); k++) {
        out << (k > 0 ? ", " : "") << shown_text(cheapest[k]);
    }
    out << " at " << decimals(cheapest_cost, 3) << "\n";
}
