// The CSV reader: rows with their lines, malformed text, and the writer's rows read back.
#include "data/csv_read.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

}  // namespace
