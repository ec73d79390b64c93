// The record's word and vector codings, and the one encode_record and
// decode_record take, held to the field-by-field one: every length of every
// text with and without its NUL, random records, and records and items at the
// very edge of readable memory.
#include "store/record_codec.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "store/record.h"

namespace {

using Decode = void (*)(const unsigned char*, groceryItem&);
using Encode = void (*)(const groceryItem&, unsigned char*);

struct Path {
    const char* name;
    Decode decode;
    Encode encode;
};

const Path kPaths[] = {
    {"portable", decode_record_portable, encode_record_portable},
#if defined(__SSE2__)
    {"vector", decode_record_vector, encode_record_vector},
#endif
    {"decode_record", decode_record, encode_record},
};

// A text field: where it stands in the record and in the item, and its width.
struct TextField {
    const char* name;
    std::size_t in_record;
    std::size_t in_item;
    std::size_t width;
};

const TextField kTexts[] = {
    {"name", kOffName, offsetof(groceryItem, item_Name), kTextSize},
    {"store", kOffStore, offsetof(groceryItem, item_storeName), kTextSize},
    {"date", kOffDate, offsetof(groceryItem, item_DatePurchased), kDateSize},
    {"city", kOffCity, offsetof(groceryItem, item_City), kTextSize},
    {"comments", kOffComments, offsetof(groceryItem, item_Comments), kTextSize},
    {"brand", kOffBrand, offsetof(groceryItem, item_Brand), kTextSize},
};

// Every byte of the item, its padding too: a coding writes only its fields.
std::string as_string(const groceryItem& item) {
    return std::string(reinterpret_cast<const char*>(&item), sizeof item);
}

std::string as_string(const unsigned char* p, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(p), n);
}

unsigned char* raw(groceryItem& item) {
    return reinterpret_cast<unsigned char*>(&item);
}

// A byte that is never NUL: ASCII and high bytes (0x80 to 0xff) in turn.
unsigned char never_nul(std::size_t k) {
    return static_cast<unsigned char>(1 + (k * 151) % 255);
}

void fill_never_nul(unsigned char* p, std::size_t n, std::size_t seed) {
    for (std::size_t k = 0; k < n; k++) p[k] = never_nul(seed + k);
}

// A field of `width` bytes holding `length` bytes of text, then, when there is
// room, a NUL and bytes that are not NUL.
void put_text(unsigned char* field, std::size_t width, std::size_t length) {
    fill_never_nul(field, width, length * 7);
    if (length < width) field[length] = 0;
}

// What a field holding put_text's bytes is coded as: the text, cut to
// width - 1 bytes, and zeros.
std::string coded_text(std::size_t width, std::size_t length) {
    std::vector<unsigned char> field(width);
    put_text(field.data(), width, length);
    std::string coded(width, '\0');
    std::memcpy(&coded[0], field.data(), length < width ? length : width - 1);
    return coded;
}

TEST(RecordCodec, DecodesEveryTextLengthWithAndWithoutItsNul) {
    for (const TextField& f : kTexts) {
        for (std::size_t length = 0; length <= f.width; length++) {
            std::vector<unsigned char> record(kRecordSize);
            fill_never_nul(record.data(), kRecordSize, 3);
            put_text(record.data() + f.in_record, f.width, length);
            groceryItem plain;
            std::memset(&plain, 0xA5, sizeof plain);
            decode_record_plain(record.data(), plain);
            ASSERT_EQ(as_string(raw(plain) + f.in_item, f.width), coded_text(f.width, length))
                << f.name << " " << length;
            for (const Path& p : kPaths) {
                groceryItem item;
                std::memset(&item, 0xA5, sizeof item);
                p.decode(record.data(), item);
                EXPECT_EQ(as_string(item), as_string(plain))
                    << p.name << " " << f.name << " " << length;
            }
        }
    }
}

