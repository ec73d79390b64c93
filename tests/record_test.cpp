// The 179-byte record, checked against bytes laid out by hand.
#include "store/record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_support.h"

namespace {

// A record written out byte by byte at the file's offsets.
std::string hand_made_record() {
    // Starting from zeros fixes the text tails and the eight bytes after the last float, 171 to
    // 178, which encode_record must then write as zeros too.
    std::string r(kRecordSize, '\0');
    // Copies no NUL; the zero already there ends the text. The offsets are plain numbers, so a
    // wrong kOff constant cannot agree with itself.
    auto text = [&r](std::size_t at, const char* s) { std::memcpy(&r[at], s, std::strlen(s)); };
    text(0, "milk");
    // 1.5f = 0x3FC00000, little-endian, at offset 30
    r[30] = 0x00;
    r[31] = 0x00;
    r[32] = static_cast<char>(0xC0);
    r[33] = 0x3F;
    text(34, "StoreA");
    text(64, "20250115");
    text(73, "Eastside");
    // -2 as a 16-bit value at offset 103
    r[103] = static_cast<char>(0xFE);
    r[104] = static_cast<char>(0xFF);
    text(105, "per-oz");
    // 0x0102 = 258 at offset 135
    r[135] = 0x02;
    r[136] = 0x01;
    text(137, "BrandX");
    // 2.0f = 0x40000000 at offset 167
    r[167] = 0x00;
    r[168] = 0x00;
    r[169] = 0x00;
    r[170] = 0x40;
    return r;
}

}  // namespace

TEST(Record, DecodesFieldsAtTheirOffsets) {
    std::string bytes = hand_made_record();
    groceryItem item = {};
    decode_record(reinterpret_cast<const unsigned char*>(bytes.data()), item);
    EXPECT_STREQ(item.item_Name, "milk");
    EXPECT_EQ(item.item_UnitCost, 1.5f);
    EXPECT_STREQ(item.item_storeName, "StoreA");
    EXPECT_STREQ(item.item_DatePurchased, "20250115");
    EXPECT_STREQ(item.item_City, "Eastside");
    // Bytes FE FF must be read as signed; unsigned they would give 65534.
    EXPECT_EQ(item.item_days_until_expiration, -2);
    EXPECT_STREQ(item.item_Comments, "per-oz");
    // The low byte comes first: 2 + 1 * 256 = 258. Swapped bytes would give 513.
    EXPECT_EQ(item.item_quality_rating, 258);
    EXPECT_STREQ(item.item_Brand, "BrandX");
    EXPECT_EQ(item.item_actualprice_paid, 2.0f);
}

TEST(Record, EncodesTheSameBytes) {
    std::string bytes = hand_made_record();
    groceryItem item = {};
    decode_record(reinterpret_cast<const unsigned char*>(bytes.data()), item);
    unsigned char out[kRecordSize];
    // A byte that encode_record leaves alone keeps 0xAA and fails the comparison.
    std::memset(out, 0xAA, sizeof out);
    encode_record(item, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), kRecordSize), bytes);
}

TEST(Record, IgnoresLinkBytesAndTextTails) {
    std::string bytes = hand_made_record();
    std::memcpy(&bytes[0 + 5], "garbage", 7);  // after the NUL of "milk"
    // Bytes of the file's link fields that are not zero, to show they neither reach the item nor
    // come back.
    for (std::size_t k = kOffPrior; k < kRecordSize; k++) bytes[k] = static_cast<char>(0x5A);
    groceryItem item = {};
    // Pointing the item at itself gives the links a known value that decoding must leave as it is.
    item.prior = item.next = &item;
    decode_record(reinterpret_cast<const unsigned char*>(bytes.data()), item);
    EXPECT_STREQ(item.item_Name, "milk");
    EXPECT_EQ(item.prior, &item);  // links are the list's business, not the file's
    unsigned char out[kRecordSize];
    encode_record(item, out);
    // Encoding clears both the tail and the link bytes, even though the item's own links are not
    // null.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), kRecordSize), hand_made_record());
}

TEST(Record, TextWithoutNulIsCutToItsWidth) {
    // With no NUL to stop at, each text must give up its last byte: 29 of 30 are kept, and 8 of 9
    // for the date. A longer result would mean that a text runs on into the next field.
    std::string bytes(kRecordSize, 'x');  // no NUL anywhere
    groceryItem item = {};
    decode_record(reinterpret_cast<const unsigned char*>(bytes.data()), item);
    EXPECT_EQ(std::strlen(item.item_Name), 29u);
    EXPECT_EQ(std::strlen(item.item_storeName), 29u);
    EXPECT_EQ(std::strlen(item.item_DatePurchased), 8u);
    EXPECT_EQ(std::strlen(item.item_City), 29u);
    EXPECT_EQ(std::strlen(item.item_Comments), 29u);
    EXPECT_EQ(std::strlen(item.item_Brand), 29u);
}

TEST(Record, ACutTextNeverSplitsAUtf8Character) {
    const std::string e = "\xC3\xA9";             // 2 bytes
    const std::string euro = "\xE2\x82\xAC";      // 3 bytes
    const std::string face = "\xF0\x9F\x98\x80";  // 4 bytes
    // At most 29 bytes fit before the NUL. 28 letters and a 2-byte character make 30, and cutting
    // at 29 would leave half of it, so 28 stay; after 27 letters it fits whole. In the last case
    // the cut goes from 29 back to 26, leaving two of the stray bytes.
    const struct {
        std::string answer;
        std::string kept;
    } cases[] = {
        {std::string(29, 'a'), std::string(29, 'a')},
        {std::string(28, 'a') + e, std::string(28, 'a')},
        {std::string(27, 'a') + e, std::string(27, 'a') + e},
        {std::string(27, 'a') + euro, std::string(27, 'a')},
        {std::string(26, 'a') + face, std::string(26, 'a')},
        {std::string(25, 'a') + face + "z", std::string(25, 'a') + face},
        {std::string(29, 'a') + face, std::string(29, 'a')},
        // Not UTF-8: the cut moves back three bytes at most.
        {std::string(24, 'a') + std::string(6, '\x80'), std::string(24, 'a') + "\x80\x80"},
    };
    for (const auto& c : cases) {
        groceryItem item = {};
        set_text(item.item_Name, c.answer);
        EXPECT_EQ(std::string(item.item_Name), c.kept) << c.answer;
        // The last byte stays NUL even when all 29 before it are used.
        EXPECT_EQ(item.item_Name[kTextSize - 1], '\0');
    }
    groceryItem item = {};
    // Cutting at 8 would keep the first byte of the 2-byte character, so only the 7 digits stay.
    set_text(item.item_DatePurchased, "2025010" + e);  // 9 bytes into 8
    EXPECT_EQ(std::string(item.item_DatePurchased), "2025010");
}
