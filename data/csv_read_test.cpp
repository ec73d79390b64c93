// The CSV reader: rows with their lines, malformed text, and the writer's rows read back.
#include "data/csv_read.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <string_view>

#include "store/list.h"
#include "store/record_csv.h"
#include "tests/test_support.h"

namespace {

TEST(ReadCsv, GivesBackEveryTextTheWriterWrote) {
    groceryItem a = make_item(
        {"milk", "Store,A", "20250102", "East\"side", 7, 0.1f, 3.2f, "per\noz", "Acme", 4});
    groceryItem *start = nullptr, *last = nullptr;
    Make_Linked_List(&a, start, last);
    std::ostringstream out;
    write_csv(start, out);
    std::vector<CsvRow> rows;
    std::string error;
    ASSERT_TRUE(read_csv(
        out.str(), [&](const CsvRow& r) { rows.push_back(r); }, error));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].fields[2], "Store,A");
    EXPECT_EQ(rows[1].fields[4], "East\"side");
    EXPECT_EQ(rows[1].fields[6], "per\noz");
}

TEST(ReadCsv, RowsWithTheLineTheyBeginOn) {
    std::vector<CsvRow> rows;
    std::string error;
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

TEST(ReadCsv, ALineEndInsideQuotesIsKeptAndCountedOnceAsCrlfIs) {
    std::vector<CsvRow> rows;
    std::string error;
    ASSERT_TRUE(read_csv(
        "\"a\r\nb\"\r\n\"c\rd\",e\r\n\r\r\nf,\"\"", [&](const CsvRow& r) { rows.push_back(r); },
        error));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].line, 1);
    EXPECT_EQ(rows[0].fields, std::vector<std::string>{"a\r\nb"});
    EXPECT_EQ(rows[1].line, 3);
    EXPECT_EQ(rows[1].fields, (std::vector<std::string>{"c\rd", "e"}));
    EXPECT_EQ(rows[2].line, 7);
    EXPECT_EQ(rows[2].fields, (std::vector<std::string>{"f", ""}));
}

TEST(ReadCsv, AQuoteOutOfPlaceIsNamedByLineAndField) {
    struct Case {
        const char* text;
        const char* error;
        std::size_t rows;  // handed on before it
    } cases[] = {
        {"a,b\nc,d\"e\n",
         "2:2: a quote inside a field that does not begin with one: \"d\\\"e\" - quote the whole "
         "field and double the quotes inside it",
         1},
        {"a,b\n\"open,field\n",
         "2:1: the quote that opens this field is never closed: \"\\\"open,field\\x0a\"", 1},
        {"\"name\";\"unit_cost\"\r\n",
         "1:1: text after the closing quote of a field: \"\\\"name\\\";\\\"unit_cost\\\"\" - a "
         "quoted field ends at its closing quote",
         0},
        {"a\r\"b\nc\"\rx,\"y\"z\x1b\n",
         "4:2: text after the closing quote of a field: \"\\\"y\\\"z\\x1b\" - a quoted field ends "
         "at its closing quote",
         2},
    };
    for (const Case& c : cases) {
        std::string error;
        std::size_t rows = 0;
        EXPECT_FALSE(read_csv(
            c.text, [&](const CsvRow&) { rows++; }, error))
            << c.text;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(rows, c.rows) << c.text;
    }
}

TEST(ReadCsv, WhatTheCallerThrowsComesThroughAndEndsTheReading) {
    std::size_t rows = 0;
    std::string error;
    EXPECT_THROW(read_csv(
                     "a\nb\nc\n",
                     [&](const CsvRow&) {
                         if (++rows == 2) throw std::bad_alloc();
                     },
                     error),
                 std::bad_alloc);
    EXPECT_EQ(rows, 2u);
}

// What a reading gave: every row with its line, then the problem or "ok".
std::vector<std::string> reading(CsvReader& reader, std::vector<CsvRow>& rows) {
    std::vector<std::string> got;
    for (const CsvRow& r : rows) {
        std::string row = std::to_string(r.line) + ":";
        for (const std::string& f : r.fields) row += "[" + f + "]";
        got.push_back(row);
    }
    got.push_back(reader.finish() ? "ok" : reader.error());
    return got;
}

