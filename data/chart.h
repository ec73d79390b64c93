// The history chart: unit cost over purchase date as a standalone SVG.
#pragma once

#include <string>
#include <string_view>

#include "data/history.h"

// An SVG line chart of the purchases' unit costs against their dates: one
// polyline, with a dot at each purchase, and one legend entry per store, in
// the order of by_store; labelled axes and `title` above. Purchases whose date
// is not "yyyymmdd" with a month 1 to 12, or whose unit cost is not finite,
// have no dot.
std::string history_svg(const Purchases& purchases, std::string_view title);
