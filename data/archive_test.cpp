// The archive of removed records as pantrovo-data reads it: whole rows, the
// row a killed append cut short, fields that must fit, and the purchases it
// still stands for.
#include "data/archive.h"

#include <gtest/gtest.h>

#include <cmath>

#include "store/archive.h"
#include "store/list.h"
#include "store/record_csv.h"
#include "tests/test_support.h"

namespace {

TEST(ReadArchive, EveryFieldBackAndTheRowCutShortLeftOut) {
    Item odd = {"a,b", "say\"hi\"", "2025",   "two, lines",         -32768,
                -0.0f, 1e-45f,      "c\"\"d", std::string(29, 'w'), 32767};
    std::string whole = archive_text({{"20251012", {"milk"}}, {"x,\"y", odd}});
    // Cut short anywhere in a last row, even inside quotes.
    Item quoted = {"a,b", "say\"hi\"", "2025", "\"", 1, 0.5f, 2.0f, ",", "x", 1};
    std::string last = archive_row("20251013", make_item(quoted)) + "\r\n";
    for (std::size_t cut = 0; cut < last.size(); cut++) {
        std::vector<std::string> problems;
        Archive a = read_archive(whole + last.substr(0, cut), problems);
        ASSERT_EQ(problems, std::vector<std::string>{}) << cut;
        ASSERT_EQ(a.rows.size(), 2u) << cut;
        EXPECT_EQ(a.cut_short, cut);
    }
    std::vector<std::string> problems;
    Archive a = read_archive(whole + last, problems);
    ASSERT_EQ(a.rows.size(), 3u);
    EXPECT_EQ(a.cut_short, 0u);
    EXPECT_EQ(a.rows[0].removed_on, "20251012");
    EXPECT_EQ(a.rows[0].line, 2);
    EXPECT_EQ(a.rows[1].removed_on, "x,\"y");
    EXPECT_EQ(record_key(a.rows[1].item), record_key(make_item(odd)));
    EXPECT_EQ(a.rows[2].line, 4);
    EXPECT_EQ(record_key(a.rows[2].item), record_key(make_item(quoted)));

    // A last row with a line end inside it is not taken for a row cut short:
    // it is shown as damage.
    Item broken = odd;
    broken.city = "two\nlines";
    std::string cut = archive_row("20251013", make_item(broken));
    cut = cut.substr(0, cut.find('\n') + 2);
    problems.clear();
    a = read_archive(whole + cut, problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("4:6: the quote that opens this field is never closed: ", 0), 0u)
        << problems[0];
    EXPECT_EQ(a.cut_short, 0u);
    EXPECT_TRUE(a.unreadable);
}

// No text of a record may hold a NUL or a control byte (below 0x20, or
// 0x7f): each such row is damaged, said once with all its reasons, and the
// rows around it, their lines counted through its quoted line ends, stay whole.
TEST(ReadArchive, ControlBytesInAnyTextDamageTheirRowOnly) {
    const std::string head = archive_header() + "\r\n";
    const std::string good = "20251012,milk,0.1,S,20250101,E,7,c,4,B,3.2\r\n";
    const std::size_t texts[] = {0,
                                 1 + kColName,
                                 1 + kColStore,
                                 1 + kColDate,
                                 1 + kColCity,
                                 1 + kColComments,
                                 1 + kColBrand};
    const struct {
        std::string byte, field, reason;
    } bytes[] = {
        {std::string(1, '\0'), std::string("a\0b", 3), "holds a NUL byte"},
        {"\x1b", "a\x1b[2Jb", "holds the control byte 0x1b"},
        {"\x01", "\x01", "holds the control byte 0x01"},
        {"\x1f", "ab\x1f", "holds the control byte 0x1f"},
        {"\x7f", "a\x7f", "holds the control byte 0x7f"},
        {"\t", "a\tb", "holds the control byte 0x09"},
        {"\n", "\"a\nb\"", "holds the control byte 0x0a"},
        {"\r", "\"a\r\nb\"", "holds the control byte 0x0d"},
    };
    for (std::size_t k : texts) {
        for (const auto& b : bytes) {
            std::vector<std::string> fields = {"20251012", "milk", "0.1", "S", "20250101", "E",
                                               "7",        "c",    "4",   "B", "3.2"};
            fields[k] = b.field;
            std::string row;
            for (const std::string& f : fields) row += (row.empty() ? "" : ",") + f;
            std::vector<std::string> problems;
            Archive a = read_archive(head + good + row + "\r\n" + good, problems);
            const std::string where = "3:" + std::to_string(k + 1) + ": ";
            const std::string what =
                (k == 0 ? "removed_on" : kColumnNames[k - 1]) + std::string(" ") + b.reason;
            SCOPED_TRACE(where + what);
            EXPECT_EQ(problems, std::vector<std::string>{where + what});
            EXPECT_EQ(a.damaged, std::vector<std::string>{"3: " + what});
            EXPECT_FALSE(a.unreadable);
            ASSERT_EQ(a.rows.size(), 3u);
            EXPECT_FALSE(a.rows[0].damaged);
            EXPECT_TRUE(a.rows[1].damaged);
            EXPECT_FALSE(a.rows[2].damaged);
            EXPECT_EQ(a.rows[2].line, b.byte == "\n" || b.byte == "\r" ? 5 : 4);
        }
    }
    // Bytes from 0x20 on, UTF-8 too, are texts like any other.
    std::vector<std::string> problems;
    read_archive(head + "20251012, ~\xE8\xB1\x86,0.1,S,20250101,E,7,c,4,B,3.2\r\n", problems);
    EXPECT_EQ(problems, std::vector<std::string>{});
    // Two bad fields: the row is said once, with both.
    Archive a =
        read_archive(head + "20251012,m\x1b,0.1,S\x7f,20250101,E,7,c,4,B,3.2\r\n", problems);
    EXPECT_EQ(a.damaged,
              std::vector<std::string>{
                  "2: name holds the control byte 0x1b; store holds the control byte 0x7f"});
}

TEST(ReadArchive, FieldsThatDoNotFitTheRecordAreNamed) {
    const std::string head = archive_header() + "\r\n";
    const std::string good = "milk,0.1,S,20250101,E,7,c,4,B,3.2";
    struct Case {
        std::string text;
        std::string problem;
    } cases[] = {
        {"", ""},
        {head, ""},
        {head + "20251012," + good + "\r\n", ""},
        {head + "123456789," + good + "\r\n", "2:1: removed_on is longer than 8 bytes"},
        {head + "d," + std::string(30, 'n') + ",0.1,S,20250101,E,7,c,4,B,3.2\r\n",
         "2:2: name is longer than 29 bytes"},
        {head + "d,milk,0.1,S,202501011,E,7,c,4,B,3.2\r\n",
         "2:5: date_purchased is longer than 8 bytes"},
        {head + "d,milk,cheap,S,20250101,E,7,c,4,B,3.2\r\n", "2:3: unit_cost is not a number"},
        {head + "d,milk,0.1,S,20250101,E,32768,c,4,B,3.2\r\n",
         "2:7: days_until_expiration does not fit -32768 to 32767"},
        {head + "d,milk,0.1,S,20250101,E,7,c,4.5,B,3.2\r\n",
         "2:9: quality_rating is not a whole number"},
        {head + "d,milk,0.1,S,20250101,E,7,c,4,B,\r\n", "2:11: price_paid is not a number"},
        {head + "d,milk\r\n", "2: the row has 2 fields, not 11"},
        {"name,unit_cost\r\n", "1: the header is not " + archive_header()},
        {head + "d,mi\"lk,0.1,S,20250101,E,7,c,4,B,3.2\r\n",
         "2:2: a quote inside a field that does not begin with one: \"mi\\\"lk\""},
        // A quote left open swallows the rows after it: damage, not a row cut short.
        {head + "d,\"milk,0.1,S,20250101,E,7,c,4,B,3.2\r\nd," + good + "\r\n",
         "2:2: the quote that opens this field is never closed: "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        read_archive(c.text, problems);
        if (c.problem.empty()) {
            EXPECT_EQ(problems, std::vector<std::string>{}) << c.text;
        } else {
            ASSERT_EQ(problems.size(), 1u) << c.text;
            EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
        }
    }
    // Nan and infinity read back, as the export writes them.
    std::vector<std::string> problems;
    Archive a = read_archive(head + "d,milk,nan,S,20250101,E,7,c,4,B,-inf\r\n", problems);
    ASSERT_EQ(a.rows.size(), 1u);
    EXPECT_TRUE(std::isnan(a.rows[0].item.item_UnitCost));
    EXPECT_EQ(a.rows[0].item.item_actualprice_paid, -HUGE_VALF);
}

// All that reading an archive gives, as one text.
std::string read_back(const Archive& a, const std::vector<std::string>& problems) {
    std::string all = std::to_string(a.cut_short) + (a.unreadable ? " unreadable\n" : "\n");
    for (const ArchivedRecord& r : a.rows) {
        all += std::to_string(r.line) + " " + r.removed_on + (r.damaged ? " damaged " : " ") +
               record_key(r.item) + "\n";
    }
    for (const std::string& d : a.damaged) all += d + "\n";
    for (const std::string& p : problems) all += p + "\n";
    return all;
}

TEST(ReadArchive, InPiecesOfAnySizeAsInOne) {
    const std::string head = archive_header() + "\r\n";
    const std::string good = "d,milk,0.1,S,20250101,E,7,c,4,B,3.2";
    const std::string texts[] = {
        "",
        head,
        head + good + "\r\n" + good + "\r\n",
        head + good + "\r\n" + good.substr(0, 9),                      // a row cut short
        head + "d,\"two\r\nlines\",0.1,S,20250101,E,7,c,4,B,3.2\r\n",  // a quoted line end
        head + "d,\"two\r\nli",                                        // cut inside quotes
        head + good + "\r\nd,\"open\r\n" + good + "\r\n",              // a quote left open
        head + "d,milk\r\n" + good + "\n" + good + "\r\n",             // a short row, LF alone
        "name,unit_cost\r\n" + good + "\r\n",                          // not the header
        head + "d,mi\"lk,0.1,S,20250101,E,7,c,4,B,3.2\r\n" + good + "\r\n",
    };
    for (const std::string& text : texts) {
        std::vector<std::string> problems;
        const Archive whole = read_archive(text, problems);
        const std::string expected = read_back(whole, problems);
        for (std::size_t piece = 1; piece <= 9; piece++) {
            Archive a;
            std::vector<std::string> found;
            ArchiveReader reader(a, found);
            for (std::size_t at = 0; at < text.size(); at += piece) {
                reader.feed(std::string_view(text).substr(at, piece));
            }
            reader.finish();
            EXPECT_EQ(read_back(a, found), expected) << "pieces of " << piece << ": " << text;
        }
    }
}

TEST(ArchivedPurchases, EachPurchaseOnceAndNoneTheListStillHolds) {
    Item milk = {"milk"}, tea = {"tea"}, bread = {"bread"};
    // Two teas alike bought and removed in one run are two purchases; milk
    // removed again in a later run (restored in between) is one; bread is
    // back in the list.
    std::vector<std::string> problems;
    Archive a = read_archive(archive_text({{"20250201", milk},
                                           {"20250201", tea},
                                           {"20250201", tea},
                                           {"20250201", bread},
                                           {"20250301", milk}}),
                             problems);
    ASSERT_EQ(a.rows.size(), 5u);
    groceryItem held = make_item(bread);
    groceryItem *start = nullptr, *last = nullptr;
    Make_Linked_List(&held, start, last);
    std::vector<const ArchivedRecord*> kept = archived_purchases(a, start);
    std::vector<long> lines;
    for (const ArchivedRecord* r : kept) lines.push_back(r->line);
    EXPECT_EQ(lines, (std::vector<long>{3, 4, 6}));
    EXPECT_EQ(archived_purchases(a, nullptr).size(), 4u);
}

}  // namespace
