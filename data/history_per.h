// The unit costs of a history converted to one unit of the bases table.
#pragma once

#include <string>

#include "data/history.h"

// Fills `per` with the unit cost of each purchase whose basis is of the same
// family as `unit` ("each", "kg", "per-100g"), converted to it. False, with
// `error` set, when `unit` is no unit of the table.
bool converted_costs(const Purchases& purchases, const std::string& unit, PerUnit& per,
                     std::string& error);
