// The check reads the raw record bytes itself: decoding cuts a text that has
// no NUL, so only the bytes show that it was missing. Nearly every record has
// nothing to say, and its bytes show that a word at a time; only a record
// with a fault or a warning is decoded and its lines made.
#include "data/check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "data/misread.h"
#include "data/text.h"
#include "store/list_order.h"
#include "store/record.h"
#include "store/record_csv.h"
#include "store/shown_text.h"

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
constexpr std::size_t kNameField = 0, kNoteField = 4;  // their places in kTextFields
static_assert(kOffName + 32 <= kRecordSize && kOffComments + 32 <= kRecordSize,
              "32 bytes of the name and of the note lie within the record");
static_assert(kTextFields[kNameField].column == kColName &&
                  kTextFields[kNoteField].column == kColComments,
              "the name and the note where add takes them");

// The text of a text column of the record.
const char* text_of(const groceryItem& item, Column c) {
    switch (c) {
        case kColName: return item.item_Name;
        case kColStore: return item.item_storeName;
        case kColDate: return item.item_DatePurchased;
        case kColCity: return item.item_City;
        case kColComments: return item.item_Comments;
        default: return item.item_Brand;
    }
}

// Adds to `faults` a text that is not valid UTF-8: the file then cannot be
// exported for tools that read UTF-8, and the text cannot be typed.
void check_utf8(Column c, const char* text, std::size_t width, std::vector<std::string>& faults) {
    std::string_view t = text;
    if (valid_utf8(t)) return;
    std::string fault = std::string(kColumnNames[c]) + " " + shown(t) + " is not valid UTF-8";
    std::size_t lead = t.size();
    while (lead > 0 && t.size() - lead < 3 &&
           (static_cast<unsigned char>(t[lead - 1]) & 0xC0) == 0x80) {
        lead--;
    }
    if (t.size() == width - 1 && lead > 0 && static_cast<unsigned char>(t[lead - 1]) >= 0xC0 &&
        valid_utf8(t.substr(0, lead - 1))) {
        fault += ": it ends inside a character, as an answer cut at the field's width does";
    }
    faults.push_back(fault);
}

// Adds to `faults` a text holding a control byte, by the first one: the
// program shows it as '?', and import refuses it.
void check_control(Column c, const char* text, std::vector<std::string>& faults) {
    for (const char* p = text; *p != '\0'; p++) {
        const unsigned char b = static_cast<unsigned char>(*p);
        if (!is_control_byte(b)) continue;
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x", b);
        faults.push_back(std::string(kColumnNames[c]) + " " + shown(text) +
                         " holds the control byte " + hex);
        return;
    }
}

