// Each field is held to what choice 2 could have taken from the keyboard: a
// text is one word (no white space, nothing empty) of valid UTF-8 that fits
// its field, so import refuses what would be cut; numbers are whole words
// that fit; dates are "yyyymmdd" with a real month. A quit word cannot be an
// item name, since typing it at the name prompt ends the entry.
//
// What spreadsheets make of a file is named once for the whole file where
// that is its cause (a semicolon or TAB header, UTF-16), and otherwise per
// field, three of a kind at most, then counted.
//
// The text comes in pieces and nothing of it is kept but the records: the
// first line waits until it is whole (or past the line limit), since the
// checks of the file as a whole look at it before any row is read; a NUL
// byte, found wherever it comes, makes every problem before it moot.
#include "data/import.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>

#include "data/csv_read.h"
#include "data/misread.h"
#include "data/text.h"
#include "store/answers.h"
#include "store/list_order.h"
#include "store/record.h"
#include "store/record_csv.h"
#include "store/shown_text.h"

namespace {

constexpr std::size_t kShownOfAKind = 3;
constexpr std::size_t kShownBytes = 60;  // of a field or a header shown in a message

// What is wrong with a field; `kind` groups the problems that are counted
// together past the first few, as "N more COLUMN fields KIND".
struct Fault {
    std::string kind;
    std::string reason;  // follows the column name and the shown text
};

// True when every byte of `field` is a printable ASCII character other than
// a blank: such a field is one word of valid UTF-8, and nothing a spreadsheet
// misreads but a run of '?'. Most fields are, and need no further look.
bool plain_word(std::string_view field) {
    for (char c : field) {
        if (static_cast<unsigned char>(c) - 0x21u >= 0x7fu - 0x21u) return false;
    }
    return !field.empty();
}

// The fault of a field that cannot have been typed as one word, or none;
// `plain` is whether it is a plain_word().
bool word_fault(std::string_view field, bool plain, Fault& fault) {
    if (plain) return false;
    if (field.empty()) {
        fault = {"that are empty", "is empty"};
    } else if (field.find('\0') != std::string::npos) {
        fault = {"with a NUL byte", "holds a NUL byte"};
    } else if (!valid_utf8(field)) {
        fault = {"that are not UTF-8",
                 "is not UTF-8 (Windows-1252 or another encoding?) - save the file as UTF-8"};
    } else {
        for (char c : field) {
            if (is_answer_space(c)) {
                fault = {"with white space",
                         "holds white space, which cannot be typed into one answer"};
                return true;
            }
        }
        // Shown raw, such a byte would be a command to the terminal.
        for (char c : field) {
            if (is_control_byte(static_cast<unsigned char>(c))) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned char>(c));
                fault = {"with a control byte", std::string("holds the control byte ") + hex};
                return true;
            }
        }
        return false;
    }
    return true;
}

bool text_fault(std::string_view field, bool plain, std::size_t width, Fault& fault) {
    if (word_fault(field, plain, fault)) return true;
    if (field.size() <= width) return false;
    fault = {"longer than " + std::to_string(width) + " bytes",
             "is " + std::to_string(field.size()) + " bytes, longer than " + std::to_string(width)};
    return true;
}

// date_form() of a field; eight digits are told here at once.
DateForm form_of_date(std::string_view field) {
    if (field.size() != 8) return date_form(field);
    for (char c : field) {
        if (c < '0' || c > '9') return date_form(field);
    }
    int month = (field[4] - '0') * 10 + (field[5] - '0');
    return month >= 1 && month <= 12 ? DateForm::kGood : DateForm::kBadMonth;
}

bool date_fault(std::string_view field, bool plain, Fault& fault) {
    if (word_fault(field, plain, fault)) return true;
    switch (form_of_date(field)) {
        case DateForm::kGood: return false;
        case DateForm::kNotEightDigits:
            fault = {"that are not yyyymmdd", "is not eight digits yyyymmdd"};
            break;
        case DateForm::kBadMonth:
            fault = {"with a month outside 01 to 12",
                     "has month " + std::string(field.substr(4, 2)) + ", not 01 to 12"};
            break;
    }
    return true;
}

