// The purchase history of one item: its purchases oldest first, as a table,
// and each store's unit costs summed up.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "data/archive.h"
#include "store/item.h"

using Purchases = std::vector<const groceryItem*>;

// The removal date of each purchase that comes from the archive.
using RemovedOn = std::map<const groceryItem*, std::string>;

// The records named `name` (and of city area `city`, unless it is null) from
// `start`, oldest first; records of the same date in list order.
Purchases purchases_of(const groceryItem* start, std::string_view name, const std::string* city);

// The stores of `purchases` in byte order of their names, each with its own
// purchases in the order of `purchases`.
// Adds the archived records named `name` (and of city area `city`, unless it
// is null) to `purchases`, keeping them oldest first: of the same date, the
// archived ones come first, in the order of `archived`. Each gets its removal
// date in `removed`. The records stay where they are.
void add_archived(const std::vector<const ArchivedRecord*>& archived, std::string_view name,
                  const std::string* city, Purchases& purchases, RemovedOn& removed);

std::vector<std::pair<std::string, Purchases>> by_store(const Purchases& purchases);

// Unit costs converted to one unit: each purchase's cost per `unit`. A
// purchase without one is of another family.
struct PerUnit {
    std::string unit;  // as given: "each", "kg"
    std::map<const groceryItem*, double> cost;
};

// Writes the table of the purchases (date, store, brand, unit cost, price
// paid, note, and when any purchase is archived, the date it was removed),
// then for each store its lowest, mean, highest and latest unit cost, then the
// store or stores whose latest unit cost is the lowest. With `per`, the unit
// costs are those per its unit; a purchase of another family is shown as
// recorded, marked, and left out of the stores' figures.
void write_history(const Purchases& purchases, std::ostream& out, const RemovedOn& removed = {},
                   const PerUnit* per = nullptr);
