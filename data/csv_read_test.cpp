// The CSV reader: rows with their lines, malformed text, and the writer's rows read back.
#include "data/csv_read.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>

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

}  // namespace
