// The history chart: unit cost over purchase date as a standalone SVG.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/history.h"

// An SVG line chart of the purchases' unit costs against their dates: one
// line per store in the order of by_store, each in its own colour and dash
// pattern with a dot at each purchase; a y axis fitted to the unit costs with
// round ticks, date labels that do not overlap, `title` above and a legend
// below naming every store whole. Purchases whose date is not "yyyymmdd" with
// a month 1 to 12, or whose unit cost is not finite, have no dot.
std::string history_svg(const Purchases& purchases, std::string_view title);

// The days, as counted from 1970-01-01, at which to label a time axis from
// `first` to `last` drawn at `pixels_per_day`, so that labels `label_width`
// wide never overlap: every day, every second day, Mondays, every other
// Monday, first days of months (every 1, 2, 3 or 6) or of years (every 1, 2,
// 5, 10, ...), the closest spacing that fits.
std::vector<long> date_ticks(long first, long last, double pixels_per_day, double label_width);

// Days since 1970-01-01 of a proleptic Gregorian date, and back as "yyyy-mm-dd".
long days_from_civil(long y, long m, long d);
std::string civil_from_days(long day);