// whole_number() of a field; one of a few digits is read here at once.
WholeNumber short_whole_number(std::string_view field, long lo, long hi, long& value) {
    std::size_t i = !field.empty() && (field[0] == '+' || field[0] == '-') ? 1 : 0;
    if (field.size() <= i || field.size() - i > 9)
        return whole_number(std::string(field), lo, hi, value);
    long n = 0;
    for (std::size_t k = i; k < field.size(); k++) {
        if (field[k] < '0' || field[k] > '9') return WholeNumber::kNotWhole;
        n = n * 10 + (field[k] - '0');
    }
    if (field[0] == '-') n = -n;
    if (n < lo || n > hi) return WholeNumber::kOutOfRange;
    value = n;
    return WholeNumber::kTaken;
}

bool int16_fault(std::string_view field, bool plain, int16_t& value, Fault& fault) {
    if (word_fault(field, plain, fault)) return true;
    long n = 0;
    switch (short_whole_number(field, -32768, 32767, n)) {
        case WholeNumber::kTaken: value = static_cast<int16_t>(n); return false;
        case WholeNumber::kNotWhole:
            fault = {"that are not whole numbers", "is not a whole number"};
            break;
        case WholeNumber::kOutOfRange:
            fault = {"that do not fit -32768 to 32767", "does not fit -32768 to 32767"};
            break;
    }
    return true;
}

// A number written with a decimal comma, as "0,18" or "1.234,56".
bool decimal_comma(std::string_view field) {
    std::size_t start = field[0] == '+' || field[0] == '-' ? 1 : 0;
    std::size_t comma = field.find(',');
    return comma != std::string::npos && field.find(',', comma + 1) == std::string::npos &&
           comma + 1 < field.size() &&
           field.find_first_not_of("0123456789.,", start) == std::string::npos;
}

bool digits(std::string_view s, std::size_t from = 0) {
    return s.size() > from && s.find_first_not_of("0123456789", from) == std::string::npos;
}

// A number with one '.' before three digits, which a decimal-comma locale
// writes as a thousands separator: "1.234", "-12.500".
bool grouped_thousands(std::string_view field) {
    std::size_t start = field[0] == '+' || field[0] == '-' ? 1 : 0;
    std::size_t point = field.find('.', start);
    return point != std::string::npos && point > start && point - start <= 3 &&
           field[start] != '0' && point + 4 == field.size() &&
           digits(field.substr(start, point - start)) && digits(field, point + 1);
}

// The number a field written with a decimal comma stands for, in the form
// strtof reads; false, with `fault` set, when its '.' cannot be told for a
// decimal point or a thousands separator. A '.' alone is a decimal point
// where it cannot be a thousands separator: a spreadsheet writes what a cell
// formatted as text holds as it stands.
bool decimal_comma_number(std::string_view field, std::string& number, Fault& fault) {
    std::size_t start = field[0] == '+' || field[0] == '-' ? 1 : 0;
    bool numeric = field.find_first_not_of("0123456789.,", start) == std::string::npos;
    bool comma = field.find(',') != std::string::npos, point = field.find('.') != std::string::npos;
    if (numeric && comma && point) {
        fault = {"with a thousands separator",
                 "has '.' beside the decimal comma - write it without a thousands separator"};
        return false;
    }
    if (numeric && !comma && grouped_thousands(field)) {
        std::string plain(field);
        plain.erase(std::remove(plain.begin(), plain.end(), '.'), plain.end());
        std::string with_comma(field);
        std::replace(with_comma.begin(), with_comma.end(), '.', ',');
        fault = {"with a '.' that may be a thousands separator",
                 "has a '.' that may be a decimal point or a thousands separator - write " +
                     with_comma + " or " + plain};
        return false;
    }
    number.assign(field.data(), field.size());
    std::replace(number.begin(), number.end(), ',', '.');
    return true;
}

bool float_fault(std::string_view field, bool plain, const CsvFormat& format, float& value,
                 Fault& fault) {
    if (word_fault(field, plain, fault)) return true;
    if (!format.decimal_comma && read_plain_decimal(field, value)) return false;  // most are
    std::string_view number = field;
    std::string written;
    if (format.decimal_comma) {
        if (!decimal_comma_number(field, written, fault)) return true;
        number = written;
    } else if (decimal_comma(field)) {
        fault = {"with a decimal comma", "has a decimal comma - use '.'"};
        return true;
    }
    if (!float_number(number, value)) {
        fault = {"that are not numbers", "is not a number"};
    } else if (!std::isfinite(value)) {
        fault = {"that are not finite", "is not a finite single-precision number"};
    } else {
        return false;
    }
    return true;
}

