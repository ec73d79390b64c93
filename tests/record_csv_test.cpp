// The records' CSV form: float texts, quoting, and the rows of a list.
#include "store/record_csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>

#include "store/list.h"
#include "tests/test_support.h"

namespace {

// Checks the CSV text made from records, from a single float up to a whole list. The float tests
// hold float_text to strtof, snprintf and std::to_chars, comparing results as bit patterns through
// from_bits and bits_of, because == takes 0 and -0 for equal. The writer tests link records with
// Make_Linked_List, write them to a string stream and compare every byte, line ends included.
// Random inputs come from fixed seeds, so a failing value comes up again on the next run.
float from_bits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint32_t bits_of(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

TEST(FloatText, ShortestTextThatReadsBackInPlainDigitsWhereNoLonger) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {10.0f, "10"},
        {120.0f, "120"},
        {1500.0f, "1500"},
        {1e6f, "1e+06"},  // plain "1000000" would be longer
        {0.1f, "0.1"},
        {0.001f, "0.001"},
        {1e-5f, "1e-05"},
        {1.0f, "1"},
        {2.5f, "2.5"},
        {0.3f, "0.3"},
        {1.0f / 3, "0.33333334"},
        {16777216.0f, "16777216"},
        {FLT_MAX, "3.4028235e+38"},
        {FLT_MIN, "1.1754944e-38"},
        {FLT_TRUE_MIN, "1e-45"},
        {-0.0f, "-0"},
        {0.0f, "0"},
        {-1.25f, "-1.25"},
        {-1500.0f, "-1500"},
        {-FLT_MAX, "-3.4028235e+38"},
        {123456.7f, "123456.7"},
        {inf, "inf"},
        {-inf, "-inf"},
        {std::nanf(""), "nan"},
        {-std::nanf(""), "nan"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(float_text(c.value), c.text) << c.text;
        // The table wants "nan" for either sign, so the sign is lost and the bits need not come
        // back; only the text is checked.
        if (std::isnan(c.value)) continue;
        EXPECT_EQ(bits_of(std::strtof(c.text, nullptr)), bits_of(c.value)) << c.text;
    }
}

// Draws bit patterns rather than values, so tiny, ordinary and huge exponents come up about
// equally often.
TEST(FloatText, EveryFiniteFloatReadsBackInNoMoreCharactersThanTheFewestDigits) {
    std::mt19937 random(7);
    for (int k = 0; k < 50000; k++) {
        float f = from_bits(static_cast<uint32_t>(random()));
        // Infinities and NaNs have no digits to count.
        if (!std::isfinite(f)) continue;
        std::string text = float_text(f);
        ASSERT_EQ(bits_of(std::strtof(text.c_str(), nullptr)), bits_of(f)) << text;
        // An exponent only where the plain digits would be longer.
        if (text.find('e') != std::string::npos) {
            // Fixed notation of a float can need some 50 characters near the smallest values, so
            // 400 leaves ample room. std::to_chars writes no NUL, so the length is taken from
            // r.ptr.
            char plain[400];
            std::to_chars_result r =
                std::to_chars(plain, plain + sizeof plain, f, std::chars_format::fixed);
            // Strictly longer: on a tie the plain digits must win, as with "10000" against
            // "1e+04", both five characters.
            ASSERT_GT(r.ptr - plain, static_cast<long>(text.size())) << text;
        }
        // No longer than the fewest %g digits that read back.
        char fewest[64];
        // Nine significant digits bring back any finite float, so the loop ends with a text that
        // reads back, and counting upwards makes it the one with the fewest digits.
        for (int digits = 1; digits <= 9; digits++) {
            std::snprintf(fewest, sizeof fewest, "%.*g", digits, static_cast<double>(f));
            if (bits_of(std::strtof(fewest, nullptr)) == bits_of(f)) break;
        }
        // Not an equality, since %g may turn to an exponent too early: 1500 needs two digits and
        // prints as "1.5e+03", while float_text gives "1500".
        ASSERT_LE(text.size(), std::strlen(fewest)) << text << " " << fewest;
    }
}

// Prices and unit costs, the values most records hold, keep exactly the text
// std::to_chars gives, whatever way the export takes to write them.
TEST(FloatText, PriceLikeValuesGiveTheTextOfToChars) {
    // With no format given, std::to_chars picks the shortest text that reads back. It sets no NUL,
    // so the string ends at the returned pointer.
    auto general = [](float f) {
        char buf[64];
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, f).ptr);
    };
    // Every value of up to four decimals below 100, every cent below 10000,
    // their neighbours, and the edges of the range.
    std::vector<float> values;
    // Every k here is below 2^24 and so exact as a float; the one division then gives the float
    // nearest to the decimal. k = 1999 gives 0.1999 here and 19.99 in the next loop.
    for (int k = 0; k <= 1000000; k++) values.push_back(static_cast<float>(k) / 10000);
    for (int k = 0; k <= 1000000; k++) values.push_back(static_cast<float>(k) / 100);
    for (float f : {0.001f, 0.0009999f, 9999.999f, 10000.0f, 0.5f, 1024.0f, 4096.0f, 0.125f}) {
        values.push_back(f);
    }
    std::mt19937 random(11);
    // Taken before the loop appends, so that only the values listed so far get neighbours, not the
    // neighbours themselves.
    std::size_t n = values.size();
    for (std::size_t k = 0; k < n; k += 7) {
        // A copy, not a reference: the push_back calls below may move the vector's storage.
        float f = values[k];
        values.push_back(std::nextafter(f, 0.0f));
        values.push_back(std::nextafter(f, 1e9f));
        values.push_back(-f);
        // A whole number from 1 to 4096 over a power of two up to 2^11, which a float holds
        // exactly; 5 over 2^3 is 0.625.
        values.push_back(
            std::ldexp(static_cast<float>(random() % 4096 + 1), -(int)(random() % 12)));
    }
    for (float f : values) ASSERT_EQ(float_text(f), general(f)) << general(f);
}

