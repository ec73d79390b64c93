// The names of the CSV columns.
#include "data/columns.h"

// Gives each column its CSV name by enum value, and finds the column again by an exact,
// case-sensitive search.
const char* const kColumnNames[kColumnCount] = {
    "name",     "unit_cost",      "store", "date_purchased", "city", "days_until_expiration",
    "comments", "quality_rating", "brand", "price_paid"};

Column column_named(std::string_view name) {
    for (int c = 0; c < kColumnCount; c++) {
        if (name == kColumnNames[c]) return static_cast<Column>(c);
    }
    return kColumnCount;
}
