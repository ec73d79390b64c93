// libcsv in strict mode reads the fields. It stops at the first quote out of
// place, since the fields after it can no longer be told apart; where it
// stops, the bytes around tell which kind of quote problem it is, and the
// field is shown as it stands.
//
// libcsv's callbacks give a field's bytes but not where it stood, so the
// reader follows along: a field takes its bytes, two more and one per quote
// inside when it is quoted, then the separator after it; a row takes its line
// end; blank lines before a row are skipped. From that position the line of
// a row or of a problem is counted.
//
// The text comes in pieces, handed to libcsv at most 64 KiB at a time. The
// reader keeps the bytes from the first one no callback has accounted for,
// which is the start of the field being read, so what it holds is one field
// and one slice at most. A field that has not ended yet is measured after
// every slice, so that a field without end is refused as soon as it passes
// the limit, not when it ends.
//
// Most lines hold no quote, and those are not handed to libcsv at all:
// between rows, the reader finds the separators and line ends of the lines
// ahead 64 bytes at a time and hands on each line's fields as views of the
// text, counting lines as libcsv's reading counts them. The first line that
// holds a quote, passes a limit or has not ended yet goes to libcsv, a line
// at a time, until libcsv is between rows again. A field is measured at the
// same places whichever way the slice was read, so the reading stops at the
// same place with the same problem.
#include "data/csv_read.h"

#include <csv.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <exception>
#include <new>

#include "data/text.h"

namespace {

constexpr std::size_t kSlice = 65536;        // the most libcsv is handed at a time
constexpr std::size_t kQuoteShown = 40;      // the bytes a quote problem shows
constexpr std::size_t kOverLimitShown = 60;  // the bytes a limit passed shows

bool line_end(char c) {
    return c == '\n' || c == '\r';
}

std::string where(long line, std::size_t field) {
    return std::to_string(line) + ":" + std::to_string(field) + ": ";
}

// Of up to 64 bytes, bit k for byte k: the stops, at which a line without
// quotes is split or handed to libcsv (the separator, the quote, CR, LF),
// and the odd bytes, the others that are not printable ASCII other than a
// blank.
struct Masks {
    uint64_t stops = 0, odd = 0;
};

Masks masks_of(const char* p, std::size_t n, char separator) {
    Masks m;
#if defined(__SSE2__)
    if (n == 64) {
        const __m128i sep = _mm_set1_epi8(separator), quote = _mm_set1_epi8('"');
        const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
        const __m128i first = _mm_set1_epi8(0x21), last = _mm_set1_epi8(0x7e - 0x21);
        uint64_t printable = 0;
        for (int k = 0; k < 4; k++) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            __m128i stops =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, sep), _mm_cmpeq_epi8(v, quote)),
                             _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
            __m128i from_first = _mm_sub_epi8(v, first);
            __m128i fits = _mm_cmpeq_epi8(_mm_min_epu8(from_first, last), from_first);
            m.stops |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(stops)))
                       << (16 * k);
            printable |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(fits)))
                         << (16 * k);
        }
        m.odd = ~printable & ~m.stops;
        return m;
    }
#endif
    for (std::size_t k = 0; k < n; k++) {
        char c = p[k];
        uint64_t bit = uint64_t{1} << k;
        if (c == separator || c == '"' || line_end(c)) {
            m.stops |= bit;
        } else if (static_cast<unsigned char>(c) - 0x21u >= 0x7fu - 0x21u) {
            m.odd |= bit;
        }
    }
    return m;
}

// The bits of the 64 bytes from `window` on that stand at `from` or after.
uint64_t bits_from(std::size_t from, std::size_t window) {
    if (from <= window) return ~uint64_t{0};
    return from - window >= 64 ? 0 : ~uint64_t{0} << (from - window);
}

// No byte counts as a blank to be trimmed: a field holds exactly what was written.
int no_space(unsigned char) {
    return 0;
}

}  // namespace

