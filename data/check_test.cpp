// The check of a data file's bytes, clean and after surgery.
#include "data/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>

#include "store/record.h"
#include "tests/test_support.h"

namespace {

// Builds small data files in memory with file_bytes, damages chosen bytes, and compares the report
// and the verdict with what is expected. Most tests go through checked(), which runs check_data
// over the whole text; one feeds DataCheck record by record to compare its notes with those of the
// undamaged items. kItems is the intact file the damage starts from: its least and greatest names
// are the two the check wants at the ends, so a warning about the ends in a report comes from the
// damage.
const std::vector<Item> kItems = {{"000000"}, {"milk"}, {"zzzzzz"}};

// Returns the report and leaves the verdict in `clean`, whatever it held before; callers therefore
// compare the report first and look at `clean` in a later statement.
std::string checked(const std::string& bytes, bool& clean) {
    std::ostringstream out;
    clean = check_data(bytes, out);
    return out.str();
}

// Stores the float's exact bits least byte first, whatever the byte order of the host: -0.5f is
// 0xbf000000 and goes in as 00 00 00 bf. `at` counts from the start of the file, so callers add
// the record's own offset.
void put_float(std::string& bytes, std::size_t at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    for (int k = 0; k < 4; k++) bytes[at + k] = static_cast<char>(v >> (8 * k));
}

TEST(CheckData, CleanFilesGiveOnlyTheCount) {
    bool clean = false;
    EXPECT_EQ(checked(file_bytes({{"000000"}, {"zzzzzz"}}), clean), "2 records\n");
    EXPECT_TRUE(clean);
    // A record that can be typed at every extreme is clean.
    Item odd{"000000", "S", "20241231", "E", -32768, 0.0f, 0.0f, std::string(29, 'c'), "B", 32767};
    // Two characters of three bytes each: valid UTF-8 beyond ASCII is neither a fault nor a
    // warning.
    Item wide{"rice", "\xe8\xb6\x85\xe5\xb8\x82"};
    // "zzzzzz" stands first and "000000" third, yet no warning comes: the ends are judged by the
    // order of names, not by the place in the file.
    EXPECT_EQ(checked(file_bytes({{"zzzzzz"}, wide, odd, {"milk"}}), clean), "4 records\n");
    EXPECT_TRUE(clean);
}

TEST(CheckData, WarnsWhenTheListWouldNotBeginWith000000AndEndWithZzzzzz) {
    // The name in parentheses is the least or greatest one, not the first or last in the file: of
    // milk, bread and zzzzzz the report names bread. An empty file has no such name, so its
    // warnings end without parentheses.
    struct Case {
        std::vector<Item> items;
        const char* report;
    } cases[] = {
        {{},
         "warning: no record \"000000\" comes first\n"
         "warning: no record \"zzzzzz\" comes last\n0 records\n"},
        {{{"milk"}, {"bread"}, {"zzzzzz"}},
         "warning: no record \"000000\" comes first (\"bread\" does)\n3 records\n"},
        // "-1" sorts before "000000", a name in capitals or beyond ASCII after "zzzzzz".
        {{{"000000"}, {"-1"}, {"zzzzzz"}, {"\xc3\x84pfel"}},
         "warning: no record \"000000\" comes first (\"-1\" does)\n"
         "warning: no record \"zzzzzz\" comes last (\"\xc3\x84pfel\" does)\n4 records\n"},
        // What a spreadsheet makes of "000000".
        {{{"0"}, {"milk"}, {"zzzzzz"}},
         "record 1: warning: name \"0\" is what a spreadsheet makes of \"000000\"\n"
         "warning: no record \"000000\" comes first (\"0\" does)\n3 records\n"},
    };
    for (const Case& c : cases) {
        bool clean = false;
        EXPECT_EQ(checked(file_bytes(c.items), clean), c.report);
        EXPECT_TRUE(clean) << "warnings are no faults";
    }
}

TEST(CheckData, WarnsOfTextsASpreadsheetMisread) {
    // The two bytes c3 a8 of one letter, read as two Windows-1252 characters and encoded again,
    // become c3 83 c2 a8. In the brand below, byte 84 becomes a character of three bytes, e2 80
    // 9e, so undoing the misreading takes the Windows-1252 table and not just a cut to Latin-1.
    Item misread{"cr\xc3\x83\xc2\xa8me", "??"};
    misread.brand = "\xc3\x83\xe2\x80\x9epfel";
    // Real accented letters, each followed by a plain ASCII letter: turned back into single bytes
    // they would not form valid UTF-8, so no warning may come.
    Item real{"S\xc3\xa3o", "\xc3\x85lesund"};
    bool clean = false;
    EXPECT_EQ(checked(file_bytes({{"000000"}, misread, real, {"zzzzzz"}}), clean),
              "record 2: warning: name \"cr\xc3\x83\xc2\xa8me\" looks like UTF-8 read as "
              "Windows-1252 (it would be \"cr\xc3\xa8me\")\n"
              "record 2: warning: store \"??\" holds only '?', what a spreadsheet writes for "
              "characters its encoding lacks\n"
              "record 2: warning: brand \"\xc3\x83\xe2\x80\x9epfel\" looks like UTF-8 read as "
              "Windows-1252 (it would be \"\xc3\x84pfel\")\n"
              "4 records\n");
    EXPECT_TRUE(clean) << "warnings are no faults";
}

TEST(CheckData, EachDamageIsNamedWithItsRecord) {
    // Damage goes to the middle record, so a report that miscounts records would show. The "cut"
    // case ignores this offset: 3 * 179 - 79 = 458 bytes leave two whole records and 100 bytes
    // over.
    const std::size_t second = kRecordSize;  // where record 2 begins
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; they get the
        // file's bytes and the offset of record 2.
        void (*damage)(std::string&, std::size_t);
        const char* report;
    } cases[] = {
        {"cut", [](std::string& b, std::size_t) { b.resize(b.size() - 79); },
         "warning: no record \"zzzzzz\" comes last (\"milk\" does)\n"
         "partial record of 100 bytes after record 2, which the program ignores\n2 records\n"},
        {"Windows-1252 text",
         [](std::string& b, std::size_t r) { std::memcpy(&b[r + kOffCity], "Caf\xe9\0", 5); },
         "record 2: city \"Caf\\xe9\" is not valid UTF-8\n3 records\n"},
        {"a cut character",  // 二 cut after two of its three bytes
         [](std::string& b, std::size_t r) {
             // 27 letters, two bytes of the character and the NUL fill the 30 bytes exactly, which
             // is how a text cut at the field's width ends.
             std::memset(&b[r + kOffStore], 'a', 27);
             std::memcpy(&b[r + kOffStore + 27], "\xe4\xba\0", 3);
         },
         "record 2: store \"aaaaaaaaaaaaaaaaaaaaaaaaaaa\\xe4\\xba\" is not valid UTF-8: it ends "
         "inside a character, as an answer cut at the field's width does\n3 records\n"},
        {"name without NUL",
         [](std::string& b, std::size_t r) { std::memset(&b[r + kOffName], 'x', kTextSize); },
         "record 2: name has no NUL within its 30 bytes\n3 records\n"},
        {"brand without NUL",
         [](std::string& b, std::size_t r) { std::memset(&b[r + kOffBrand], 'x', kTextSize); },
         "record 2: brand has no NUL within its 30 bytes\n3 records\n"},
        {"date without NUL",
         [](std::string& b, std::size_t r) { std::memcpy(&b[r + kOffDate], "202501019", 9); },
         "record 2: date_purchased has no NUL within its 9 bytes\n3 records\n"},
        {"month 13",
         [](std::string& b, std::size_t r) { std::memcpy(&b[r + kOffDate], "20251301", 8); },
         "record 2: date_purchased \"20251301\" has month 13, not 01 to 12\n3 records\n"},
        {"short date",
         [](std::string& b, std::size_t r) { std::memcpy(&b[r + kOffDate], "2025-1\0", 7); },
         "record 2: date_purchased \"2025-1\" is not eight digits yyyymmdd\n3 records\n"},
        {"line end in date",
         [](std::string& b, std::size_t r) { std::memcpy(&b[r + kOffDate], "2025\n101", 8); },
         "record 2: date_purchased \"2025\\x0a101\" is not eight digits yyyymmdd\n3 records\n"},
        {"OSC in name",
         [](std::string& b, std::size_t r) {
             // Ten bytes of text and the NUL. The name now starts with 0x1b, which sorts before
             // '0', so record 2 also takes the front of the list and brings the second warning. Of
             // the two control bytes the fault names the first.
             std::memcpy(&b[r + kOffName], "\x1b]0;owned\x07", 11);
         },
         "record 2: name \"\\x1b]0;owned\\x07\" holds the control byte 0x1b\n"
         "warning: no record \"000000\" comes first (\"\\x1b]0;owned\\x07\" does)\n3 records\n"},
        {"DEL in store and C0 bytes in comments, beside UTF-8",
         [](std::string& b, std::size_t r) {
             // The copied lengths include the literal's NUL, which ends the text there. The report
             // shows the valid UTF-8 as it is and escapes the control byte.
             std::memcpy(&b[r + kOffStore], "caf\xc3\xa9\x7f", 7);
             std::memcpy(&b[r + kOffComments], "a\x01\x1f", 4);
         },
         "record 2: store \"caf\xc3\xa9\\x7f\" holds the control byte 0x7f\n"
         "record 2: comments \"a\\x01\\x1f\" holds the control byte 0x01\n3 records\n"},
        {"nan unit cost",
         [](std::string& b, std::size_t r) { put_float(b, r + kOffUnitCost, std::nanf("")); },
         "record 2: unit_cost is not finite (nan)\n3 records\n"},
        {"infinite price",
         [](std::string& b, std::size_t r) { put_float(b, r + kOffPricePaid, -HUGE_VALF); },
         "record 2: price_paid is not finite (-inf)\n3 records\n"},
        {"negative prices",
         [](std::string& b, std::size_t r) {
             // Two faults in one record give two lines, in the order of the fields.
             put_float(b, r + kOffUnitCost, -0.5f);
             put_float(b, r + kOffPricePaid, -2.0f);
         },
         "record 2: unit_cost is negative (-0.5)\nrecord 2: price_paid is negative (-2)\n"
         "3 records\n"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, since the damage is done in place.
        std::string bytes = file_bytes(kItems);
        c.damage(bytes, second);
        bool clean = true;
        EXPECT_EQ(checked(bytes, clean), c.report) << c.what;
        EXPECT_FALSE(clean) << c.what;
    }
}

TEST(CheckData, ABadByteIsFoundAtEveryPlaceOfEveryTextAndNotAfterItsNul) {
    const std::size_t fields[] = {kOffName, kOffStore, kOffCity, kOffComments, kOffBrand};
    // Control bytes at the edges of their range, then three ways to break UTF-8: a continuation
    // byte with no lead, a lead byte followed by 'a' or the NUL, and a byte that UTF-8 does not
    // use.
    const unsigned char bad[] = {0x01, 0x1f, 0x7f, 0x80, 0xc3, 0xff};
    for (std::size_t field : fields) {
        // Stops one short of the width, because the last byte must stay the NUL.
        for (std::size_t at = 0; at + 1 < kTextSize; at++) {
            for (unsigned char b : bad) {
                // The text fills its field, its NUL in the last byte.
                std::string bytes = file_bytes(kItems);
                std::memset(&bytes[kRecordSize + field], 'a', kTextSize - 1);
                bytes[kRecordSize + field + kTextSize - 1] = '\0';
                bytes[kRecordSize + field + at] = static_cast<char>(b);
                bool clean = true;
                std::string report = checked(bytes, clean);
                // Just the start is compared: the wording depends on the byte, and a bad byte at
                // the front of the name can add a warning about the list's ends.
                EXPECT_EQ(report.rfind("record 2: ", 0), 0u) << field << " " << at << " " << +b;
                EXPECT_FALSE(clean) << field << " " << at << " " << +b;
                // Past the NUL of the text "a" the same byte is no part of it.
                std::memset(&bytes[kRecordSize + field], 'a', kTextSize - 1);
                bytes[kRecordSize + field + 1] = '\0';
                // At least 2, so that the byte lands neither on the "a" nor on its NUL; places 0,
                // 1 and 2 all test byte 2. The name "a" still sorts between the two end records,
                // so the report is the bare count.
                bytes[kRecordSize + field + std::max<std::size_t>(at, 2)] = static_cast<char>(b);
                EXPECT_EQ(checked(bytes, clean), "3 records\n") << field << " " << at << " " << +b;
                EXPECT_TRUE(clean);
            }
        }
    }
}

TEST(CheckData, ANamesNotesAreTakenFromItsTextsAloneWhateverFollowsTheirNul) {
    // Names and notes of every length, the bytes after each NUL random, in
    // random order: the notes' warnings are those of the records as decoded.
    const std::vector<std::string> notes = {
        "per-tray", "Per-Trays",          "per-kg",
        "each",     std::string(29, 'q'), std::string(28, 'q') + "s"};
    // A fixed seed, so a failure comes back on the next run.
    std::mt19937 rng(11);
    std::string bytes;
    NoteWarnings decoded;
    for (int r = 0; r < 3000; r++) {
        // 1 to 29 letters with one of three endings make at most 87 names, so over 3000 records
        // the names repeat and gather differing notes.
        std::string name(1 + rng() % (kTextSize - 1), 'n');
        name.back() = static_cast<char>('a' + rng() % 3);
        Item item{name};
        // The two longest notes fill the field up to its NUL and differ in their last letter
        // alone, so a comparison that stops early would confuse them.
        item.comments = notes[rng() % notes.size()];
        std::string record = file_bytes({item});
        for (std::size_t field : {kOffName, kOffComments}) {
            // The place of the NUL, which the loop below leaves alone; a text of 29 letters has no
            // bytes after it to fill.
            const std::size_t end = field + std::strlen(&record[field]);
            for (std::size_t k = end + 1; k < field + kTextSize; k++) {
                record[k] = static_cast<char>(rng());
            }
        }
        bytes += record;
        // Fed from the item itself, so the random bytes cannot reach this side of the comparison.
        decoded.add(make_item(item));
    }
    DataCheck check;
    std::ostringstream out;
    for (std::size_t at = 0; at < bytes.size(); at += kRecordSize) {
        check.add(reinterpret_cast<const unsigned char*>(bytes.data()) + at, out);
    }
    // Without this, two empty lists of warnings would pass as equal.
    EXPECT_FALSE(decoded.warnings().empty());
    EXPECT_EQ(check.notes().warnings(), decoded.warnings());
}

TEST(CheckData, AFileCutAtAnyLengthReportsItsWholeRecordsAndTheRest) {
    std::string bytes = file_bytes(kItems);
    for (std::size_t n = 0; n <= bytes.size(); n++) {
        bool clean = false;
        std::string report = checked(bytes.substr(0, n), clean);
        std::size_t whole = n / kRecordSize;
        std::string count = std::to_string(whole) + (whole == 1 ? " record\n" : " records\n");
        // Warnings about the ends do not count: 179 bytes hold "000000" alone, with no "zzzzzz",
        // and are still clean, while 180 are not.
        EXPECT_EQ(clean, n % kRecordSize == 0) << n;
        // The count is the last line, so the end of the report is compared and the warnings before
        // it are passed over.
        EXPECT_EQ(report.substr(report.size() - count.size()), count) << n;
    }
}

}  // namespace
