// The CSV form of records.
#include "store/record_csv.h"

#include <charconv>
#include <cmath>

const char* const kColumnNames[kColumnCount] = {
    "name",     "unit_cost",      "store", "date_purchased", "city", "days_until_expiration",
    "comments", "quality_rating", "brand", "price_paid"};

Column column_named(std::string_view name) {
    for (int c = 0; c < kColumnCount; c++) {
        if (name == kColumnNames[c]) return static_cast<Column>(c);
    }
    return kColumnCount;
}

std::string float_text(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f < 0 ? "-inf" : "inf";
    // Without a format, to_chars gives the shortest text that reads back
    // exactly, and plain digits whenever they are no longer than an exponent.
    char buf[64];
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string csv_header() {
    std::string header;
    for (int c = 0; c < kColumnCount; c++) {
        if (c > 0) header += ',';
        header += kColumnNames[c];
    }
    return header;
}

std::string csv_row(const groceryItem& item) {
    std::string row;
    row += csv_field(item.item_Name) + ',';
    row += float_text(item.item_UnitCost) + ',';
    row += csv_field(item.item_storeName) + ',';
    row += csv_field(item.item_DatePurchased) + ',';
    row += csv_field(item.item_City) + ',';
    row += std::to_string(item.item_days_until_expiration) + ',';
    row += csv_field(item.item_Comments) + ',';
    row += std::to_string(item.item_quality_rating) + ',';
    row += csv_field(item.item_Brand) + ',';
    row += float_text(item.item_actualprice_paid);
    return row;
}

void write_csv(const groceryItem* start, std::ostream& out) {
    out << csv_header() << "\r\n";
    for (const groceryItem* i = start; i != nullptr; i = i->next) out << csv_row(*i) << "\r\n";
}