// The columns of words, which a spreadsheet may have misread.
bool is_text_column(Column c) {
    return c == kColName || c == kColStore || c == kColCity || c == kColComments || c == kColBrand;
}

// Copies a field that fits into a text of an item, with its NUL; the bytes
// after it are left as they were, since the encoding writes them as zeros.
// Short as it is, it is copied in two moves of a fixed size, which may
// overlap, in place of a call.
template <std::size_t N>
void put_text(char (&text)[N], std::string_view field) {
    const char* from = field.data();
    const std::size_t n = field.size();
    if constexpr (N > 16) {  // only a wider text takes 16 bytes or more
        if (n >= 16) {
            std::memcpy(text, from, 16);
            std::memcpy(text + n - 16, from + n - 16, 16);
            text[n] = '\0';
            return;
        }
    }
    if (n >= 8) {
        std::memcpy(text, from, 8);
        std::memcpy(text + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(text, from, 4);
        std::memcpy(text + n - 4, from + n - 4, 4);
    } else {
        for (std::size_t k = 0; k < n; k++) text[k] = from[k];
    }
    text[n] = '\0';
}

// Stores a field into a text of an item; false, with `fault` set, when it
// does not fit there. `plain` is whether it is a plain_word().
template <std::size_t N>
bool take_text(char (&text)[N], std::string_view field, bool plain, Fault& fault) {
    if (text_fault(field, plain, N - 1, fault)) return false;
    put_text(text, field);
    return true;
}

// Stores the field in column `c` of `item`, its prices read as `format`
// says; false, with `fault` set, when it cannot go there, and what it
// stored is not to be used. `plain` is whether it is a plain_word().
bool take_field(Column c, std::string_view field, bool plain, const CsvFormat& format,
                groceryItem& item, Fault& fault) {
    switch (c) {
        case kColName:
            // The quit words are plain and short: no other fault comes first.
            if (is_quit_word(field)) {
                fault = {"with a quit word", "is a quit word, which ends the entry instead"};
                return false;
            }
            return take_text(item.item_Name, field, plain, fault);
        case kColStore: return take_text(item.item_storeName, field, plain, fault);
        case kColCity: return take_text(item.item_City, field, plain, fault);
        case kColComments: return take_text(item.item_Comments, field, plain, fault);
        case kColBrand: return take_text(item.item_Brand, field, plain, fault);
        case kColDate:
            if (date_fault(field, plain, fault)) return false;
            put_text(item.item_DatePurchased, field);
            return true;
        case kColUnitCost: return !float_fault(field, plain, format, item.item_UnitCost, fault);
        case kColPricePaid:
            return !float_fault(field, plain, format, item.item_actualprice_paid, fault);
        case kColExpiration:
            return !int16_fault(field, plain, item.item_days_until_expiration, fault);
        case kColQuality: return !int16_fault(field, plain, item.item_quality_rating, fault);
        case kColumnCount: break;
    }
    return true;
}

std::string at(long line, std::size_t column) {
    return std::to_string(line) + ":" + std::to_string(column) + ": ";
}

// The messages of an import, with the problems of each kind past the first
// few only counted, and all past kListedProblems lines counted on one line.
class Report {
public:
    explicit Report(CsvImport& result) : result_(result) {}

    void problem(long line, const std::string& message) {
        result_.problems++;
        if (!list(message)) rest_.add(line);
    }

    // A problem counted with its kind: "N more SUBJECT KIND".
    void counted(long line, const std::string& subject, const std::string& kind,
                 const std::string& message) {
        result_.problems++;
        Tally& t = tallies_[subject + " " + kind];
        if (t.shown < kShownOfAKind) {
            if (list(message)) {
                t.shown++;
            } else {
                rest_.add(line);
            }
            return;
        }
        // The line that will count the rest of this kind takes its place now,
        // so that the lines stay within the limit.
        if (t.more == 0 && !list("")) {
            rest_.add(line);
            return;
        }
        t.add(line);
    }

    void warning(long line, const std::string& message) {
        if (warnings_ == kListedWarnings) {
            hidden_warnings_.add(line);
            return;
        }
        warnings_++;
        result_.messages.push_back(message);
    }

    // The counts of what was not shown.
    void finish() {
        for (const auto& [what, t] : tallies_) {
            if (t.more > 0) result_.messages.push_back(t.count(what));
        }
        if (rest_.more > 0)
            result_.messages.push_back(rest_.count(rest_.more == 1 ? "problem" : "problems"));
        if (hidden_warnings_.more > 0) {
            result_.messages.push_back(
                hidden_warnings_.count(hidden_warnings_.more == 1 ? "warning" : "warnings"));
        }
    }

    // Starts again from nothing, for a file refused as a whole.
    void clear() {
        result_ = CsvImport();
        tallies_.clear();
        listed_ = warnings_ = 0;
        rest_ = hidden_warnings_ = Tally();
    }

private:
    struct Tally {
        std::size_t shown = 0, more = 0;
        long first_line = 0, last_line = 0;

        void add(long line) {
            if (more == 0) first_line = line;
            more++;
            last_line = line;
        }

        // "and N more WHAT, lines A to B".
        std::string count(const std::string& what) const {
            std::string lines = first_line == last_line ? "line " + std::to_string(first_line)
                                                        : "lines " + std::to_string(first_line) +
                                                              " to " + std::to_string(last_line);
            return "and " + std::to_string(more) + " more " + what + ", " + lines;
        }
    };

    // Lists `message`, or only takes a line for it when it is "". False when
    // the list is full.
    bool list(const std::string& message) {
        if (listed_ == kListedProblems) return false;
        listed_++;
        if (!message.empty()) result_.messages.push_back(message);
        return true;
    }

    CsvImport& result_;
    std::map<std::string, Tally> tallies_;
    std::size_t listed_ = 0, warnings_ = 0;
    Tally rest_, hidden_warnings_;
};

// The columns of the header row, or an empty vector after reporting its problems.
std::vector<Column> header_columns(const CsvFields& header, Report& report) {
    std::vector<Column> columns;
    bool seen[kColumnCount] = {};
    for (std::string_view name : header.fields) {
        Column c = column_named(name);
        if (c != kColumnCount) seen[c] = true;
        columns.push_back(c);
    }
    std::string line = std::to_string(header.line);
    if (std::find(std::begin(seen), std::end(seen), true) == std::end(seen)) {
        std::string text;
        for (std::size_t k = 0; k < header.fields.size(); k++) {
            text += k > 0 ? "," : "";
            text += header.fields[k];
        }
        report.problem(header.line, line + ": the header " + shown_cut(text, kShownBytes) +
                                        " names none of the columns; the first row must be " +
                                        csv_header());
        return {};
    }
    bool bad = false;
    std::fill(std::begin(seen), std::end(seen), false);
    for (std::size_t k = 0; k < columns.size(); k++) {
        std::string_view name = header.fields[k];
        Column c = columns[k];
        std::string where = at(header.line, k + 1);
        if (c == kColumnCount) {
            bad = true;
            if (k == 0 && (name.empty() || name == "Unnamed: 0")) {
                report.problem(header.line,
                               where +
                                   "the first column has no name: it is a row number that a "
                                   "spreadsheet or pandas added - leave it out (pandas: "
                                   "to_csv(index=False))");
            } else if (name.empty()) {
                report.problem(header.line, where + "a column without a name");
            } else {
                report.problem(header.line,
                               where + "unknown column " + shown_cut(name, kShownBytes));
            }
        } else if (seen[c]) {
            bad = true;
            report.problem(header.line, where + "column " + kColumnNames[c] + " named twice");
        }
        if (c != kColumnCount) seen[c] = true;
    }
    std::string missing;
    std::size_t count = 0;
    for (int c = 0; c < kColumnCount; c++) {
        if (seen[c]) continue;
        missing += std::string(count++ > 0 ? ", " : "") + kColumnNames[c];
    }
    if (count > 0) {
        bad = true;
        report.problem(header.line,
                       line + (count == 1 ? ": no column " : ": no columns ") + missing);
    }
    if (bad) columns.clear();
    return columns;
}

bool all_empty(const CsvFields& row) {
    for (std::string_view f : row.fields) {
        if (!f.empty()) return false;
    }
    return true;
}

// For a row with more fields than the header: the hint when a price in it
// looks cut in two by a decimal comma, as "0,18" unquoted in a file of
// commas is; or "".
std::string split_number(const CsvFields& row, const std::vector<Column>& columns,
                         const CsvFormat& format) {
    if (row.fields.size() <= columns.size() || format.separator != ',') return "";
    for (std::size_t k = 0; k + 1 < row.fields.size() && k < columns.size(); k++) {
        if (columns[k] != kColUnitCost && columns[k] != kColPricePaid) continue;
        std::string_view whole = row.fields[k];
        if (digits(whole, whole[0] == '-' ? 1 : 0) && digits(row.fields[k + 1])) {
            std::string number = std::string(whole) + "," + std::string(row.fields[k + 1]);
            return " - " + shown_cut(number, kShownBytes) +
                   " looks like a number with a decimal comma; " +
                   (format.decimal_comma ? "quote it" : "use '.'");
        }
    }
    return "";
}

bool utf16_mark(std::string_view text) {
    return text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF";
}

const char* separator_name(char c) {
    return c == ',' ? "','" : c == ';' ? "';'" : "TAB";
}

// The problem of a header that is separated by something else than
// `separator`, or "".
std::string separator_problem(std::string_view text, char separator) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::string_view header = text.substr(0, text.find_first_of("\r\n"));
    std::size_t commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (char c : header) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        commas += c == ',';
        semicolons += c == ';';
        tabs += c == '\t';
    }
    auto count = [&](char c) { return c == ',' ? commas : c == ';' ? semicolons : tabs; };
    // The most used other separator, a semicolon before a TAB when they tie.
    char other = '\0';
    for (char c : {';', ',', '\t'}) {
        if (c != separator && (other == '\0' || count(c) > count(other))) other = c;
    }
    if (count(other) <= count(separator)) return "";
    std::string problem = std::string("1: the header looks separated by ") + separator_name(other) +
                          " - the file must use ";
    if (separator == ',') return problem + "commas";
    return problem + separator_name(separator) + " as --separator says (" +
           (other == ',' ? std::string("without --separator, commas")
                         : std::string("--separator ") + (other == ';' ? "';'" : "tab") +
                               " reads " + separator_name(other)) +
           ")";
}