// A separator, a quote, a CR or an LF brings quotes, and each inner quote is doubled: a lone quote
// becomes four, two around the field and two for itself.
TEST(CsvField, QuotesOnlyWhatRfc4180Requires) {
    struct Case {
        const char* text;
        const char* field;
    } cases[] = {
        {"milk", "milk"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"\"", "\"\"\"\""},
        {"semi;colon 'x'", "semi;colon 'x'"},
    };
    for (const Case& c : cases) EXPECT_EQ(csv_field(c.text), c.field) << c.text;
}

// The record linked second comes out first, because the list stands in name order. The numbers
// -32768 and 32767 are the ends of the 16-bit range.
TEST(WriteCsv, HeaderAndOneRowPerRecordInListOrder) {
    groceryItem a = make_item(
        {"milk", "Store,A", "20250102", "East\"side", 7, 0.1f, 3.2f, "per\noz", "Acme", 4});
    groceryItem b =
        make_item({"bread", "B", "20241231", "West", -32768, 2.5f, 0.0f, "each", "Loaf", 32767});
    groceryItem *start = nullptr, *last = nullptr;
    Make_Linked_List(&a, start, last);
    Make_Linked_List(&b, start, last);
    std::ostringstream out;
    write_csv(start, out);
    EXPECT_EQ(out.str(),
              "name,unit_cost,store,date_purchased,city,days_until_expiration,comments,"
              "quality_rating,brand,price_paid\r\n"
              "bread,2.5,B,20241231,West,-32768,each,32767,Loaf,0\r\n"
              "milk,0.1,\"Store,A\",20250102,\"East\"\"side\",7,\"per\noz\",4,Acme,3.2\r\n");
}

// A comma in a text is quoted under every separator, but a semicolon or a tab only where it is the
// separator itself.
TEST(WriteCsv, ASpreadsheetsSeparatorAndDecimalCommaQuoteWhatTheySplitAt) {
    groceryItem a = make_item(
        {"a;b", "Store,A", "20250102", "East\"side", 7, 0.031f, 1234.5f, "per-oz", "t\tab", 4});
    groceryItem b = make_item({"bread", "B", "20241231", "West", 5, 1e-5f, 3.0f, "each", "L", 2});
    groceryItem *start = nullptr, *last = nullptr;
    Make_Linked_List(&a, start, last);
    Make_Linked_List(&b, start, last);
    struct Case {
        CsvFormat format;
        const char* rows;  // after the header
    } cases[] = {
        {{',', false},
         "a;b,0.031,\"Store,A\",20250102,\"East\"\"side\",7,per-oz,4,t\tab,1234.5\r\n"
         "bread,1e-05,B,20241231,West,5,each,2,L,3\r\n"},
        {{';', true},
         "\"a;b\";0,031;\"Store,A\";20250102;\"East\"\"side\";7;per-oz;4;t\tab;1234,5\r\n"
         "bread;1e-05;B;20241231;West;5;each;2;L;3\r\n"},
        {{'\t', false},
         "a;b\t0.031\t\"Store,A\"\t20250102\t\"East\"\"side\"\t7\tper-oz\t4\t\"t\tab\"\t1234.5\r\n"
         "bread\t1e-05\tB\t20241231\tWest\t5\teach\t2\tL\t3\r\n"},
        // A decimal comma in a file of commas is quoted; a whole number needs no quotes.
        {{',', true},
         "a;b,\"0,031\",\"Store,A\",20250102,\"East\"\"side\",7,per-oz,4,t\tab,\"1234,5\"\r\n"
         "bread,1e-05,B,20241231,West,5,each,2,L,3\r\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        write_csv(start, out, c.format);
        // csv_header gives the names with commas and no line end. No name holds a comma, so
        // replacing them all changes separators only.
        std::string header = csv_header();
        std::replace(header.begin(), header.end(), ',', c.format.separator);
        EXPECT_EQ(out.str(), header + "\r\n" + c.rows) << c.format.separator;
        // The list order is a, then b, so the rows joined by hand must equal what write_csv put
        // after its header.
        EXPECT_EQ(csv_row(a, c.format) + "\r\n" + csv_row(b, c.format) + "\r\n", c.rows);
    }
    EXPECT_EQ(csv_field("a;b", {';', true}), "\"a;b\"");
    // The decimal comma follows the format's flag, not its separator: with the flag off, a
    // semicolon file keeps the point.
    EXPECT_EQ(price_text(-2.5f, {';', true}), "-2,5");
    EXPECT_EQ(price_text(-2.5f, {';', false}), "-2.5");
}

}  // namespace
