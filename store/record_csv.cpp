// The CSV form of records. Export writes a million of them in about the
// time the program takes to load them, so rows are written straight into one
// buffer, without a string per field, and most floats without the general
// shortest-text search.
#include "store/record_csv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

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

// The text of `f` at `out` when it is a price-like value, 0.001 to 1024 in
// size with at most four decimals, as most records hold; the end of the
// text, or null for every other value. The text is the one to_chars gives: in
// that range the shortest digits that read back are the fewest decimals that
// do, and plain digits are never longer than an exponent. Below 1024 half
// the spacing of floats, times 10^4, is under 0.5, so the nearest whole number
// to f * 10^4 is the only one that can read back, and its trailing zeros give
// the fewer decimals. Exact in doubles: f * 10^4 fits 53 bits.
char* put_decimal(char* out, float f) {
    double x = std::fabs(static_cast<double>(f));
    if (!(x >= 0.001 && x < 1024)) return nullptr;
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    // A power of two has a closer neighbour below than above: to_chars decides.
    if ((bits & 0x7FFFFF) == 0) return nullptr;
    // Half the spacing of floats at f, 2^(exponent - 24), times 10^4.
    int exponent = static_cast<int>(bits >> 23 & 0xFF) - 127;  // f is normal in this range
    uint64_t half_ulp_bits = static_cast<uint64_t>(exponent - 24 + 1023) << 52;
    double half_ulp;
    std::memcpy(&half_ulp, &half_ulp_bits, sizeof half_ulp);
    double scaled = x * 10000, room = half_ulp * 10000;
    long v = static_cast<long>(scaled + 0.5);
    double off = std::fabs(static_cast<double>(v) - scaled);
    if (off >= room) return nullptr;  // more than four decimals, or a tie
    int k = 4;
    for (; k > 0 && v % 10 == 0; k--) v /= 10;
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
        constexpr Stops() : at() {
            for (unsigned char c : {'\0', '\r', '\n', '"', ','}) at[c] = true;
        }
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

namespace {

constexpr std::size_t kChunkRecords = 8192;

// The rows of up to kChunkRecords records from `first`, each ended by CRLF.
std::string chunk_text(const groceryItem* first) {
    std::string text(kChunkRecords * kRowMost, '\0');
    char* end = &text[0];
    std::size_t k = 0;
    for (const groceryItem* i = first; i != nullptr && k < kChunkRecords; i = i->next, k++) {
        end = put_row(end, *i);
        *end++ = '\r';
        *end++ = '\n';
    }
    text.resize(static_cast<std::size_t>(end - text.data()));
    return text;
}

// Chunks of rows made by worker threads and written in order by the caller.
// Workers keep at most kAhead chunks ahead of the writing, so the memory held
// stays small whatever the size of the list.
class ChunkWriter {
public:
    explicit ChunkWriter(std::vector<const groceryItem*> firsts)
        : firsts_(std::move(firsts)), texts_(firsts_.size()), done_(firsts_.size(), false) {}

    // Writes every chunk to `out` with `workers` threads formatting them;
    // false, having written nothing, when no thread could be started. Memory
    // running out in a worker is thrown here, as std::bad_alloc.
    bool write(std::ostream& out, unsigned workers) {
        std::vector<std::thread> threads;
        try {
            for (unsigned t = 0; t < workers; t++) threads.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            if (threads.empty()) return false;
        }
        bool failed = false;
        for (std::size_t c = 0; c < firsts_.size() && !failed; c++) {
            std::string text;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [&] { return done_[c]; });
                failed = out_of_memory_;
                text.swap(texts_[c]);
                written_ = c + 1;
                stop_ = failed;
            }
            room_.notify_all();
            if (!failed) out.write(text.data(), static_cast<std::streamsize>(text.size()));
        }
        for (std::thread& t : threads) t.join();
        if (failed) throw std::bad_alloc();
        return true;
    }

private:
    static constexpr std::size_t kAhead = 8;

    void work() {
        for (;;) {
            std::size_t c;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (next_ == firsts_.size() || stop_) return;
                c = next_++;
                room_.wait(lock, [&] { return c < written_ + kAhead || stop_; });
                if (stop_) return;
            }
            std::string text;
            bool failed = false;
            try {
                text = chunk_text(firsts_[c]);
            } catch (const std::bad_alloc&) {
                failed = true;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                texts_[c].swap(text);
                done_[c] = true;
                out_of_memory_ = out_of_memory_ || failed;
            }
            ready_.notify_all();
        }
    }

    std::vector<const groceryItem*> firsts_;  // the first record of each chunk
    std::vector<std::string> texts_;
    std::vector<bool> done_;
    std::size_t next_ = 0, written_ = 0;
    bool out_of_memory_ = false, stop_ = false;
    std::mutex mutex_;
    std::condition_variable ready_, room_;
};

}  // namespace

void write_csv(const groceryItem* start, std::ostream& out) {
    std::string header = csv_header() + "\r\n";
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    std::vector<const groceryItem*> firsts;
    std::size_t k = 0;
    for (const groceryItem* i = start; i != nullptr; i = i->next, k++) {
        if (k % kChunkRecords == 0) firsts.push_back(i);
    }
    // A long list is formatted by a few threads while this one writes.
    unsigned workers = std::min(3u, std::thread::hardware_concurrency());
    if (firsts.size() > 1 && workers > 1 && ChunkWriter(firsts).write(out, workers)) return;
    for (const groceryItem* first : firsts) {
        std::string text = chunk_text(first);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
}