// The first line is there to be checked, or enough to tell: a UTF-16 mark
// takes two bytes, a NUL byte is told at once wherever it stands, and a line
// past its limit is refused without its end. `piece` is what `head` ends with.
bool head_ready(std::string_view head, std::string_view piece) {
    if (head.size() < 2 && (head.empty() || head[0] == '\xFF' || head[0] == '\xFE')) return false;
    return piece.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos ||
           head.size() > kMaxLineBytes;
}

// The LFs of `text` before its first NUL byte, and where that stands (npos
// without one), sixteen bytes (SSE2) or eight looked at at once.
long lfs_before_nul(std::string_view text, std::size_t& nul) {
    constexpr uint64_t kOnes = 0x0101010101010101u, kLow7 = 0x7f7f7f7f7f7f7f7fu;
    auto zero_bytes = [](uint64_t w) { return ~(((w & kLow7) + kLow7) | w | kLow7); };
    long lfs = 0;
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
    __m128i sums = zero;  // the LFs found, in two 64-bit halves
    for (; k + 16 <= text.size(); k += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + k));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)) != 0) break;
        __m128i ones = _mm_and_si128(_mm_cmpeq_epi8(v, lf), one);
        sums = _mm_add_epi64(sums, _mm_sad_epu8(ones, zero));
    }
    uint64_t halves[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), sums);
    lfs += static_cast<long>(halves[0] + halves[1]);