struct CsvReader::Reader {
    std::function<void(const CsvFields&)> on_row;
    CsvLimits limits;
    char separator;
    CsvPath path;
    csv_parser p;
    std::string lead;  // the first bytes, until they tell whether a byte order mark begins
    bool lead_done = false;
    std::string held;                     // the bytes from `base` on that are still needed
    std::size_t base = 0;                 // positions count from the first byte after the mark
    std::size_t at = 0;                   // the first byte no callback has accounted for
    std::size_t counted = 0;              // lines are counted up to here
    long line = 1;                        // the line of the byte at `counted`
    char before = '\0';                   // the byte before `counted`
    std::size_t line_begin = 0;           // where the line being read begins
    std::string row_bytes;                // the fields libcsv gave of the row being read
    std::vector<std::size_t> field_ends;  // where each of them ends in row_bytes
    long row_line = 0;
    CsvFields out;               // the row handed on
    std::exception_ptr failure;  // thrown by a callback, to be thrown again once libcsv returns
    bool stopped = false, limit = false;
    std::size_t quote_stop = SIZE_MAX;  // where libcsv stopped at a quote, not yet told
    std::string error;
    long error_line = 0;

    Reader(const std::function<void(const CsvFields&)>& rows, const CsvLimits& l, char sep,
           CsvPath how)
        : on_row(rows), limits(l), separator(sep), path(how) {
        if (csv_init(&p, CSV_STRICT | CSV_STRICT_FINI) != 0) throw std::bad_alloc();
        csv_set_space_func(&p, no_space);
        csv_set_delim(&p, static_cast<unsigned char>(sep));
    }
    ~Reader() { csv_free(&p); }

    std::size_t end() const { return base + held.size(); }
    char byte(std::size_t pos) const { return held[pos - base]; }
    std::string_view bytes(std::size_t from, std::size_t to) const {
        return std::string_view(held).substr(from - base, to - from);
    }

    // The line of the byte at `to`, which lies at or after every byte asked
    // about before. A CR ends a line, and so does an LF that does not follow
    // one: CRLF is one line end.
    long line_at(std::size_t to) {
        for (; counted < to; counted++) {
            char c = byte(counted);
            if (c == '\r' || (c == '\n' && before != '\r')) line++;
            before = c;
        }
        return line;
    }

    // Where the field being read begins.
    std::size_t field_start() {
        if (field_ends.empty()) {
            while (at < end() && line_end(byte(at))) at++;
        }
        return at;
    }

    // The number of the field being read, counting from 1.
    std::size_t field_number() const { return field_ends.size() + 1; }

    // Stops the reading at a limit passed at `line`, showing the bytes `from` to `to`.
    void over(long at_line, const std::string& reason, std::size_t from, std::size_t to) {
        stopped = limit = true;
        error_line = at_line;
        error = where(at_line, field_number()) + reason + ": " +
                shown_cut(bytes(from, to), kOverLimitShown);
    }

    std::string field_too_long() const {
        return "the field is longer than " + std::to_string(limits.field_bytes) + " bytes";
    }

    void take_field(const char* data, std::size_t size) {
        std::size_t start = field_start();
        if (field_ends.empty()) row_line = line_at(start);
        std::size_t raw = size;
        if (start < end() && byte(start) == '"') {
            raw += 2 + static_cast<std::size_t>(std::count(data, data + size, '"'));
        }
        if (size > limits.field_bytes) {
            return over(line_at(start), field_too_long(), start, past_field_limit(start));
        }
        if (field_ends.size() >= limits.row_fields) {
            return over(line_at(start),
                        "the row has more than " + std::to_string(limits.row_fields) + " fields",
                        start, start + raw);
        }
        row_bytes.append(data, size);
        field_ends.push_back(row_bytes.size());
        at = start + raw;
        if (at < end() && byte(at) == separator) at++;
        line_at(at);
    }

    // `end` is the line end that ended the row, or -1 at the end of the text.
    void take_row(int end) {
        out.line = row_line;
        out.printable = false;
        out.fields.clear();
        std::size_t from = 0;
        for (std::size_t to : field_ends) {
            out.fields.push_back(std::string_view(row_bytes).substr(from, to - from));
            from = to;
        }
        on_row(out);
        row_bytes.clear();
        field_ends.clear();
        if (end != -1) at++;
        line_at(at);
    }

