// The spending chart: a bar per month, stacked by store, as a standalone SVG.
#pragma once

#include <string>
#include <string_view>

#include "data/spending.h"

// An SVG bar chart of the months of `table`, oldest on the left: each bar the
// month's total, stacked by store in the table's store order from the bottom,
// every store in its own colour (and, past ten stores, with a dashed outline),
// its total above when there is room; a y axis from 0 with round ticks, month
// labels that do not overlap, `title` above and a legend below naming every
// store whole.
std::string spending_svg(const MonthTable& table, std::string_view title);
