// The record's texts coded a word or a vector at a time, and encode_record and
// decode_record, which take the vector path where the build has SSE2.
//
// Encoding and decoding copy a text the same way, from a field of N bytes to
// a field of N bytes: its bytes up to its first NUL within the first N-1, the
// rest of the field zeroed. Every load and store stays inside the two fields;
// a word or vector that would run past a field's end is taken at the field's
// end instead, overlapping the one before it.
#include "store/record_codec.h"

#include <cstdint>
#include <cstring>

#include "store/record.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

static_assert(kTextSize == 30 && kDateSize == 9, "the copies below are cut to these widths");

uint16_t load_little_endian16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

template <typename Word>
void store_little_endian(unsigned char* p, Word word) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    if constexpr (sizeof word == 8) word = __builtin_bswap64(word);
    if constexpr (sizeof word == 4) word = __builtin_bswap32(word);
    if constexpr (sizeof word == 2) word = __builtin_bswap16(word);
#endif
    std::memcpy(p, &word, sizeof word);
}

void store_float(unsigned char* p, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    store_little_endian(p, bits);
}

// The top bit of each NUL byte of `word` set. A borrow can also set it in a
// byte above a NUL, never below one, so the lowest flag is exact.
uint64_t nul_bytes(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kTops = 0x8080808080808080u;
    return (word - kOnes) & ~word & kTops;
}

// The bytes of `word` before its first NUL (flagged in `nuls`), the rest zeroed.
uint64_t before_nul(uint64_t word, uint64_t nuls) {
    return word & (((nuls & (0 - nuls)) >> 7) - 1);
}

// All ones when `nuls` flags no byte, else zero.
uint64_t when_none(uint64_t nuls) {
    return uint64_t{0} - (nuls == 0);
}

// The date: its first eight bytes as one word, the ninth always NUL.
void copy_date(unsigned char* to, const unsigned char* from) {
    uint64_t word = load_little_endian64(from);
    store_little_endian(to, before_nul(word, nul_bytes(word)));
    to[8] = 0;
}

// A 30-byte text as the words at bytes 0, 8, 16 and 22, each kept only while
// no byte before it is NUL; byte 29 counts as NUL whatever it holds. The last
// word's bytes 22 and 23 are also the third's, and both give them the same.
struct WordTexts {
    static void copy_text(unsigned char* to, const unsigned char* from) {
        const uint64_t w0 = load_little_endian64(from);
        const uint64_t w1 = load_little_endian64(from + 8);
        const uint64_t w2 = load_little_endian64(from + 16);
        const uint64_t w3 = load_little_endian64(from + 22);
        constexpr uint64_t kByte29 = uint64_t{0x80} << 56;
        constexpr uint64_t kBytes16To21 = 0x0000808080808080u;
        const uint64_t n0 = nul_bytes(w0), n1 = nul_bytes(w1), n2 = nul_bytes(w2);
        const uint64_t n3 = nul_bytes(w3) | kByte29;
        const uint64_t open1 = when_none(n0);
        const uint64_t open2 = open1 & when_none(n1);
        const uint64_t open3 = open2 & when_none(n2 & kBytes16To21);
        store_little_endian(to, before_nul(w0, n0));
        store_little_endian(to + 8, before_nul(w1, n1) & open1);
        store_little_endian(to + 16, before_nul(w2, n2) & open2);
        store_little_endian(to + 22, before_nul(w3, n3) & open3);
    }
    static void copy_date(unsigned char* to, const unsigned char* from) { ::copy_date(to, from); }
};

#if defined(__SSE2__)
// A 30-byte text as the vectors at bytes 0 and 14, each byte kept when its
// place is before the text's end.
struct VectorTexts {
    static void copy_text(unsigned char* to, const unsigned char* from) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 14));
        unsigned zeros =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, zero))) |
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, zero))) << 14 | 1u << 29;
        const __m128i end = _mm_set1_epi8(static_cast<char>(__builtin_ctz(zeros)));
        const __m128i low_places =
            _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m128i high_places =
            _mm_setr_epi8(14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                         _mm_and_si128(low, _mm_cmpgt_epi8(end, low_places)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 14),
                         _mm_and_si128(high, _mm_cmpgt_epi8(end, high_places)));
    }
    static void copy_date(unsigned char* to, const unsigned char* from) { ::copy_date(to, from); }
};
using FastestTexts = VectorTexts;
#else
using FastestTexts = WordTexts;
#endif

unsigned char* bytes_of(char* field) {
    return reinterpret_cast<unsigned char*>(field);
}
const unsigned char* bytes_of(const char* field) {
    return reinterpret_cast<const unsigned char*>(field);
}

template <typename Texts>
void encode_with(const groceryItem& item, unsigned char* out) {
    Texts::copy_text(out + kOffName, bytes_of(item.item_Name));
    store_float(out + kOffUnitCost, item.item_UnitCost);
    Texts::copy_text(out + kOffStore, bytes_of(item.item_storeName));
    Texts::copy_date(out + kOffDate, bytes_of(item.item_DatePurchased));
    Texts::copy_text(out + kOffCity, bytes_of(item.item_City));
    store_little_endian(out + kOffExpiration,
                        static_cast<uint16_t>(item.item_days_until_expiration));
    Texts::copy_text(out + kOffComments, bytes_of(item.item_Comments));
    store_little_endian(out + kOffQuality, static_cast<uint16_t>(item.item_quality_rating));
    Texts::copy_text(out + kOffBrand, bytes_of(item.item_Brand));
    store_float(out + kOffPricePaid, item.item_actualprice_paid);
    store_little_endian(out + kOffPrior, uint64_t{0});
}

template <typename Texts>
void decode_with(const unsigned char* in, groceryItem& item) {
    Texts::copy_text(bytes_of(item.item_Name), in + kOffName);
    item.item_UnitCost = load_float(in + kOffUnitCost);
    Texts::copy_text(bytes_of(item.item_storeName), in + kOffStore);
    Texts::copy_date(bytes_of(item.item_DatePurchased), in + kOffDate);
    Texts::copy_text(bytes_of(item.item_City), in + kOffCity);
    item.item_days_until_expiration =
        static_cast<int16_t>(load_little_endian16(in + kOffExpiration));
    Texts::copy_text(bytes_of(item.item_Comments), in + kOffComments);
    item.item_quality_rating = static_cast<int16_t>(load_little_endian16(in + kOffQuality));
    Texts::copy_text(bytes_of(item.item_Brand), in + kOffBrand);
    item.item_actualprice_paid = load_float(in + kOffPricePaid);
}

}  // namespace

void encode_record_portable(const groceryItem& item, unsigned char* out) {
    encode_with<WordTexts>(item, out);
}

void decode_record_portable(const unsigned char* in, groceryItem& item) {
    decode_with<WordTexts>(in, item);
}

#if defined(__SSE2__)
void encode_record_vector(const groceryItem& item, unsigned char* out) {
    encode_with<VectorTexts>(item, out);
}

void decode_record_vector(const unsigned char* in, groceryItem& item) {
    decode_with<VectorTexts>(in, item);
}
#endif

void encode_record(const groceryItem& item, unsigned char* out) {
    encode_with<FastestTexts>(item, out);
}

void decode_record(const unsigned char* in, groceryItem& item) {
    decode_with<FastestTexts>(in, item);
}