    static void end_field(void* data, std::size_t size, void* reader) {
        Reader& r = *static_cast<Reader*>(reader);
        if (r.failure || r.stopped) return;
        try {
            r.take_field(static_cast<const char*>(data), size);
        } catch (...) {
            r.failure = std::current_exception();
        }
    }

    static void end_row(int end, void* reader) {
        Reader& r = *static_cast<Reader*>(reader);
        if (r.failure || r.stopped) return;
        try {
            r.take_row(end);
        } catch (...) {
            r.failure = std::current_exception();
        }
    }

    // Where the text of the field at `start` has passed its limit: the end
    // of its first byte past it, or SIZE_MAX. Quoted, a field holds one byte
    // for each pair of quotes.
    std::size_t past_field_limit(std::size_t start) const {
        if (end() - start <= limits.field_bytes) return SIZE_MAX;
        bool quoted = byte(start) == '"';
        std::size_t size = 0;
        for (std::size_t k = start + (quoted ? 1 : 0); k < end(); k++) {
            if (quoted && byte(k) == '"') {
                if (k + 1 == end() || byte(k + 1) != '"') break;  // its end, or not yet known
                k++;
            }
            if (++size > limits.field_bytes) return k + 1;
        }
        return SIZE_MAX;
    }

    // False, after stopping, when the field not yet ended has passed its limit.
    bool field_fits() {
        std::size_t start = field_start();
        std::size_t passed = past_field_limit(start);
        if (passed == SIZE_MAX) return true;
        over(line_at(start), field_too_long(), start, passed);
        return false;
    }

    // How many bytes of `slice` keep every line within its limit: all of
    // them, or those up to and including the first byte past it.
    std::size_t within_line_limit(std::string_view slice, bool& too_long) {
        if (limits.line_bytes == SIZE_MAX) return slice.size();
        std::size_t pos = end();
        if (pos + slice.size() - line_begin <= limits.line_bytes) {
            // No byte of it can pass the limit: only its last line end counts.
            for (std::size_t k = slice.size(); k > 0; k--) {
                if (line_end(slice[k - 1])) {
                    line_begin = pos + k;
                    break;
                }
            }
            return slice.size();
        }
        for (std::size_t k = 0; k < slice.size(); k++) {
            if (line_end(slice[k])) {
                line_begin = pos + k + 1;
            } else if (pos + k - line_begin >= limits.line_bytes) {
                too_long = true;
                return k + 1;
            }
        }
        return slice.size();
    }

    // The bytes no callback needs any more are let go; blank lines before a
    // row count as used at once, so that a run of them is not held.
    void forget() {
        field_start();
        line_at(at);
        held.erase(0, at - base);
        base = at;
    }

    // Hands libcsv the bytes of `slice`; false once the reading has stopped.
    bool libcsv_reads(std::string_view slice) {
        std::size_t from = end();
        held.append(slice);
        std::size_t took = csv_parse(&p, slice.data(), slice.size(), end_field, end_row, this);
        if (failure) std::rethrow_exception(failure);
        if (stopped) return false;
        if (took < slice.size()) {
            // Strict mode fails only at a quote out of place; else memory ran out.
            if (csv_error(&p) != CSV_EPARSE) throw std::bad_alloc();
            stopped = true;
            quote_stop = from + took;
            return false;
        }
        return true;
    }

    // True when libcsv holds no part of a row: what follows can be read
    // without it.
    bool between_rows() { return !failure && field_ends.empty() && field_start() == end(); }

    // Counts the line end `c` as line_at() does.
    void pass_line_end(char c) {
        if (c == '\r' || before != '\r') line++;
        before = c;
    }

    // Adds the field of `size` bytes at `p` to `out`; false when it passes a limit.
    bool add_field(const char* p, std::size_t size) {
        if (size > limits.field_bytes || out.fields.size() == limits.row_fields) return false;
        // Set in place: a view made aside and copied in is stored in two
        // halves and loaded whole, and the load waits for both to land.
        out.fields.emplace_back();
        out.fields.back() = std::string_view(p, size);
        return true;
    }

