// The check reads the raw record bytes itself: decoding cuts a text that has
// no NUL, so only the bytes show that it was missing.
#include "data/check.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "store/record.h"
#include "store/record_csv.h"

namespace {

struct TextField {
    Column column;
    std::size_t offset;
    std::size_t size;
};

constexpr TextField kTextFields[] = {
    {kColName, kOffName, kTextSize},         {kColStore, kOffStore, kTextSize},
    {kColDate, kOffDate, kDateSize},         {kColCity, kOffCity, kTextSize},
    {kColComments, kOffComments, kTextSize}, {kColBrand, kOffBrand, kTextSize}};

// The text in quotes, with bytes that would upset a terminal written as \xNN.
std::string shown(const char* text) {
    std::string s = "\"";
    for (const char* p = text; *p != 0; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            s += hex;
        } else {
            s += static_cast<char>(c);
        }
    }
    return s + "\"";
}

// Adds to `faults` what is wrong with the purchase date, or nothing.
void check_date(const char* date, std::vector<std::string>& faults) {
    std::size_t n = std::strlen(date);
    bool digits = n == 8 && std::strspn(date, "0123456789") == 8;
    if (!digits) {
        faults.push_back("date_purchased " + shown(date) + " is not eight digits yyyymmdd");
        return;
    }
    int month = (date[4] - '0') * 10 + (date[5] - '0');
    if (month < 1 || month > 12) {
        faults.push_back("date_purchased " + shown(date) + " has month " +
                         std::string(date + 4, 2) + ", not 01 to 12");
    }
}

void check_price(Column c, float value, std::vector<std::string>& faults) {
    std::string name = kColumnNames[c];
    if (!std::isfinite(value)) {
        faults.push_back(name + " is not finite (" + float_text(value) + ")");
    } else if (value < 0) {
        faults.push_back(name + " is negative (" + float_text(value) + ")");
    }
}

}  // namespace

bool check_data(std::string_view bytes, std::ostream& out) {
    std::size_t count = bytes.size() / kRecordSize;
    std::size_t rest = bytes.size() % kRecordSize;
    bool clean = true;
    std::vector<std::string> faults;
    for (std::size_t r = 0; r < count; r++) {
        const unsigned char* record =
            reinterpret_cast<const unsigned char*>(bytes.data()) + r * kRecordSize;
        faults.clear();
        for (const TextField& f : kTextFields) {
            if (std::memchr(record + f.offset, 0, f.size) == nullptr) {
                faults.push_back(std::string(kColumnNames[f.column]) + " has no NUL within its " +
                                 std::to_string(f.size) + " bytes");
            }
        }
        groceryItem item = {};
        decode_record(record, item);
        check_date(item.item_DatePurchased, faults);
        check_price(kColUnitCost, item.item_UnitCost, faults);
        check_price(kColPricePaid, item.item_actualprice_paid, faults);
        for (const std::string& fault : faults) out << "record " << r + 1 << ": " << fault << "\n";
        if (!faults.empty()) clean = false;
    }
    if (rest != 0) {
        out << "partial record of " << rest << " bytes after record " << count
            << ", which the program ignores\n";
        clean = false;
    }
    out << count << (count == 1 ? " record\n" : " records\n");
    return clean;
}
