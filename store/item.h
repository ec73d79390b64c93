// The item record: one grocery purchase, as held in the ordered list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

constexpr std::size_t kTextSize = 30;  // 29 characters and the NUL
constexpr std::size_t kDateSize = 9;   // 8 characters and the NUL

// One purchase. The fields stand in the order of the data file's record; the
// record's bytes on disk are written field by field (store/record.h), never by
// copying this struct.
struct groceryItem {
    char item_Name[kTextSize];           // one word; the list's sort key
    float item_UnitCost;                 // cost per unit, compared by the shopping list
    char item_storeName[kTextSize];      // where it was bought
    char item_DatePurchased[kDateSize];  // meant as "yyyymmdd"
    char item_City[kTextSize];           // the city area of the purchase
    int16_t item_days_until_expiration;  // days after purchase at which it expires
    char item_Comments[kTextSize];       // how the unit cost was worked out
    int16_t item_quality_rating;         // 1 (poor) to 5 (very good), not checked
    char item_Brand[kTextSize];
    float item_actualprice_paid;
    groceryItem* prior;
    groceryItem* next;
};

// How many bytes of `text` a cut to `width` bytes keeps. A cut never splits
// a UTF-8 character: when the byte after it is a continuation byte, it moves
// back, at most three bytes, to the start of the character it falls in.
std::size_t cut_length(std::string_view text, std::size_t width);

// Copies `text` into a text field, cut to the field's width (cut_length),
// NUL-terminated, with the rest of the field zeroed.
template <std::size_t N>
void set_text(char (&field)[N], std::string_view text) {
    const std::size_t n = cut_length(text, N - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, N - n);
}

// True when the name is one of the two sentinel names "000000" and "zzzzzz".
bool is_sentinel_name(const char* name);
