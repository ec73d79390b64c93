// Field-by-field coding of the data file's record: the reference the faster
// paths of store/record_codec.cpp are held to.
#include "store/record.h"

#include <cstdint>
#include <cstring>

#include "store/record_codec.h"

namespace {

void put_u16(unsigned char* p, uint16_t v) {
    // The casts keep the low eight bits, so a negative rating passed as uint16_t survives: -2
    // arrives as 0xFFFE and is stored as FE FF.
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

uint16_t get_u16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The float's bits are copied unchanged into an integer, whose shifts then fix the byte order on
// any machine: 1.0f is 0x3F800000 and is stored as 00 00 80 3F.
void put_float(unsigned char* p, float f) {
    uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    for (int i = 0; i < 4; i++) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

float get_float(const unsigned char* p) {
    uint32_t v = 0;
    // Widened before the shift, since a byte of 0x80 or more moved up by 24 would overflow int.
    for (int i = 0; i < 4; i++) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

// N comes from the array itself, so the same width is written to the record as the field has in
// memory.
template <std::size_t N>
void put_text(unsigned char* p, const char (&field)[N]) {
    // Stopping at N - 1 leaves at least one byte for the memset below, so the stored text ends in
    // a NUL even when the field has none.
    std::size_t n = strnlen(field, N - 1);
    std::memcpy(p, field, n);
    std::memset(p + n, 0, N - n);
}

template <std::size_t N>
void get_text(const unsigned char* p, char (&field)[N]) {
    std::size_t n = strnlen(reinterpret_cast<const char*>(p), N - 1);
    std::memcpy(field, p, n);
    std::memset(field + n, 0, N - n);
}

}  // namespace

void encode_record_plain(const groceryItem& item, unsigned char* out) {
    put_text(out + kOffName, item.item_Name);
    put_float(out + kOffUnitCost, item.item_UnitCost);
    put_text(out + kOffStore, item.item_storeName);
    put_text(out + kOffDate, item.item_DatePurchased);
    put_text(out + kOffCity, item.item_City);
    put_u16(out + kOffExpiration, static_cast<uint16_t>(item.item_days_until_expiration));
    put_text(out + kOffComments, item.item_Comments);
    put_u16(out + kOffQuality, static_cast<uint16_t>(item.item_quality_rating));
    put_text(out + kOffBrand, item.item_Brand);
    put_float(out + kOffPricePaid, item.item_actualprice_paid);
    // Clears both links at once, bytes 171 to 178; otherwise the buffer's old contents would stay
    // in the record.
    std::memset(out + kOffPrior, 0, 8);
}

// The link bytes are not read, so the item's prior and next keep their values.
void decode_record_plain(const unsigned char* in, groceryItem& item) {
    get_text(in + kOffName, item.item_Name);
    item.item_UnitCost = get_float(in + kOffUnitCost);
    get_text(in + kOffStore, item.item_storeName);
    get_text(in + kOffDate, item.item_DatePurchased);
    get_text(in + kOffCity, item.item_City);
    // The cast through int16_t restores the sign: FE FF reads as 65534 and becomes -2.
    item.item_days_until_expiration = static_cast<int16_t>(get_u16(in + kOffExpiration));
    get_text(in + kOffComments, item.item_Comments);
    item.item_quality_rating = static_cast<int16_t>(get_u16(in + kOffQuality));
    get_text(in + kOffBrand, item.item_Brand);
    item.item_actualprice_paid = get_float(in + kOffPricePaid);
}
