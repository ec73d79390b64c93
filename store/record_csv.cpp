// The CSV form of records. Export writes a million of them in less than the
// time the program takes to load them, so rows are written straight into one
// buffer, without a string per field.
#include "store/record_csv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "store/record.h"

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

// Writes f at `out` when it is the float nearest to a whole number of
// hundredths of at most six digits, as prices are, and returns the end; null
// otherwise. Two texts of at most six significant digits never read back to
// the same float, so that text, its trailing zeros dropped, is the shortest
// that reads back to f, the one to_chars gives; below 10^4 plain digits are
// never longer than an exponent.
char* put_hundredths(char* out, float f) {
    if (!(f > -10000.0f && f < 10000.0f) || f == 0.0f) return nullptr;
    const long hundredths = std::lround(static_cast<double>(f) * 100.0);
    if (static_cast<float>(static_cast<double>(hundredths) / 100.0) != f) return nullptr;
    unsigned long rest = static_cast<unsigned long>(hundredths < 0 ? -hundredths : hundredths);
    if (hundredths < 0) *out++ = '-';
    out = std::to_chars(out, out + 8, rest / 100).ptr;
    rest %= 100;
    if (rest != 0) {
        *out++ = '.';
        *out++ = static_cast<char>('0' + rest / 10);
        if (rest % 10 != 0) *out++ = static_cast<char>('0' + rest % 10);
    }
    return out;
}

// Writes float_text(f) at `out`, which has room for 64 bytes; returns the end.
char* put_float(char* out, float f) {
    if (std::isnan(f)) return std::copy_n("nan", 3, out);
    if (std::isinf(f)) return f < 0 ? std::copy_n("-inf", 4, out) : std::copy_n("inf", 3, out);
    if (char* end = put_hundredths(out, f)) return end;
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

// The export's rows gather in one buffer and go to the stream once this much
// is filled; the buffer has a row's room beyond it.
constexpr std::size_t kBufferSize = 1 << 16;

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

// The bytes of an eight-byte word that equal `c` have their top bit set in
// the result, and the lowest such byte is always found; higher ones may be
// marked wrongly only above a true one.
uint64_t bytes_equal(uint64_t word, unsigned char c) {
    const uint64_t x = word ^ (0x0101010101010101u * c);
    return (x - 0x0101010101010101u) & ~x & 0x8080808080808080u;
}

// The bytes that end a plain field: NUL, line ends, the quote, the comma and
// the separator.
uint64_t stop_bytes(uint64_t word, char separator) {
    return bytes_equal(word, '\0') | bytes_equal(word, '\r') | bytes_equal(word, '\n') |
           bytes_equal(word, '"') | bytes_equal(word, ',') |
           bytes_equal(word, static_cast<unsigned char>(separator));
}

// The place of the first byte of field[0..N) that ends a plain field, or N.
// Eight bytes are tested at once; each word is read in the field's byte
// order, the first byte as the lowest.
template <std::size_t N>
std::size_t first_stop(const char (&field)[N], char separator) {
    std::size_t k = 0;
    for (; k + 8 <= N; k += 8) {
        const uint64_t stops = stop_bytes(load_little_endian64(field + k), separator);
        if (stops != 0) return k + static_cast<std::size_t>(__builtin_ctzll(stops)) / 8;
    }
    for (; k < N; k++) {
        // A word of the one byte: its lowest byte's mark is exact.
        if (stop_bytes(static_cast<unsigned char>(field[k]), separator) & 0x80) return k;
    }
    return N;
}

// Writes the text of a field, up to its NUL, at `out` as one CSV field,
// quoted when it holds a comma, the separator, a quote or a line end;
// returns the end.
template <std::size_t N>
char* put_field(char* out, const char (&field)[N], char separator) {
    const std::size_t n = first_stop(field, separator);
    if (n == N || field[n] == '\0') {
        std::memcpy(out, field, n);
        return out + n;
    }
    return put_quoted(out, field, strnlen(field, N));
}

char* put_int(char* out, int n) {
    return std::to_chars(out, out + 8, n).ptr;
}

// Writes price_text(f, format) at `out` as one field, quoted when its
// decimal comma is also the separator; returns the end.
char* put_price(char* out, float f, const CsvFormat& format) {
    if (!format.decimal_comma) return put_float(out, f);
    char text[64];
    char* const end = put_float(text, f);
    char* const point = std::find(text, end, '.');
    if (point == end) return std::copy(text, end, out);
    *point = ',';
    if (format.separator == ',') return put_quoted(out, text, static_cast<std::size_t>(end - text));
    return std::copy(text, end, out);
}

// Writes the record's ten fields as one row, without a line end, at `out`,
// which has room for kRowMost bytes; returns the end.
char* put_row(char* out, const groceryItem& item, const CsvFormat& format) {
    const char sep = format.separator;
    out = put_field(out, item.item_Name, sep);
    *out++ = sep;
    out = put_price(out, item.item_UnitCost, format);
    *out++ = sep;
    out = put_field(out, item.item_storeName, sep);
    *out++ = sep;
    out = put_field(out, item.item_DatePurchased, sep);
    *out++ = sep;
    out = put_field(out, item.item_City, sep);
    *out++ = sep;
    out = put_int(out, item.item_days_until_expiration);
    *out++ = sep;
    out = put_field(out, item.item_Comments, sep);
    *out++ = sep;
    out = put_int(out, item.item_quality_rating);
    *out++ = sep;
    out = put_field(out, item.item_Brand, sep);
    *out++ = sep;
    return put_price(out, item.item_actualprice_paid, format);
}

}  // namespace

std::string price_text(float f, const CsvFormat& format) {
    std::string text = float_text(f);
    if (format.decimal_comma) std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

std::string csv_field(std::string_view text, const CsvFormat& format) {
    const char stops[] = {',', '"', '\r', '\n', format.separator};
    if (text.find_first_of(std::string_view(stops, sizeof stops)) == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted(2 * text.size() + 2, '\0');
    quoted.resize(
        static_cast<std::size_t>(put_quoted(&quoted[0], text.data(), text.size()) - quoted.data()));
    return quoted;
}

std::string csv_header(const CsvFormat& format) {
    std::string header;
    for (int c = 0; c < kColumnCount; c++) {
        if (c > 0) header += format.separator;
        header += kColumnNames[c];
    }
    return header;
}

std::string csv_row(const groceryItem& item, const CsvFormat& format) {
    char row[kRowMost];
    return std::string(row, put_row(row, item, format));
}

CsvWriter::CsvWriter(std::ostream& out, const CsvFormat& format)
    : out_(out), format_(format), buffer_(kBufferSize + kRowMost) {}

void CsvWriter::header() {
    // The header is shorter than a row at its longest, so it fits as a row does.
    const std::string text = csv_header(format_) + "\r\n";
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
    if (used_ >= kBufferSize) flush();
}

void CsvWriter::row(const groceryItem& item) {
    char* const begin = buffer_.data();
    char* end = put_row(begin + used_, item, format_);
    *end++ = '\r';
    *end++ = '\n';
    used_ = static_cast<std::size_t>(end - begin);
    if (used_ >= kBufferSize) flush();
}

void CsvWriter::flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(used_));
    used_ = 0;
}

void write_csv(const groceryItem* start, std::ostream& out, const CsvFormat& format) {
    CsvWriter writer(out, format);
    writer.header();
    for (const groceryItem* i = start; i != nullptr; i = i->next) writer.row(*i);
    writer.flush();
}
