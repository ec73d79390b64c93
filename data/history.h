// The purchase history of one item: its purchases oldest first, as a table,
// and each store's unit costs summed up.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "store/item.h"

using Purchases = std::vector<const groceryItem*>;

// The records named `name` (and of city area `city`, unless it is null) from
// `start`, oldest first; records of the same date in list order.
Purchases purchases_of(const groceryItem* start, std::string_view name, const std::string* city);

// The stores of `purchases` in byte order of their names, each with its own
// purchases in the order of `purchases`.
std::vector<std::pair<std::string, Purchases>> by_store(const Purchases& purchases);

// Writes the table of the purchases (date, store, brand, unit cost, price
// paid, note), then for each store its lowest, mean, highest and latest unit
// cost, then the store or stores whose latest unit cost is the lowest.
void write_history(const Purchases& purchases, std::ostream& out);