#endif
    for (; k + 8 <= text.size(); k += 8) {
        uint64_t w;
        std::memcpy(&w, text.data() + k, 8);
        if (zero_bytes(w) != 0) break;
        // One in the low bit of each LF's byte, summed into the top byte.
        lfs += static_cast<long>((((zero_bytes(w ^ (kOnes * '\n')) >> 7) * kOnes) >> 56));
    }
    for (; k < text.size(); k++) {
        if (text[k] == '\0') {
            nul = k;
            return lfs;
        }
        lfs += text[k] == '\n';
    }
    nul = std::string_view::npos;
    return lfs;
}

}  // namespace

struct CsvImporter::State {
    CsvFormat format;
    CsvImport result;
    Report report{result};
    std::vector<Column> columns;
    bool have_header = false;
    CsvReader reader;
    // The record being read; each row sets every field, as the header names
    // each column once, and the fields of a row with a fault are not used.
    groceryItem item = {};
    // The list order of the records, each name taken as its record is
    // encoded, while it is in the cache.
    LoadOrder order{RecordNames{nullptr, kRecordSize}, 0};
    std::string head;  // the text until its first line is checked
    bool head_checked = false;
    bool csv = true;       // the text goes on to the reader
    bool refused = false;  // refused as a whole: UTF-16 or NUL bytes
    bool done = false;     // the rest of the text can change nothing
    long line = 1;         // of the next byte, counted at LF as the NUL message counts

