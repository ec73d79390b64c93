// Export's CSV: float digits, quoting, and the rows of a list.
#include "data/csv_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>

#include "data/csv_read.h"
#include "store/list.h"
#include "tests/test_support.h"

namespace {

// Checks the CSV writer against fixed texts and against its own inverse: floats are read back with
// strtof and rows with read_csv. Floats are compared by their bits through bits_of, because ==
// would take -0 and 0 for the same value. The last two tests cover read_csv alone, its line
// numbers and its refusals.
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

// 16777216 needs all eight digits, since seven give 1.677722e+07, another float; the tiny 1e-45
// needs just one.
TEST(FloatText, WritesTheFewestDigitsThatReadBack) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {0.1f, "0.1"},
        {1.0f, "1"},
        {2.5f, "2.5"},
        {0.3f, "0.3"},
        {1.0f / 3, "0.33333334"},
        {16777216.0f, "16777216"},
        {1e-45f, "1e-45"},
        {3.4028235e38f, "3.4028235e+38"},
        {-0.0f, "-0"},
        {0.0f, "0"},
        {-1.25f, "-1.25"},
        {123456.7f, "123456.7"},
        {inf, "inf"},
        {-inf, "-inf"},
        {std::nanf(""), "nan"},
    };
    for (const Case& c : cases) EXPECT_EQ(float_text(c.value), c.text) << c.text;
}

TEST(FloatText, EveryFiniteFloatReadsBackAndOneDigitLessWouldNot) {
    std::mt19937 random(7);
    for (int k = 0; k < 50000; k++) {
        // Random bits rather than random values, so that very small and very large exponents come
        // up as often as ordinary ones.
        float f = from_bits(static_cast<uint32_t>(random()));
        if (!std::isfinite(f)) continue;
        std::string text = float_text(f);
        ASSERT_EQ(bits_of(std::strtof(text.c_str(), nullptr)), bits_of(f)) << text;
        // The same value with one significant digit fewer must not read back.
        char shorter[400];
        int digits = 0;  // significant digits: from the first that is not 0
        for (char c : text.substr(0, text.find('e'))) {
            // Zeros before the first other digit do not count, and the exponent was cut off above:
            // 0.0012 has two significant digits.
            digits += (digits > 0 || (c >= '1' && c <= '9')) && c >= '0' && c <= '9';
        }
        // One digit cannot be shortened, and a zero has no significant digit to count.
        if (digits <= 1 || f == 0) continue;
        std::snprintf(shorter, sizeof shorter, "%.*g", digits - 1, static_cast<double>(f));
        ASSERT_NE(bits_of(std::strtof(shorter, nullptr)), bits_of(f)) << text << " " << shorter;
    }
}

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

TEST(WriteCsv, HeaderAndOneRowPerRecordInListOrder) {
    groceryItem a = make_item(
        {"milk", "Store,A", "20250102", "East\"side", 7, 0.1f, 3.2f, "per\noz", "Acme", 4});
    groceryItem b =
        make_item({"bread", "B", "20241231", "West", -32768, 2.5f, 0.0f, "each", "Loaf", 32767});
    groceryItem *start = nullptr, *last = nullptr;
    // Milk goes in first, yet the expected rows begin with bread: the rows follow the list's
    // order, not the order of insertion.
    Make_Linked_List(&a, start, last);
    Make_Linked_List(&b, start, last);
    std::ostringstream out;
    write_csv(start, out);
    EXPECT_EQ(out.str(),
              "name,unit_cost,store,date_purchased,city,days_until_expiration,comments,"
              "quality_rating,brand,price_paid\r\n"
              "bread,2.5,B,20241231,West,-32768,each,32767,Loaf,0\r\n"
              "milk,0.1,\"Store,A\",20250102,\"East\"\"side\",7,\"per\noz\",4,Acme,3.2\r\n");

    // A reader gives back every text, the line end inside a field included.
    std::vector<CsvRow> rows;
    std::string error;
    ASSERT_TRUE(read_csv(
        out.str(), [&](const CsvRow& r) { rows.push_back(r); }, error));
    // The header counts as a row, so rows[2] is the milk record, the one with a comma, a quote and
    // a line feed in its texts.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].fields[2], "Store,A");
    EXPECT_EQ(rows[2].fields[4], "East\"side");
    EXPECT_EQ(rows[2].fields[6], "per\noz");
}

TEST(ReadCsv, RowsWithTheLineTheyBeginOn) {
    std::vector<CsvRow> rows;
    std::string error;
    // A byte order mark, a blank line, a quoted line end and a last row without one. The mark and
    // the blank line give no field or row, but the blank line and the quoted line end still count
    // as lines, so the rows begin on 1, 3 and 5. Blanks around a field are kept.
    std::string text = "\xEF\xBB\xBFh1,h2\r\n\r\n a ,\"x\ny\"\nlast,\"\"\"\"";
    ASSERT_TRUE(read_csv(
        text, [&](const CsvRow& r) { rows.push_back(r); }, error));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].line, 1);
    EXPECT_EQ(rows[0].fields, (std::vector<std::string>{"h1", "h2"}));
    EXPECT_EQ(rows[1].line, 3);
    EXPECT_EQ(rows[1].fields, (std::vector<std::string>{" a ", "x\ny"}));
    EXPECT_EQ(rows[2].line, 5);
    EXPECT_EQ(rows[2].fields, (std::vector<std::string>{"last", "\""}));
}

// The line comes first in the error. For the field left open it is the line of the opening quote,
// not the end of the text.
TEST(ReadCsv, MalformedTextIsRefusedWithItsLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"a,b\nc,d\"e\n", "2: "},
        {"a,b\n\"open,field\n", "2: quoted field not closed"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(read_csv(
            c.text, [](const CsvRow&) {}, error))
            << c.text;
        // Compares the start of the message, so the first case checks the line number and leaves
        // the wording open.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

}  // namespace
