// The CSV reader: rows with their lines, malformed text, and the writer's rows read back.
#include "data/csv_read.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <random>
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

// What a reading by `path` gave, the text handed over in pieces of `size`
// bytes: each row with its line, then the problem with its line, or "ok".
// A row said to be printable must be.
std::vector<std::string> read_by(CsvPath path, std::string_view text, std::size_t size,
                                 const CsvLimits& limits, char separator) {
    std::vector<std::string> got;
    auto on_row = [&](const CsvFields& r) {
        std::string row = std::to_string(r.line) + ":";
        for (std::string_view f : r.fields) {
            row += "[" + std::string(f) + "]";
            if (!r.printable) continue;
            for (char c : f) EXPECT_TRUE(c > ' ' && c < '\x7f') << text;
        }
        got.push_back(row);
    };
    CsvReader reader(on_row, limits, separator, path);
    for (std::size_t at = 0; at < text.size(); at += size) reader.feed(text.substr(at, size));
    bool ok = reader.finish();
    got.push_back(ok ? "ok"
                     : std::to_string(reader.error_line()) +
                           (reader.over_limit() ? " limit " : " ") + reader.error());
    return got;
}

// The text with its bytes other than printable ASCII as \xNN, for a message.
std::string escaped(std::string_view text) {
    std::string shown;
    for (char c : text) {
        if (c >= ' ' && c < '\x7f' && c != '\\') {
            shown += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
            shown += hex;
        }
    }
    return shown;
}

// The rows and the problem the libcsv path gives, which the direct one must
// give too, the text handed over whole and in pieces.
void expect_paths_agree(std::string_view text, const CsvLimits& limits, char separator) {
    for (std::size_t size : {text.size() + 1, std::size_t{1}, std::size_t{7}, std::size_t{64}}) {
        EXPECT_EQ(read_by(CsvPath::kPlainLinesDirect, text, size, limits, separator),
                  read_by(CsvPath::kLibcsvOnly, text, size, limits, separator))
            << "text \"" << escaped(text) << "\" separated by " << escaped({&separator, 1})
            << " in pieces of " << size;
    }
}

TEST(CsvPaths, LinesReadDirectlyGiveWhatLibcsvGives) {
    static const char kNulText[] = "nul\0byte,a\nb,\0\n";
    const std::string long_line = std::string(70, 'x') + "," + std::string(60, 'y');
    const std::string texts[] = {
        "a,b\nc,d\n",
        "a,b\r\nc,d\r\n",
        "a,b\rc,d\r\r\n\n\nlast,line",
        "a,\"b,c\"\nd,\"e\"\"f\"\n\"g\nh\",i\r\nj,k",
        "\"\"\"\",x\n\"\",\"\"\n",
        ",\n,,\n a , b \n\n\r\n",
        "a,b\nc\nd,e,f\n",
        "x\x01y,\x1b[1m\n\x7f,\xc3\xa9t\xc3\xa9\n\xff\xfe,a\n",
        std::string(kNulText, sizeof kNulText - 1),
        "a;b;c\n1,5;2,25;x\n",
        "a\tb\tc\n1,5\t\t\n",
        "a,b\nc,d\"e\nf\n",
        "a,b\n\"x\"y,z\n",
        "a,b\n\"open,field\n",
        long_line + "\n" + long_line + "\n" + long_line,
        std::string(200, 'z') + "\n" + std::string(150, ',') + "\n",
    };
    for (const std::string& text : texts) {
        for (char separator : {',', ';', '\t'}) {
            expect_paths_agree(text, CsvLimits(), separator);
            expect_paths_agree(text, CsvLimits{8, 20, 3}, separator);
        }
    }
}

TEST(CsvPaths, EachLimitAtAndPastItsEdgeAsLibcsvTellsIt) {
    const CsvLimits limits{8, 20, 3};
    const std::string texts[] = {
        "12345678,a\n",             // a field at its limit
        "123456789,a\n",            // past it
        "a,b,c\n",                  // the fields at their limit
        "a,b,c,\n",                 // past it, the last one empty
        "1234567,1234567,12345\n",  // the line at its limit (20 bytes)
        "1234567,1234567,123456\n",
        "1234567,1234567,123456",
        "x\r\n1234567,1234567,123456\r\n",
        "ok\n" + std::string(30, 'a') + "\n",
    };
    for (const std::string& text : texts) expect_paths_agree(text, limits, ',');
}

TEST(CsvPaths, RandomTextsReadDirectlyGiveWhatLibcsvGives) {
    std::mt19937 rng(20250107);
    const char bytes[] = {'a',  'b',  'Z',  '0',    '9',    '.',    ',',    ';',    '\t', ' ', '"',
                          '\r', '\n', '\0', '\x1b', '\x7f', '\xc3', '\xa9', '\xff', '?',  '-'};
    for (int n = 0; n < 3000; n++) {
        // Mostly plain bytes and line ends, with a few of the others.
        std::size_t size = rng() % (n % 10 == 0 ? 600 : 120);
        std::string text;
        for (std::size_t k = 0; k < size; k++) {
            unsigned pick = rng() % 100;
            text += pick < 60   ? bytes[rng() % 5]
                    : pick < 85 ? bytes[5 + rng() % 3 + (n % 3 == 2)]
                    : pick < 93 ? bytes[11 + rng() % 2]
                                : bytes[rng() % sizeof bytes];
        }
        const char separator = ",;\t"[n % 3];
        CsvLimits limits;
        if (n % 2 == 1) limits = {1 + rng() % 12, 1 + rng() % 40, 1 + rng() % 6};
        expect_paths_agree(text, limits, separator);
        if (HasFailure()) return;
    }
}

}  // namespace