// The text handed over in pieces of `size` bytes.
std::vector<std::string> read_in_pieces_of(std::string_view text, std::size_t size,
                                           const CsvLimits& limits = CsvLimits()) {
    std::vector<CsvRow> rows;
    CsvReader reader([&](const CsvRow& r) { rows.push_back(r); }, limits);
    for (std::size_t at = 0; at < text.size(); at += size) reader.feed(text.substr(at, size));
    return reading(reader, rows);
}

TEST(CsvReader, PieceByPieceGivesWhatTheWholeTextGives) {
    // Line ends, byte order marks and quote problems falling across the cuts
    // between pieces; a quote problem shows the same text however it came.
    const std::string texts[] = {
        "\xEF\xBB\xBFh1,h2\r\n\r\n a ,\"x\ny\"\nlast,\"\"\"\"",
        "\"a\r\nb\"\r\n\"c\rd\",e\r\n\r\r\nf,\"\"",
        "\xEF\xBB",
        "\r\r\n\n\rx\r",
        "a,b\nc,d\"e" + std::string(50, 'f') + "\n",
        "a\r\"b\nc\"\rx,\"y\"z\x1b\n",
        "a,b\n\"open,field\n",
        "a,b\n\"" + std::string(70, 'o') + "\"x",
    };
    for (const std::string& text : texts) {
        std::vector<std::string> whole = read_in_pieces_of(text, text.size() + 1);
        for (std::size_t size : {1, 2, 3, 5}) {
            EXPECT_EQ(read_in_pieces_of(text, size), whole) << text << " in pieces of " << size;
        }
    }
}

TEST(CsvReader, StopsAtOnceWhereALimitIsPassed) {
    const CsvLimits limits{8, 20, 3};
    // Quoted, a pair of quotes is one byte: "a", six pairs and "b" fit in
    // eight bytes, seven pairs do not.
    const std::string pairs6(12, '"'), pairs7(14, '"');
    std::string shown7 = "\\\"a";  // the first nine bytes of the second, as shown
    for (int k = 0; k < 14; k++) shown7 += "\\\"";
    shown7 += "b";
    struct Case {
        std::string text;
        std::vector<std::string> reading;  // the rows, then the problem
    } cases[] = {
        {"1,\"a" + pairs6 + "b\"\n", {"1:[1][a\"\"\"\"\"\"b]", "ok"}},
        {"x\n123456789,b\n", {"1:[x]", "2:1: the field is longer than 8 bytes: \"123456789\""}},
        {"x,\"a" + pairs7 + "b\"", {"1:2: the field is longer than 8 bytes: \"" + shown7 + "\""}},
        // A field without end is refused once it has passed the limit.
        {"x\n\"123456789", {"1:[x]", "2:1: the field is longer than 8 bytes: \"\\\"123456789\""}},
        // Lines are counted as they stand in the text, also inside quotes.
        {"\"12\n34567\",12345678,123\n", {"1:[12\n34567][12345678][123]", "ok"}},
        {"1234567,1234567,123456\n", {"1:3: the line is longer than 20 bytes: \"12345\""}},
        {"a\r\n\"12\n34567\",12345678,12345678\r\n",
         {"1:[a]", "3:3: the line is longer than 20 bytes: \"12345\""}},
        {"a,b,c\na,b,c,d\n", {"1:[a][b][c]", "2:4: the row has more than 3 fields: \"d\""}},
        {",,,", {"1:4: the row has more than 3 fields: \"\""}},
    };
    for (const Case& c : cases) {
        for (std::size_t size : {c.text.size(), std::size_t{1}}) {
            EXPECT_EQ(read_in_pieces_of(c.text, size, limits), c.reading) << c.text;
        }
    }
    // Nothing more is read once a limit is passed: an endless field ends the
    // reading within the piece that takes it past the limit.
    CsvReader reader([](const CsvRow&) {}, limits);
    std::size_t pieces = 0;
    while (reader.feed("xxx") && pieces < 1000) pieces++;
    EXPECT_EQ(pieces, 2u);
    EXPECT_TRUE(reader.over_limit());
    EXPECT_EQ(reader.error_line(), 1);
}

}  // namespace
