// CSV export of the list.
#include "data/csv_export.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/columns.h"

namespace {

// Turns a list of records into CSV text, one row at a time. write_csv passes each text through
// csv_field and each float through float_text, which tries growing digit counts until strtof gives
// back the same bits. The fields are appended by hand in the order of kColumnNames, so a change to
// one must be made to the other.
bool same_bits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

std::string float_text(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f < 0 ? "-inf" : "inf";
    char buf[32];
    // Nine significant digits always identify a float; most values need fewer.
    for (int digits = 1; digits <= 9; digits++) {
        // For 1.0f / 3, seven digits give 0.3333333, which reads back as another float; eight give
        // 0.33333334, which matches and ends the loop.
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
        if (same_bits(std::strtof(buf, nullptr), f)) break;
    }
    return buf;
}

std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        // A quote inside the text is written twice, so say "hi" becomes "say ""hi""".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

void write_csv(const groceryItem* start, std::ostream& out) {
    for (int c = 0; c < kColumnCount; c++) out << (c > 0 ? "," : "") << kColumnNames[c];
    out << "\r\n";
    std::string row;
    for (const groceryItem* i = start; i != nullptr; i = i->next) {
        row.clear();
        row += csv_field(i->item_Name) + ',';
        row += float_text(i->item_UnitCost) + ',';
        row += csv_field(i->item_storeName) + ',';
        row += csv_field(i->item_DatePurchased) + ',';
        row += csv_field(i->item_City) + ',';
        row += std::to_string(i->item_days_until_expiration) + ',';
        row += csv_field(i->item_Comments) + ',';
        row += std::to_string(i->item_quality_rating) + ',';
        row += csv_field(i->item_Brand) + ',';
        row += float_text(i->item_actualprice_paid) + "\r\n";
        out << row;
    }
}
