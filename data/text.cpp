// UTF-8 decoding and the width table. The wide and zero-width ranges are the
// blocks that terminals draw so, not the full Unicode tables: enough for the
// names of items, stores and areas that people type.
#include "data/text.h"

#include <cstdio>

#include "store/item.h"

// Walks texts one UTF-8 character at a time to check, quote and measure them. utf8_char is the
// shared decoder: valid_utf8, shown and display_width call it at the front of a view and drop the
// bytes it took until the view is empty. On a malformed start it returns 0 and leaves `code`
// untouched; valid_utf8 then stops, while the other two step over one byte so that their loops
// still end. display_width adds up the widths char_columns finds in the two range tables.
std::size_t utf8_char(std::string_view text, unsigned long& code) {
    if (text.empty()) return 0;
    unsigned char c = static_cast<unsigned char>(text[0]);
    if (c < 0x80) {
        code = c;
        return 1;
    }
    // The lead byte's top bits give the length: 110 for two bytes, 1110 for three, 11110 for four.
    // A stray continuation byte matches none and gives 0.
    std::size_t len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || len > text.size()) return 0;
    // Strips the length bits: for 0xE2 the mask is 0x0F and cp starts at 2; the bytes 0x82 and
    // 0xAC then bring it to 0x20AC.
    unsigned long cp = c & (0x7Fu >> len);
    for (std::size_t j = 1; j < len; j++) {
        unsigned char b = static_cast<unsigned char>(text[j]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (b & 0x3F);
    }
    // Indexed by length, the least code point that needs it: 0xC0 0x80 decodes to 0, below 0x80,
    // and is refused as overlong.
    static const unsigned long kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    code = cp;
    return len;
}

DateForm date_form(std::string_view date) {
    if (date.size() != 8 || date.find_first_not_of("0123456789") != std::string_view::npos) {
        return DateForm::kNotEightDigits;
    }
    int month = (date[4] - '0') * 10 + (date[5] - '0');
    // The day is not judged: "20250299" is kGood.
    return month >= 1 && month <= 12 ? DateForm::kGood : DateForm::kBadMonth;
}

bool valid_utf8(std::string_view text) {
    while (!text.empty()) {
        unsigned long code;
        std::size_t len = utf8_char(text, code);
        if (len == 0) return false;
        text.remove_prefix(len);
    }
    return true;
}

std::string shown(std::string_view text) {
    std::string s = "\"";
    while (!text.empty()) {
        // A failed decode leaves this 0, which is neither quote nor backslash, so the malformed
        // byte reaches the hex branch.
        unsigned long code = 0;
        std::size_t len = utf8_char(text, code);
        bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
        if (code == '"' || code == '\\') {
            s += '\\';
            s += static_cast<char>(code);
        } else if (len == 0 || control) {
            if (len == 0) len = 1;
            // A C1 control takes two bytes, so U+0085 comes out as \xc2\x85.
            for (std::size_t j = 0; j < len; j++) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(text[j]));
                s += hex;
            }
        } else {
            s.append(text.substr(0, len));
        }
        text.remove_prefix(len);
    }
    return s + "\"";
}

std::string shown_cut(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return shown(text);
    return shown(text.substr(0, cut_length(text, limit))) + "...";
}

namespace {

struct Range {
    unsigned long first, last;
};

constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x2600, 0x2601},   {0x2614, 0x2615},   {0x2E80, 0x303E},   {0x3041, 0x33FF},
    {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},
    {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD}};

constexpr Range kZero[] = {{0x0300, 0x036F}, {0x0483, 0x0489},  {0x0591, 0x05BD}, {0x0610, 0x061A},
                           {0x064B, 0x065F}, {0x0E31, 0x0E31},  {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E},
                           {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},  {0x200B, 0x200F}, {0x20D0, 0x20FF},
                           {0x302A, 0x302D}, {0x3099, 0x309A},  {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
                           {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF}};

template <std::size_t N>
bool in(const Range (&ranges)[N], unsigned long code) {
    for (const Range& r : ranges) {
        if (code >= r.first && code <= r.last) return true;
    }
    return false;
}

}  // namespace

int char_columns(unsigned long code) {
    // Tested first because the tables overlap: U+302A also lies in the wide range 0x2E80 to
    // 0x303E, yet must count 0.
    if (in(kZero, code)) return 0;
    return in(kWide, code) ? 2 : 1;
}

std::size_t display_width(std::string_view text) {
    std::size_t n = 0;
    while (!text.empty()) {
        unsigned long code = 0;
        std::size_t len = utf8_char(text, code);
        if (len == 0) {
            n++;
            len = 1;
        } else {
            n += static_cast<std::size_t>(char_columns(code));
        }
        text.remove_prefix(len);
    }
    return n;
}