    // Hands on the rows of the whole lines without a quote that `text`
    // begins with, between rows, and says how many bytes they took. It stops
    // before a line that libcsv is to read: one with a quote, one past a
    // limit, or one whose end is not in `text`. Lines are counted as
    // line_at() counts them, and nothing is held. The text is looked at 64
    // bytes at a time, each stop in it taken in turn.
    std::size_t plain_lines(std::string_view text) {
        line_at(end());
        held.clear();
        base = at;
        const char* const p = text.data();
        const std::size_t size = text.size();
        std::size_t window = 0, line_start = 0, field_start = 0;
        Masks m = masks_of(p, std::min<std::size_t>(64, size), separator);
        bool odd = false;  // the line holds an odd byte before the window
        out.fields.clear();
        for (;;) {
            while (m.stops == 0) {
                odd = odd || (m.odd & bits_from(line_start, window)) != 0;
                window += 64;
                if (window >= size) return took(line_start);
                m = masks_of(p + window, std::min<std::size_t>(64, size - window), separator);
            }
            const unsigned bit = static_cast<unsigned>(__builtin_ctzll(m.stops));
            m.stops &= m.stops - 1;
            const std::size_t at_stop = window + bit;
            const char c = p[at_stop];
            if (c == separator) {
                if (!add_field(p + field_start, at_stop - field_start)) return took(line_start);
                field_start = at_stop + 1;
                continue;
            }
            if (c == '"') return took(line_start);
            if (at_stop > line_start) {
                if (!add_field(p + field_start, at_stop - field_start) ||
                    at_stop - line_start > limits.line_bytes) {
                    return took(line_start);
                }
                uint64_t before_stop = (uint64_t{1} << bit) - 1;
                out.line = line;
                out.printable = !odd && (m.odd & bits_from(line_start, window) & before_stop) == 0;
                hand_on_plain_row();
                odd = false;
                before = p[at_stop - 1];
            }
            pass_line_end(c);
            line_start = field_start = at_stop + 1;
        }
    }

    void hand_on_plain_row() {
        try {
            on_row(out);
        } catch (...) {
            failure = std::current_exception();
            throw;
        }
        out.fields.clear();
    }

    // The reading goes on after the `size` bytes that plain_lines() took.
    std::size_t took(std::size_t size) {
        base = at = counted = base + size;
        return size;
    }

    // The bytes of `text` up to and with its first line end, or all of them.
    static std::size_t through_line_end(std::string_view text) {
        std::size_t k = 0;
        while (k < text.size() && !line_end(text[k])) k++;
        return k < text.size() ? k + 1 : k;
    }

    // Reads a slice of the text, with `rest` the bytes after it; false once
    // the reading has stopped. Plain lines are read directly and libcsv is
    // handed the others a line at a time, but a field not yet ended is
    // measured only once the whole slice is read, as when libcsv reads all
    // of it: what a reading stops at does not depend on how it was read.
    bool parse_slice(std::string_view slice, std::string_view rest) {
        while (!slice.empty()) {
            std::size_t n = slice.size();
            if (path == CsvPath::kPlainLinesDirect) {
                if (between_rows()) slice.remove_prefix(plain_lines(slice));
                if (slice.empty()) break;
                n = through_line_end(slice);
            }
            bool read = libcsv_reads(slice.substr(0, n));
            slice.remove_prefix(n);
            if (!read) {
                keep_for_excerpt(slice);
                keep_for_excerpt(rest);
                return false;
            }
            forget();
        }
        return field_fits();
    }

    bool parse(std::string_view piece) {
        while (!piece.empty()) {
            bool too_long = false;
            std::size_t n = within_line_limit(piece.substr(0, kSlice), too_long);
            std::string_view slice = piece.substr(0, n);
            piece.remove_prefix(n);
            if (!parse_slice(slice, piece)) return false;
            if (too_long) {
                std::size_t start = field_start();
                over(line_at(end() - 1),
                     "the line is longer than " + std::to_string(limits.line_bytes) + " bytes",
                     start, end());
                return false;
            }
        }
        return true;
    }

    // The first bytes, once three are there or the text has ended.
    bool pass_lead() {
        lead_done = true;
        std::string_view text = lead;
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        return parse(text);
    }

