// The data file's 179-byte record: encoding and decoding at fixed offsets,
// numbers little-endian, texts a word or a vector at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "store/item.h"

constexpr std::size_t kRecordSize = 179;

// Offsets of the fields inside one record.
constexpr std::size_t kOffName = 0;
constexpr std::size_t kOffUnitCost = 30;
constexpr std::size_t kOffStore = 34;
constexpr std::size_t kOffDate = 64;
constexpr std::size_t kOffCity = 73;
constexpr std::size_t kOffExpiration = 103;
constexpr std::size_t kOffComments = 105;
constexpr std::size_t kOffQuality = 135;
constexpr std::size_t kOffBrand = 137;
constexpr std::size_t kOffPricePaid = 167;
constexpr std::size_t kOffPrior = 171;
constexpr std::size_t kOffNext = 175;
static_assert(kOffNext + 4 == kRecordSize, "a record is 179 bytes");

// Writes the item's data fields into out[0..178]. The bytes after each text's
// NUL and the eight link bytes are written as zeros.
void encode_record(const groceryItem& item, unsigned char* out);

// Fills the item's data fields from in[0..178]; leaves its links alone. A text
// field without a NUL inside its width is taken as its first 29 characters
// (8 for the date).
void decode_record(const unsigned char* in, groceryItem& item);

// The bytes at `p` as one number of type Word, the first byte as the lowest,
// whatever the machine's byte order: one load where the machine allows it.
template <typename Word>
inline Word load_little_endian(const void* p) {
    static_assert(sizeof(Word) == 4 || sizeof(Word) == 8, "a word of four or eight bytes");
    Word word;
    std::memcpy(&word, p, sizeof word);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    if constexpr (sizeof word == 8) word = __builtin_bswap64(word);
    if constexpr (sizeof word == 4) word = __builtin_bswap32(word);
#endif
    return word;
}

inline uint64_t load_little_endian64(const void* p) {
    return load_little_endian<uint64_t>(p);
}

// The float the data file holds in the four bytes at `p`: its bits, the
// first byte the lowest.
inline float load_float(const void* p) {
    const uint32_t bits = load_little_endian<uint32_t>(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