    explicit State(const CsvFormat& f)
        : format(f),
          reader([this](const CsvFields& row) { take_row(row); },
                 CsvLimits{kMaxFieldBytes, kMaxLineBytes, kMaxColumns}, f.separator) {}

    void take_row(const CsvFields& row);
    void take_record(const CsvFields& row);
    void keep_record();
    // The problem of the field in column k + 1 of the row at `line`.
    void tell_fault(long line, std::size_t k, std::string_view field, const Fault& fault);
    // The warning of a name "0", or of a text a spreadsheet may have misread.
    void tell_warning(long line, std::size_t k, std::string_view field);
    void check_head();
    void take_piece(std::string_view piece);

    // Every problem before is forgotten: this one is the file's.
    void refuse(long at_line, const std::string& problem) {
        report.clear();
        report.problem(at_line, problem);
        refused = done = true;
    }
};

void CsvImporter::State::take_row(const CsvFields& row) {
    if (!have_header) {
        have_header = true;
        columns = header_columns(row, report);
        return;
    }
    if (columns.empty()) return;  // the header is wrong: rows cannot be read
    if (all_empty(row)) {
        result.empty_rows++;
        return;
    }
    std::size_t n = row.fields.size();
    if (n != columns.size()) {
        report.counted(row.line, "rows", "with " + std::to_string(n) + " fields",
                       at(row.line, std::min(n, columns.size()) + 1) + "the row has " +
                           std::to_string(n) + " fields, the header " +
                           std::to_string(columns.size()) + split_number(row, columns, format));
        return;  // its fields stand in the wrong columns: checking them says nothing
    }
    take_record(row);
}

void CsvImporter::State::take_record(const CsvFields& row) {
    Fault fault;
    const Column* in = columns.data();
    const std::size_t n = row.fields.size();
    for (std::size_t k = 0; k < n; k++) {
        const Column c = in[k];
        const std::string_view field = row.fields[k];
        const bool plain = row.printable ? !field.empty() : plain_word(field);
        if (!take_field(c, field, plain, format, item, fault)) {
            tell_fault(row.line, k, field, fault);
        } else if ((c == kColName && field == "0") ||
                   (is_text_column(c) && (!plain || field[0] == '?'))) {
            tell_warning(row.line, k, field);
        }
    }
    if (result.problems == 0) keep_record();
}

// Encodes the record at the end of the block, which may move as it grows,
// and hands its name to the order.
void CsvImporter::State::keep_record() {
    unsigned char* record = result.records.add();
    if (record == nullptr) throw std::bad_alloc();
    encode_record(item, record);
    order.names_at(RecordNames{result.records.record(0) + kOffName, kRecordSize});
    order.add();
}

void CsvImporter::State::tell_fault(long line, std::size_t k, std::string_view field,
                                    const Fault& fault) {
    const char* column = kColumnNames[columns[k]];
    std::string what = field.empty() ? "" : shown_cut(field, kShownBytes) + " ";
    report.counted(line, std::string(column) + " fields", fault.kind,
                   at(line, k + 1) + column + " " + what + fault.reason);
}