    // After a quote out of place, the bytes its message shows: the field up
    // to its separator or line end, as far as it is shown.
    void keep_for_excerpt(std::string_view piece) {
        if (quote_stop == SIZE_MAX) return;
        std::size_t need = field_start() + kQuoteShown + 1;
        if (end() < need) held.append(piece.substr(0, need - end()));
    }

    // The end of the field from `from` on: its separator or line end, or
    // the last byte held.
    std::size_t field_end(std::size_t from) const {
        const char stops[] = {separator, '\r', '\n'};
        std::size_t k = held.find_first_of(std::string_view(stops, sizeof stops), from - base);
        return k == std::string::npos ? end() : base + k;
    }

    // The problem where libcsv stopped, at the byte `stop`: a quote in a
    // field that is not quoted, or a byte after a quoted field's closing
    // quote that is neither the separator nor a line end.
    void misplaced_quote(std::size_t stop) {
        std::size_t start = field_start();
        if (byte(start) == '"') {
            error_line = line_at(stop);
            error = where(error_line, field_number()) +
                    "text after the closing quote of a field: " +
                    shown_cut(bytes(start, field_end(stop)), kQuoteShown) +
                    " - a quoted field ends at its closing quote";
            return;
        }
        error_line = line_at(start);
        error = where(error_line, field_number()) +
                "a quote inside a field that does not begin with one: " +
                shown_cut(bytes(start, field_end(start)), kQuoteShown) +
                " - quote the whole field and double the quotes inside it";
    }

    // The problem when the text ends inside a quoted field.
    void unclosed_quote() {
        std::size_t start = field_start();
        error_line = line_at(start);
        error = where(error_line, field_number()) +
                "the quote that opens this field is never closed: " +
                shown_cut(bytes(start, end()), kQuoteShown);
    }
};

CsvReader::CsvReader(const std::function<void(const CsvRow&)>& on_row, const CsvLimits& limits,
                     char separator, CsvPath path)
    : CsvReader(std::function<void(const CsvFields&)>([on_row](const CsvFields& fields) {
                    CsvRow row;
                    row.line = fields.line;
                    row.fields.assign(fields.fields.begin(), fields.fields.end());
                    on_row(row);
                }),
                limits, separator, path) {}

CsvReader::CsvReader(const std::function<void(const CsvFields&)>& on_row, const CsvLimits& limits,
                     char separator, CsvPath path)
    : r_(new Reader(on_row, limits, separator, path)) {}

CsvReader::~CsvReader() = default;

bool CsvReader::feed(std::string_view piece) {
    Reader& r = *r_;
    if (r.stopped) {
        r.keep_for_excerpt(piece);
        return false;
    }
    if (!r.lead_done) {
        std::size_t take = std::min(piece.size(), 3 - r.lead.size());
        r.lead.append(piece.substr(0, take));
        piece.remove_prefix(take);
        if (r.lead.size() < 3) return true;
        if (!r.pass_lead()) {
            r.keep_for_excerpt(piece);
            return false;
        }
    }
    return r.parse(piece);
}

bool CsvReader::finish() {
    Reader& r = *r_;
    if (!r.lead_done) r.pass_lead();
    if (r.quote_stop != SIZE_MAX) {
        r.misplaced_quote(r.quote_stop);
        r.quote_stop = SIZE_MAX;
    }
    if (r.stopped) return false;
    bool closed = csv_fini(&r.p, Reader::end_field, Reader::end_row, &r) == 0;
    if (r.failure) std::rethrow_exception(r.failure);
    if (r.stopped) return false;
    if (!closed) {
        r.stopped = true;
        r.unclosed_quote();
        return false;
    }
    return true;
}

const std::string& CsvReader::error() const {
    return r_->error;
}

long CsvReader::error_line() const {
    return r_->error_line;
}

bool CsvReader::over_limit() const {
    return r_->limit;
}

bool read_csv(std::string_view text, const std::function<void(const CsvRow&)>& on_row,
              std::string& error) {
    CsvReader reader(on_row);
    reader.feed(text);
    if (reader.finish()) return true;
    error = reader.error();
    return false;
}
