// The plan's report. Amounts are whole cents, so every subtotal and total is
// the sum of the costs printed above it.
#include <cstdio>

#include "data/plan.h"
#include "data/spending.h"
#include "data/table.h"
#include "store/record_csv.h"

namespace {

// `places` fills the `*` of the format, so 0.25 at 3 places becomes "0.250". The prices that reach
// this are below 1e7, which leaves the 64 characters far from full.
std::string decimals(double value, int places) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", places, value);
    return buf;
}

std::string names_count(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " name" : " names");
}

// "A", "A and B", "A, B and C".
std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t k = 0; k < words.size(); k++) {
        // The first word is tested before the last one, so a list of one word gets no " and " and
        // an empty list gives empty text.
        text += (k == 0 ? "" : k + 1 == words.size() ? " and " : ", ") + words[k];
    }
    return text;
}

using Rows = std::vector<std::vector<std::string>>;

// The rows of one store of the plan: its names, then its subtotal.
void add_store_rows(const PriceTable& t, const StoreSet& plan, std::size_t store, Rows& rows) {
    long long subtotal = 0;
    for (std::size_t n = 0; n < t.lines.size(); n++) {
        // `at` holds -1 for a name the plan can't supply, so the store index is cast to int for
        // the comparison and such a name matches no store.
        if (plan.at[n] != static_cast<int>(store)) continue;
        const WantedLine& line = t.lines[n];
        // The record is not null here: the search picks a store for a name only where cost_table()
        // gave cents of 0 or more, and it gives -1 wherever the record is null.
        const Price& p = line.prices[store];
        rows.push_back({"", line.name, line.quantity, decimals(p.record->item_UnitCost, 3),
                        p.record->item_Comments, money_text(p.cents),
                        p.record->item_DatePurchased});
        subtotal += p.cents;
    }
    rows.push_back({"", "subtotal", "", "", "", money_text(subtotal), ""});
}

void write_plan_table(const PriceTable& t, const StoreSet& plan, std::ostream& out) {
    Rows rows = {{"store", "name", "quantity", "unit cost", "basis", "cost", "bought"}};
    for (std::size_t store : plan.stores) {
        std::size_t first = rows.size();
        add_store_rows(t, plan, store, rows);
        // The store's name goes into the first row just added. That row is a name and not the
        // subtotal, because best_set() leaves out a store that supplies nothing: the same set
        // without it has equal names and cents and fewer stores.
        rows[first][0] = t.stores[store];
    }
    rows.push_back({"total", "", "", "", "", money_text(plan.total), ""});
    // The two true columns, unit cost and cost, hold the figures and are set to the right.
    write_table(rows, {false, false, false, true, false, true, false}, out);
}

// The lines that set the plan beside the best single store and beside each
// name bought at its cheapest store.
void write_comparisons(const PriceTable& t, const StoreSet& plan, std::ostream& out) {
    CostTable cents = cost_table(t);
    StoreSet single = best_set(cents, t.stores.size(), 1);
    // Needs at least one store with a price. The caller comes here only with a non-empty plan, and
    // then the search for one store finds a set as well.
    const std::string& store = t.stores[single.stores[0]];
    std::vector<std::string> missing;
    // The saving is counted over the names that both the plan and the single store supply;
    // otherwise a store that lacks a name would look cheaper for it. With two stores in the test's
    // household this is 18.30 - 16.52 = 1.78.
    long long single_common = 0, plan_common = 0;
    std::size_t common = 0;
    for (std::size_t n = 0; n < t.lines.size(); n++) {
        if (single.at[n] < 0 && plan.at[n] >= 0) missing.push_back(t.lines[n].name);
        if (single.at[n] < 0 || plan.at[n] < 0) continue;
        common++;
        single_common += cents[n][static_cast<std::size_t>(single.at[n])];
        plan_common += cents[n][static_cast<std::size_t>(plan.at[n])];
    }
    out << "best single store: " << store << ", " << money_text(single.total) << " for "
        << names_count(single.names);
    if (!missing.empty()) out << "; not there: " << joined(missing);
    // This bound ignores the limit on stores, so it can name more stores than the plan may use.
    StoreSet each = each_cheapest(cents, t.stores.size());
    out << "\neach name at its cheapest store: " << money_text(each.total) << " at "
        << each.stores.size() << (each.stores.size() == 1 ? " store" : " stores")
        << "\nsaving against " << store << " alone, on the " << names_count(common)
        << " both price: " << money_text(single_common - plan_common) << "\n";
}

std::string scope_line(const PlanScope& scope) {
    return "plan for " + (scope.area.empty() ? std::string("all areas") : scope.area) +
           ", at most " + std::to_string(scope.k) + (scope.k == 1 ? " store" : " stores") +
           ", fresh prices from " + scope.from + " to " + scope.today;
}

}  // namespace

void write_plan_text(const PriceTable& t, const PlanScope& scope, std::ostream& out) {
    out << scope_line(scope) << "\n\n";
    // The text report searches for its own plan from `scope.k`, while write_plan_csv() is handed
    // one.
    StoreSet plan = best_set(cost_table(t), t.stores.size(), scope.k);
    if (plan.stores.empty()) {
        out << "no store has a fresh price of a wanted name\n";
    } else {
        write_plan_table(t, plan, out);
        out << "\n";
        write_comparisons(t, plan, out);
    }
    // Also runs when no store was found: `plan.at` then still has an entry of -1 per name, so each
    // of them is explained here.
    for (std::size_t n = 0; n < t.lines.size(); n++) {
        if (plan.at[n] >= 0) continue;
        const WantedLine& line = t.lines[n];
        if (line.reference == nullptr) {
            out << "no fresh price: " << line.name << "\n";
            continue;
        }
        // The name has a fresh purchase, but the limit on stores kept its stores out. No store
        // gathered here is in the plan, since one that was would have supplied the name.
        std::vector<std::string> at;
        for (std::size_t s = 0; s < t.stores.size(); s++) {
            if (line.prices[s].record != nullptr) at.push_back(t.stores[s]);
        }
        out << "not at these stores: " << line.name << " (priced at " << joined(at) << ")\n";
    }
}

void write_plan_csv(const PriceTable& t, const StoreSet& plan, std::ostream& out) {
    out << "name,store,quantity,unit,unit_price,cost,date_purchased\r\n";
    for (std::size_t n = 0; n < t.lines.size(); n++) {
        const WantedLine& line = t.lines[n];
        out << csv_field(line.name) << ",";
        if (plan.at[n] < 0) {
            // With the comma after the name this makes six commas, so the row keeps the header's
            // seven fields.
            out << ",,,,,\r\n";
            continue;
        }
        std::size_t store = static_cast<std::size_t>(plan.at[n]);
        const groceryItem& r = *line.prices[store].record;
        // The quantity is given in the basis of the purchase at this store, not of the reference,
        // so that it fits the unit and unit price beside it: 12 eggs are 12 at a per-each store
        // and 1 at a per-dozen store.
        double quantity = line.base_quantity / basis_of(r.item_Comments).size;
        out << csv_field(t.stores[store]) << "," << quantity_number(quantity) << ","
            << csv_field(r.item_Comments) << "," << float_text(r.item_UnitCost) << ","
            << money_text(line.prices[store].cents) << "," << csv_field(r.item_DatePurchased)
            << "\r\n";
    }
    // Five commas put the total under `cost`, the sixth field; the last comma leaves the date
    // empty.
    out << "total,,,,," << money_text(plan.total) << ",\r\n";
}