TEST(RecordCodec, EncodesEveryTextLengthWithAndWithoutItsNul) {
    for (const TextField& f : kTexts) {
        for (std::size_t length = 0; length <= f.width; length++) {
            groceryItem item;
            fill_never_nul(raw(item), sizeof item, 5);
            put_text(raw(item) + f.in_item, f.width, length);
            unsigned char plain[kRecordSize];
            std::memset(plain, 0xA5, sizeof plain);
            encode_record_plain(item, plain);
            ASSERT_EQ(as_string(plain + f.in_record, f.width), coded_text(f.width, length))
                << f.name << " " << length;
            for (const Path& p : kPaths) {
                unsigned char out[kRecordSize];
                std::memset(out, 0xA5, sizeof out);
                p.encode(item, out);
                EXPECT_EQ(as_string(out, kRecordSize), as_string(plain, kRecordSize))
                    << p.name << " " << f.name << " " << length;
            }
        }
    }
}

// Random bytes where most texts end at a random place and some have no NUL.
void random_texts(unsigned char* p, std::size_t n, bool in_item, std::mt19937_64& rng) {
    for (std::size_t k = 0; k < n; k++) p[k] = static_cast<unsigned char>(rng());
    for (const TextField& f : kTexts) {
        unsigned char* field = p + (in_item ? f.in_item : f.in_record);
        for (std::size_t k = 0; k < f.width; k++) {
            if (field[k] == 0) field[k] = 1;
        }
        std::size_t end = rng() % (f.width + 6);
        if (end < f.width) field[end] = 0;
    }
}

TEST(RecordCodec, RandomRecordsCodeAsFieldByField) {
    std::mt19937_64 rng(20250101);
    for (int n = 0; n < 100000; n++) {
        unsigned char record[kRecordSize];
        random_texts(record, kRecordSize, false, rng);
        groceryItem before;
        for (std::size_t k = 0; k < sizeof before; k++)
            raw(before)[k] = static_cast<unsigned char>(rng());
        groceryItem plain = before;
        decode_record_plain(record, plain);
        groceryItem written;
        random_texts(raw(written), sizeof written, true, rng);
        unsigned char plain_out[kRecordSize];
        encode_record_plain(written, plain_out);
        unsigned char canonical[kRecordSize];
        encode_record_plain(plain, canonical);
        for (const Path& p : kPaths) {
            groceryItem item = before;
            p.decode(record, item);
            ASSERT_EQ(as_string(item), as_string(plain)) << p.name << " record " << n;
            unsigned char out[kRecordSize];
            std::memset(out, 0xA5, sizeof out);
            p.encode(written, out);
            ASSERT_EQ(as_string(out, kRecordSize), as_string(plain_out, kRecordSize))
                << p.name << " item " << n;
            p.encode(item, out);
            ASSERT_EQ(as_string(out, kRecordSize), as_string(canonical, kRecordSize))
                << p.name << " round trip " << n;
            p.decode(canonical, item);
            p.encode(item, out);
            ASSERT_EQ(as_string(out, kRecordSize), as_string(canonical, kRecordSize))
                << p.name << " second round trip " << n;
        }
    }
}

// Three pages, the first and last unreadable: a read or write past either
// end of the middle one ends the test with a fault.
class GuardedPage {
public:
    GuardedPage() : size_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
        void* p =
            mmap(nullptr, 3 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return;
        base_ = static_cast<unsigned char*>(p);
        mprotect(base_, size_, PROT_NONE);
        mprotect(base_ + 2 * size_, size_, PROT_NONE);
    }
    ~GuardedPage() {
        if (base_ != nullptr) munmap(base_, 3 * size_);
    }
    unsigned char* first() const { return base_ + size_; }
    // The place for `n` bytes that end where the page ends.
    unsigned char* last(std::size_t n) const { return base_ + 2 * size_ - n; }
    bool ok() const { return base_ != nullptr; }

private:
    std::size_t size_;
    unsigned char* base_ = nullptr;
};

TEST(RecordCodec, TouchesNothingPastTheRecordOrTheItem) {
    GuardedPage records, items;
    ASSERT_TRUE(records.ok() && items.ok());
    std::mt19937_64 rng(7);
    for (const Path& p : kPaths) {
        for (unsigned char* record : {records.first(), records.last(kRecordSize)}) {
            for (unsigned char* place : {items.first(), items.last(sizeof(groceryItem))}) {
                random_texts(record, kRecordSize, false, rng);
                auto* item = reinterpret_cast<groceryItem*>(place);
                p.decode(record, *item);
                p.encode(*item, record);
                groceryItem plain = {};
                decode_record_plain(record, plain);
                EXPECT_STREQ(item->item_Brand, plain.item_Brand) << p.name;
            }
        }
    }
}

}  // namespace
