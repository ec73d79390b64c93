// The trip planner: each wanted name's fresh prices at each store on one
// basis, the set of at most K stores that buys the list for least, and the
// plan written as an aligned report or as CSV.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "data/archive.h"
#include "data/bases.h"
#include "data/text_index.h"
#include "store/item.h"

// One wanted name as given on the command line.
struct Wanted {
    std::string text;  // the argument as given, for messages
    std::string name;
    std::optional<double> number;  // nothing: the reference purchase's own quantity
    std::string unit;              // as written; empty for a number alone
};

// Reads NAME or NAME=QUANTITY, QUANTITY a number above 0 and at most 10000
// with an optional unit ("2kg", "18each", "2"). False, with `error` naming the
// argument, otherwise.
bool parse_wanted(const std::string& text, Wanted& wanted, std::string& error);

// The wanted names, each once, for telling a record's name at one look.
TextIndex wanted_names(const std::vector<Wanted>& wanted);

// The purchases of the wanted names: `named`, the data file's records of
// those names in file order, in the order the loaded list would hold them,
// then the archive's purchases (archived_purchases) of those names, in
// archive order. The pointers lead into `named` and the archive.
std::vector<const groceryItem*> purchases_named(const TextIndex& names,
                                                const std::vector<groceryItem>& named,
                                                const std::vector<const ArchivedRecord*>& archived);

// Which purchases give a price.
struct PlanRules {
    const std::string* city = nullptr;  // the city area; null for every area
    long today = 0;                     // day_number() of today
    long max_age = 365;                 // the oldest fresh purchase, in days before today
};

// A store's price of a wanted name: its latest fresh comparable purchase there.
struct Price {
    const groceryItem* record = nullptr;  // null: none at that store
    long long cents = 0;                  // the wanted quantity at that price
};

// What is known of one wanted name.
struct WantedLine {
    std::string name;
    const groceryItem* reference = nullptr;  // the latest fresh purchase; null: none
    Basis basis;                             // the reference purchase's
    std::string quantity;                    // as shown: "18 each", "1 dozen"
    double base_quantity = 0;                // in the base unit of the family
    std::vector<Price> prices;               // one per store of PriceTable::stores
    std::string not_comparable;              // the line naming purchases left out, or empty
};

struct PriceTable {
    std::vector<std::string> stores;  // every store pricing a wanted name, in byte order
    std::vector<WantedLine> lines;    // in the order asked
    std::size_t stale = 0, future = 0, undated = 0, unpriced = 0;  // purchases left out
};

// The prices of the wanted names among `purchases` by `rules`. False, with
// `error` naming the argument, when a quantity's unit is of another family
// than the name's reference purchase.
bool price_table(const std::vector<Wanted>& wanted,
                 const std::vector<const groceryItem*>& purchases, const PlanRules& rules,
                 PriceTable& table, std::string& error);

// The cents of each name at each store, -1 where the store has no price.
using CostTable = std::vector<std::vector<long long>>;
CostTable cost_table(const PriceTable& table);

// A set of stores and where each name is bought in it.
struct StoreSet {
    std::vector<std::size_t> stores;  // indices into the stores, ascending
    std::vector<int> at;              // per name: the store bought at, or -1
    std::size_t names = 0;            // the names it supplies
    long long total = 0;              // their cents
};

// Each name at the cheapest store of `stores` that prices it, the store first
// in order on equal cents.
StoreSet bought_in(const CostTable& cents, const std::vector<std::size_t>& stores);

// Among the sets of 1 to `k` of `store_count` stores (indices in byte order
// of their names), the one that supplies the most names, then costs least,
// then has the fewest stores, then comes first in the order of its stores.
StoreSet best_set(const CostTable& cents, std::size_t store_count, int k);

// Every name at its cheapest store of all.
StoreSet each_cheapest(const CostTable& cents, std::size_t store_count);

// The number shown with at most three decimals: "12", "1.5", "0.454".
std::string quantity_number(double value);

// What the report says of its scope in its first line.
struct PlanScope {
    std::string area;  // "Eastside", or empty for every area
    int k = 2;
    std::string from, today;  // the dates of the fresh prices, yyyymmdd
};

// The plan as an aligned report: each store's names and subtotal, the total,
// the best single store, each name at its cheapest store, the saving, and
// the names without a price.
void write_plan_text(const PriceTable& table, const PlanScope& scope, std::ostream& out);

// The plan as CSV, a row per wanted name in the order asked and a total row,
// each ended by CRLF.
void write_plan_csv(const PriceTable& table, const StoreSet& plan, std::ostream& out);