// Adds to `faults` what is wrong with the purchase date, or nothing.
void check_date(const char* date, std::vector<std::string>& faults) {
    switch (date_form(date)) {
        case DateForm::kGood: break;
        case DateForm::kNotEightDigits:
            faults.push_back("date_purchased " + shown(date) + " is not eight digits yyyymmdd");
            break;
        case DateForm::kBadMonth:
            faults.push_back("date_purchased " + shown(date) + " has month " +
                             std::string(date + 4, 2) + ", not 01 to 12");
            break;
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

// Writes the faults and warnings of record `r` (counted from 0), decoded in
// full. True when it has a fault.
bool report_record(const unsigned char* record, std::size_t r, std::ostream& out) {
    std::vector<std::string> faults;
    for (const TextField& f : kTextFields) {
        if (std::memchr(record + f.offset, 0, f.size) == nullptr) {
            faults.push_back(std::string(kColumnNames[f.column]) + " has no NUL within its " +
                             std::to_string(f.size) + " bytes");
        }
    }
    groceryItem item = {};
    decode_record(record, item);
    for (const TextField& f : kTextFields) {
        check_utf8(f.column, text_of(item, f.column), f.size, faults);
        // A date holding one is not eight digits, and said so below.
        if (f.column != kColDate) check_control(f.column, text_of(item, f.column), faults);
    }
    check_date(item.item_DatePurchased, faults);
    check_price(kColUnitCost, item.item_UnitCost, faults);
    check_price(kColPricePaid, item.item_actualprice_paid, faults);
    for (const std::string& fault : faults) out << "record " << r + 1 << ": " << fault << "\n";
    if (std::strcmp(item.item_Name, "0") == 0) {
        out << "record " << r + 1
            << ": warning: name \"0\" is what a spreadsheet makes of \"000000\"\n";
    }
    for (const TextField& f : kTextFields) {
        if (f.column == kColDate) continue;  // a date of '?' is a fault, said above
        std::string w = misread_warning(kColumnNames[f.column], text_of(item, f.column), "");
        if (!w.empty()) out << "record " << r + 1 << ": warning: " << w << "\n";
    }
    return !faults.empty();
}

constexpr std::size_t kNotQuiet = static_cast<std::size_t>(-1);

// The length of the text in the text field at `field` when the first byte of
// the field that is not printable ASCII (0x20 to 0x7e) is its NUL, else
// kNotQuiet. Such a text is valid UTF-8, holds no control byte and no UTF-8
// that could have been misread. Eight bytes at a time, the last word
// overlapping the one before it so as to stay inside the field.
std::size_t printable_length(const unsigned char* field) {
    constexpr uint64_t kEach = 0x0101010101010101u, kHigh = 0x80 * kEach;
    static_assert(kTextSize > 8 && kTextSize <= 32, "a text field is four words at most");
    for (std::size_t at = 0; at < kTextSize; at += 8) {
        const std::size_t k = std::min(at, kTextSize - 8);
        const uint64_t word = load_little_endian64(field + k);
        // A printable byte b sets no flag: b + 0x60 has its high bit set, b + 1
        // clear. Every byte below the first flagged one is printable, so no sum
        // carries into that one and it is flagged for what it is.
        uint64_t flags = (word | ~(word + 0x60 * kEach) | (word + kEach)) & kHigh;
        flags &= ~uint64_t{0} << (8 * (at - k));  // the bytes tested in the word before
        if (flags != 0) {
            const std::size_t n = k + static_cast<std::size_t>(__builtin_ctzll(flags)) / 8;
            return field[n] == 0 ? n : kNotQuiet;
        }
    }
    return kNotQuiet;
}

// True when the date field at `field` holds eight digits with a month 01 to
// 12 and then its NUL: a date date_form takes as good, told without a search.
bool good_date(const unsigned char* field) {
    for (std::size_t k = 0; k < 8; k++) {
        if (static_cast<unsigned>(field[k] - '0') > 9) return false;
    }
    const int month = (field[4] - '0') * 10 + (field[5] - '0');
    return field[8] == 0 && month >= 1 && month <= 12;
}

bool fit_price(float value) {
    return std::isfinite(value) && !(value < 0);
}

// True when report_record would write nothing for the record: told without
// decoding it or making a message, as for nearly every record of a file.
// `name` and `note` then get the lengths of its name and its note.
bool quiet(const unsigned char* record, std::size_t& name, std::size_t& note) {
    for (std::size_t k = 0; k < std::size(kTextFields); k++) {
        const unsigned char* field = record + kTextFields[k].offset;
        if (kTextFields[k].column == kColDate) {
            if (!good_date(field)) return false;
            continue;
        }
        const std::size_t n = printable_length(field);
        if (n == kNotQuiet || field[0] == '?') return false;  // '?' may be all it holds
        if (k == kNameField) name = n;
        if (k == kNoteField) note = n;
    }
    const bool zero_name = name == 1 && record[kOffName] == '0';
    return !zero_name && fit_price(load_float(record + kOffUnitCost)) &&
           fit_price(load_float(record + kOffPricePaid));
}

}  // namespace

bool check_data(std::string_view bytes, std::ostream& out) {
    DataCheck check;
    for (std::size_t r = 0; r < bytes.size() / kRecordSize; r++) {
        check.add(reinterpret_cast<const unsigned char*>(bytes.data()) + r * kRecordSize, out);
    }
    check.finish(bytes.size() % kRecordSize, out);
    out << record_count(check.count());
    return check.clean();
}

void DataCheck::add(const unsigned char* record, std::ostream& out) {
    const std::size_t r = count_++;
    const char* name = reinterpret_cast<const char*>(record + kOffName);
    const char* note = reinterpret_cast<const char*>(record + kOffComments);
    std::size_t name_length = 0, note_length = 0;
    if (!quiet(record, name_length, note_length)) {
        if (report_record(record, r, out)) clean_ = false;
        // As decoding takes them, a text without its NUL cut short.
        name_length = strnlen(name, kTextSize - 1);
        note_length = strnlen(note, kTextSize - 1);
    }
    // The first eight bytes tell most names from the list's ends at once.
    const uint64_t key = name_key(record + kOffName);
    const std::string_view name_text(name, name_length);
    if (r == 0 || key < first_key_ || (key == first_key_ && first_.compare(name_text) > 0)) {
        first_ = name_text;
        first_key_ = key;
    }
    if (r == 0 || key > last_key_ || (key == last_key_ && last_.compare(name_text) < 0)) {
        last_ = name_text;
        last_key_ = key;
    }
    notes_.add_fields(record + kOffName, name_length, record + kOffComments, note_length);
}

void DataCheck::finish(std::size_t rest, std::ostream& out) {
    for (const std::string& w : sentinel_warnings(count_ > 0 ? first_.c_str() : nullptr,
                                                  count_ > 0 ? last_.c_str() : nullptr)) {
        out << w << "\n";
    }
    if (rest != 0) {
        out << "partial record of " << rest << " bytes after record " << count_
            << ", which the program ignores\n";
        clean_ = false;
    }
}

std::string record_count(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " record\n" : " records\n");
}

std::vector<std::string> sentinel_warnings(const char* first, const char* last) {
    std::vector<std::string> warnings;
    if (first == nullptr || std::strcmp(first, "000000") != 0) {
        warnings.push_back("warning: no record \"000000\" comes first" +
                           (first != nullptr ? " (" + shown(first) + " does)" : std::string()));
    }
    if (last == nullptr || std::strcmp(last, "zzzzzz") != 0) {
        warnings.push_back("warning: no record \"zzzzzz\" comes last" +
                           (last != nullptr ? " (" + shown(last) + " does)" : std::string()));
    }
    return warnings;
}
