// The CSV form of records. Export writes a million of them in about the
// time the program takes to load them, so rows are written straight into one
// buffer, without a string per field, and most floats without the general
// shortest-text search.
#include "store/record_csv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

const char* const kColumnNames[kColumnCount] = {
    "name",     "unit_cost",      "store", "date_purchased", "city", "days_until_expiration",
    "comments", "quality_rating", "brand", "price_paid"};

Column column_named(std::string_view name) {
    for (int c = 0; c < kColumnCount; c++) {
        if (name == kColumnNames[c]) return static_cast<Column>(c);
    }
    return kColumnCount;
}

namespace {

// The text of `f` at `out` when it is a price-like value, 0.001 to 10000 in
// size with at most four decimals, which is what most records hold; the end
// of the text, or null for every other value. The text is the one to_chars
// gives: in that range the shortest digits that read back are the fewest
// decimals that do, nearest first, and plain digits are never longer than an
// exponent. Exact in doubles: f * 10^k and the distances fit 53 bits.
char* put_decimal(char* out, float f) {
    double x = std::fabs(static_cast<double>(f));
    if (!(x >= 0.001 && x < 10000)) return nullptr;
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    // A power of two has a closer neighbour below than above: to_chars decides.
    if ((bits & 0x7FFFFF) == 0) return nullptr;
    int exponent = static_cast<int>(bits >> 23 & 0xFF) - 127;  // f is normal in this range
    // Half the spacing of floats at f, 2^(exponent - 24), built as a double's bits.
    uint64_t half_ulp_bits = static_cast<uint64_t>(exponent - 24 + 1023) << 52;
    double half_ulp;
    std::memcpy(&half_ulp, &half_ulp_bits, sizeof half_ulp);
    static const double kPowers[] = {1, 10, 100, 1000, 10000};
    for (int k = 0; k <= 4; k++) {
        double scaled = x * kPowers[k];
        long v = static_cast<long>(scaled + 0.5);
        double off = std::fabs(static_cast<double>(v) - scaled);
        double room = half_ulp * kPowers[k];
        if (off == 0.5 || off == room) return nullptr;  // a tie: to_chars decides
        if (off > room) continue;
        // v / 10^k reads back to f: write it with k decimals.
        char digits[16];
        char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        int n = static_cast<int>(end - digits);
        if (f < 0) *out++ = '-';
        if (n <= k) {
            *out++ = '0';
            *out++ = '.';
            for (int z = n; z < k; z++) *out++ = '0';
            return std::copy(digits, end, out);
        }
        out = std::copy(digits, end - k, out);
        if (k == 0) return out;
        *out++ = '.';
        return std::copy(end - k, end, out);
    }
    return nullptr;
}

// Writes float_text(f) at `out`, which has room for 64 bytes; returns the end.
char* put_float(char* out, float f) {
    if (std::isnan(f)) return std::copy_n("nan", 3, out);
    if (std::isinf(f)) return f < 0 ? std::copy_n("-inf", 4, out) : std::copy_n("inf", 3, out);
    if (char* end = put_decimal(out, f)) return end;
    // Without a format, to_chars gives the shortest text that reads back
    // exactly, and plain digits whenever they are no longer than an exponent.
    return std::to_chars(out, out + 64, f).ptr;
}

}  // namespace

std::string float_text(float f) {
    char buf[64];
    return std::string(buf, put_float(buf, f));
}

namespace {

// The most bytes one row takes: six texts quoted with every byte a doubled
// quote, two floats, two numbers, the commas and the line end.
constexpr std::size_t kRowMost = 6 * (2 * kTextSize + 2) + 2 * 64 + 2 * 8 + 16;

// Writes the text at `out` as one CSV field, quoted with its quotes doubled.
char* put_quoted(char* out, const char* text, std::size_t n) {
    *out++ = '"';
    for (std::size_t k = 0; k < n; k++) {
        if (text[k] == '"') *out++ = '"';
        *out++ = text[k];
    }
    *out++ = '"';
    return out;
}

// Writes the NUL-terminated text of a field at `out` as one CSV field,
// quoted when it holds a comma, a quote or a line end; returns the end.
char* put_field(char* out, const char* text) {
    // The bytes that end a plain field: NUL, line ends, the quote and the comma.
    static constexpr struct Stops {
        bool at[256] = {};
        constexpr Stops() : at() { at[0] = at['\r'] = at['\n'] = at['"'] = at[','] = true; }
    } kStops;
    std::size_t n = 0;
    for (; !kStops.at[static_cast<unsigned char>(text[n])]; n++) out[n] = text[n];
    if (text[n] == 0) return out + n;
    return put_quoted(out, text, std::strlen(text));
}

char* put_int(char* out, int n) {
    return std::to_chars(out, out + 8, n).ptr;
}

// Writes the record's ten fields as one row, without a line end, at `out`,
// which has room for kRowMost bytes; returns the end.
char* put_row(char* out, const groceryItem& item) {
    out = put_field(out, item.item_Name);
    *out++ = ',';
    out = put_float(out, item.item_UnitCost);
    *out++ = ',';
    out = put_field(out, item.item_storeName);
    *out++ = ',';
    out = put_field(out, item.item_DatePurchased);
    *out++ = ',';
    out = put_field(out, item.item_City);
    *out++ = ',';
    out = put_int(out, item.item_days_until_expiration);
    *out++ = ',';
    out = put_field(out, item.item_Comments);
    *out++ = ',';
    out = put_int(out, item.item_quality_rating);
    *out++ = ',';
    out = put_field(out, item.item_Brand);
    *out++ = ',';
    return put_float(out, item.item_actualprice_paid);
}

}  // namespace

std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted(2 * text.size() + 2, '\0');
    quoted.resize(
        static_cast<std::size_t>(put_quoted(&quoted[0], text.data(), text.size()) - quoted.data()));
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
    char row[kRowMost];
    return std::string(row, put_row(row, item));
}

void write_csv(const groceryItem* start, std::ostream& out) {
    // The rows gather in one buffer, written about a megabyte at a time.
    constexpr std::size_t kChunk = 1 << 20;
    std::string header = csv_header() + "\r\n";
    std::unique_ptr<char[]> buffer(new char[kChunk + kRowMost]);
    char* end = std::copy(header.begin(), header.end(), buffer.get());
    for (const groceryItem* i = start; i != nullptr; i = i->next) {
        end = put_row(end, *i);
        *end++ = '\r';
        *end++ = '\n';
        if (static_cast<std::size_t>(end - buffer.get()) >= kChunk) {
            out.write(buffer.get(), end - buffer.get());
            end = buffer.get();
        }
    }
    out.write(buffer.get(), end - buffer.get());
}