void CsvImporter::State::tell_warning(long line, std::size_t k, std::string_view field) {
    if (columns[k] == kColName && field == "0") {
        report.warning(line, at(line, k + 1) +
                                 "warning: name \"0\" is what a spreadsheet makes of \"000000\" - "
                                 "format the column as text");
        return;
    }
    std::string w = misread_warning(kColumnNames[columns[k]], field, " - save the file as UTF-8");
    if (!w.empty()) report.warning(line, at(line, k + 1) + "warning: " + w);
}

// The checks of the file as a whole, then the first line read as CSV. After
// a wrong separator the text is still looked through for a NUL byte, which
// would be the file's one problem.
void CsvImporter::State::check_head() {
    head_checked = true;
    std::string text = std::move(head);
    if (utf16_mark(text)) {
        return refuse(1,
                      "1: the file is UTF-16 (it begins with a UTF-16 byte order mark), not "
                      "UTF-8 - save it as CSV in UTF-8");
    }
    if (text.find('\0') == std::string::npos) {
        std::string problem = separator_problem(text, format.separator);
        if (!problem.empty()) {
            report.problem(1, problem);
            csv = false;
        }
    }
    take_piece(text);
}

// The bytes before a NUL byte go on to the reader; the NUL byte refuses the
// file. After a quote out of place the reader takes what it shows of it,
// and the text is still looked through for a NUL byte.
void CsvImporter::State::take_piece(std::string_view piece) {
    std::size_t nul = 0;
    line += lfs_before_nul(piece, nul);
    std::string_view text = piece.substr(0, nul);
    if (csv && !reader.feed(text) && reader.over_limit()) {
        done = true;
        return;
    }
    if (nul == std::string_view::npos) return;
    refuse(line, std::to_string(line) +
                     ": the file holds NUL bytes, as UTF-16 and other encodings than UTF-8 do - "
                     "save it as CSV in UTF-8");
}

CsvImporter::CsvImporter(const CsvFormat& format) : s_(new State(format)) {}

CsvImporter::~CsvImporter() = default;

bool CsvImporter::add(std::string_view piece) {
    State& s = *s_;
    if (s.done) return false;
    if (s.head_checked) {
        s.take_piece(piece);
    } else {
        s.head.append(piece);
        if (head_ready(s.head, piece)) s.check_head();
    }
    return !s.done;
}

CsvImport CsvImporter::finish() {
    State& s = *s_;
    if (!s.head_checked) s.check_head();
    if (!s.refused) {
        if (s.csv && !s.reader.finish()) s.report.problem(s.reader.error_line(), s.reader.error());
        if (!s.have_header && s.result.problems == 0) s.report.problem(1, "1: no header row");
    }
    s.report.finish();
    if (s.result.problems != 0) {
        s.result.records.clear();
    } else {
        s.result.order = s.order.finish();
    }
    return std::move(s.result);
}

CsvImport records_from_csv(std::string_view text, const CsvFormat& format) {
    CsvImporter importer(format);
    importer.add(text);
    return importer.finish();
}

bool add_as_typed(RecordBlock& rows, std::vector<uint32_t>& order, const groceryItem* start) {
    try {
        place_records_in_order(rows.record(0), order);
    } catch (const std::bad_alloc&) {
        rows.clear();
        return false;
    }
    const std::size_t added = rows.size();
    std::size_t held = 0;
    for (const groceryItem* i = start; i != nullptr; i = i->next) held++;
    if (held == 0) return true;
    const std::size_t n = added + held;
    if (!rows.resize(n)) {
        rows.clear();
        return false;
    }
    // The rows move to the block's end and one merge fills it from the
    // front, a new record before the old ones of its name. A place is filled
    // only after the row that stood there was taken: the places filled never
    // outnumber the old records and the rows taken.
    std::memmove(rows.record(held), rows.record(0), added * kRecordSize);
    const groceryItem* old = start;
    std::size_t r = held;
    for (std::size_t k = 0; k < n; k++) {
        if (r < n && (old == nullptr || std::strcmp(rows.name(r), old->item_Name) <= 0)) {
            if (k != r) std::memcpy(rows.record(k), rows.record(r), kRecordSize);
            r++;
        } else {
            encode_record(*old, rows.record(k));
            old = old->next;
        }
    }
    return true;
}
