// Import: rows checked as typed answers would be, and linked as choice 2 links.
#include "data/import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>

#include "data/test_support.h"
#include "store/list.h"
#include "store/record.h"
#include "tests/test_support.h"

namespace {

// The column numbers in the expected messages count along this line: name is 1, store is 3,
// price_paid is 10. The trailing newline belongs to the constant, so a test that wants the header
// as a message quotes it cuts off the last byte.
const std::string kHeader =
    "name,unit_cost,store,date_purchased,city,days_until_expiration,comments,quality_rating,"
    "brand,price_paid\n";
const std::string kGoodRow = "milk,0.1,StoreA,20250102,East,7,per-oz,4,Acme,3.2\n";

// The messages of an import of `csv`, which must give no records when it
// finds a problem.
std::vector<std::string> problems_of(const std::string& csv) {
    // The messages hold warnings as well as problems, so a caller that expects an empty vector
    // also asserts that the import warned of nothing.
    CsvImport result = records_from_csv(csv);
    // Records beside a problem would be a half import that a caller could store by mistake, so
    // this is checked here for every text that goes through the helper.
    if (result.problems != 0) {
        EXPECT_TRUE(result.records.empty()) << csv;
    }
    return result.messages;
}

TEST(RecordsFromCsv, ColumnsAreTakenByNameInAnyOrder) {
    // The header is the exact reverse of kHeader, so a reader that went by position would put
    // every value in a wrong field. The quoted cells carry a comma inside a field and a doubled
    // quote that must come out as one, and -32768 and 32767 are the ends of the range a whole
    // number may have.
    CsvImport result = records_from_csv(
        "price_paid,brand,quality_rating,comments,days_until_expiration,city,date_purchased,"
        "store,unit_cost,name\r\n"
        "3.2,\"Ac,me\",-5,\"1\"\"x\",-32768,East,20251231,StoreA,1e-3,milk\r\n"
        "0,B,32767,c,+12,W,20240101,S,-2.5,QuIt\r\n");
    // The streamed text is evaluated when the assertion fails and not otherwise, so messages[0] is
    // read just when there is a problem, and a problem has a message. Without problems the vector
    // may be empty.
    ASSERT_EQ(result.problems, 0u) << result.messages[0];
    const RecordBlock& rows = result.records;
    ASSERT_EQ(rows.size(), 2u);
    groceryItem want =
        make_item({"milk", "StoreA", "20251231", "East", -32768, 1e-3f, 3.2f, "1\"x", "Ac,me", -5});
    const groceryItem& got = rows[0];
    EXPECT_STREQ(got.item_Name, want.item_Name);
    // Exact equality is right for the prices: the text 1e-3 and the literal 1e-3f must both give
    // the float nearest to the same decimal number, so a tolerance would hide a rounding mistake.
    EXPECT_EQ(got.item_UnitCost, want.item_UnitCost);
    EXPECT_STREQ(got.item_storeName, want.item_storeName);
    EXPECT_STREQ(got.item_DatePurchased, want.item_DatePurchased);
    EXPECT_STREQ(got.item_City, want.item_City);
    EXPECT_EQ(got.item_days_until_expiration, want.item_days_until_expiration);
    EXPECT_STREQ(got.item_Comments, want.item_Comments);
    EXPECT_EQ(got.item_quality_rating, want.item_quality_rating);
    EXPECT_STREQ(got.item_Brand, want.item_Brand);
    EXPECT_EQ(got.item_actualprice_paid, want.item_actualprice_paid);
    // Mixed capitals are no quit word; a negative price is typed as it stands.
    EXPECT_STREQ(rows[1].item_Name, "QuIt");
    EXPECT_EQ(rows[1].item_UnitCost, -2.5f);
    EXPECT_EQ(rows[1].item_days_until_expiration, 12);
}

TEST(RecordsFromCsv, EachBadFieldIsNamedByLineAndColumn) {
    // The longest text a field takes is 29 bytes, so n29 is the last length accepted and n30 the
    // first refused.
    const std::string n29(29, 'n'), n30(30, 'n');
    struct Case {
        std::string row;
        // An empty string here means that the row must be taken without a message.
        std::string problem;  // for the row on line 2
    } cases[] = {
        {n29 + ",0.1,S,20250102,E,7,c,4,B,1", ""},
        {n30 + ",0.1,S,20250102,E,7,c,4,B,1",
         "2:1: name \"" + n30 + "\" is 30 bytes, longer than 29"},
        {"milk,0.1,S,20250102,E,7,c,4," + n30 + ",1",
         "2:9: brand \"" + n30 + "\" is 30 bytes, longer than 29"},
        {"olive oil,0.1,S,20250102,E,7,c,4,B,1",
         "2:1: name \"olive oil\" holds white space, which cannot be typed into one answer"},
        {"milk,0.1,S,20250102,E,7,c\tx,4,B,1",
         "2:7: comments \"c\\x09x\" holds white space, which cannot be typed into one answer"},
        {"milk,0.1,S,20250102,E,7,c\vx\fy,4,B,1",
         "2:7: comments \"c\\x0bx\\x0cy\" holds white space, which cannot be typed into one "
         "answer"},
        // Any other byte below 0x20, and DEL, would be a command to the terminal.
        {"\x1b]0;owned\x07,0.1,S,20250102,E,7,c,4,B,1",
         "2:1: name \"\\x1b]0;owned\\x07\" holds the control byte 0x1b"},
        {"milk,0.1,S\x7f,20250102,E,7,c,4,B,1",
         "2:3: store \"S\\x7f\" holds the control byte 0x7f"},
        {"milk,0.1,S,2025\x01"
         "102,E,7,c,4,B,1",
         "2:4: date_purchased \"2025\\x01102\" holds the control byte 0x01"},
        {"milk,0.1,S,20250102,\x1f,7,c,4,B,1", "2:5: city \"\\x1f\" holds the control byte 0x1f"},
        {"milk,0.1,S,20250102,E,7,c,4,caf\xc3\xa9\x1b[2J,1",
         "2:9: brand \"caf\xc3\xa9\\x1b[2J\" holds the control byte 0x1b"},
        {"milk,0.1,,20250102,E,7,c,4,B,1", "2:3: store is empty"},
        {"quit,0.1,S,20250102,E,7,c,4,B,1",
         "2:1: name \"quit\" is a quit word, which ends the entry instead"},
        {"QUIT,0.1,S,20250102,E,7,c,4,B,1",
         "2:1: name \"QUIT\" is a quit word, which ends the entry instead"},
        {"milk,0.1,S,2025012,E,7,c,4,B,1",
         "2:4: date_purchased \"2025012\" is not eight digits yyyymmdd"},
        {"milk,0.1,S,2025-1-2,E,7,c,4,B,1",
         "2:4: date_purchased \"2025-1-2\" is not eight digits yyyymmdd"},
        {"milk,0.1,S,20251301,E,7,c,4,B,1",
         "2:4: date_purchased \"20251301\" has month 13, not 01 to 12"},
        {"milk,0.1,S,20250001,E,7,c,4,B,1",
         "2:4: date_purchased \"20250001\" has month 00, not 01 to 12"},
        {"milk,0.1,S,20250102,E,32768,c,4,B,1",
         "2:6: days_until_expiration \"32768\" does not fit -32768 to 32767"},
        {"milk,0.1,S,20250102,E,7,c,-32769,B,1",
         "2:8: quality_rating \"-32769\" does not fit -32768 to 32767"},
        {"milk,0.1,S,20250102,E,7,c,4.0,B,1", "2:8: quality_rating \"4.0\" is not a whole number"},
        {"milk,0.1,S,20250102,E,-,c,4,B,1",
         "2:6: days_until_expiration \"-\" is not a whole number"},
        {"milk,abc,S,20250102,E,7,c,4,B,1", "2:2: unit_cost \"abc\" is not a number"},
        {"milk,1.5$,S,20250102,E,7,c,4,B,1", "2:2: unit_cost \"1.5$\" is not a number"},
        {"milk,0.1,S,20250102,E,7,c,4,B,1e39",
         "2:10: price_paid \"1e39\" is not a finite single-precision number"},
        {"milk,nan,S,20250102,E,7,c,4,B,1",
         "2:2: unit_cost \"nan\" is not a finite single-precision number"},
        {"milk,\"0,18\",S,20250102,E,7,c,4,B,1",
         "2:2: unit_cost \"0,18\" has a decimal comma - use '.'"},
        {"milk,0.1,S,20250102,E,7,c,4,B,\"-1.234,5\"",
         "2:10: price_paid \"-1.234,5\" has a decimal comma - use '.'"},
        {"caf\xe9,0.1,S,20250102,E,7,c,4,B,1",
         "2:1: name \"caf\\xe9\" is not UTF-8 (Windows-1252 or another encoding?) - save the file "
         "as UTF-8"},
        {"\xe5\xa4\xa7\xe7\xb1\xb3,0.1,\xe8\xb6\x85\xe5\xb8\x82,20250102,E,7,c,4,B,1", ""},
        {"\xe5\xa4\xa7\xe7\xb1\xb3\xed\xa0\x80,0.1,S,20250102,E,7,c,4,B,1",  // a surrogate
         "2:1: name \"\xe5\xa4\xa7\xe7\xb1\xb3\\xed\\xa0\\x80\" is not UTF-8 (Windows-1252 or "
         "another "
         "encoding?) - save the file as UTF-8"},
        {"milk,0.1,S,20250102,E,7,c,4,B", "2:10: the row has 9 fields, the header 10"},
        {"milk,0.1,S,20250102,E,7,c,4,B,1,x", "2:11: the row has 11 fields, the header 10"},
        {"milk,0,18,S,20250102,E,7,c,4,B,1",
         "2:11: the row has 11 fields, the header 10 - \"0,18\" looks like a number with a "
         "decimal comma; use '.'"},
    };
    for (const Case& c : cases) {
        // Each row gets an import of its own, as rows read together would share the counts per
        // kind, and from the fourth of a kind on a message would be folded into a counting line.
        // Comparing whole vectors also proves that one bad field draws no second message.
        std::vector<std::string> problems = problems_of(kHeader + c.row + "\n");
        std::vector<std::string> want;
        if (!c.problem.empty()) want.push_back(c.problem);
        EXPECT_EQ(problems, want) << c.row;
    }
}

TEST(RecordsFromCsv, EveryBadRowIsReportedWithTheLineItBeginsOn) {
    std::string csv = kHeader + kGoodRow +                             // line 2
                      "tea,x,S,20250102,E,7,\"two\nlines\",4,B,1\n" +  // lines 3 and 4
                      kGoodRow +                                       // line 5
                      "\n" +                                           // line 6, blank
                      "tea,0.1,S,20251399,E,7,c,4,B,1\n";              // line 7
    std::vector<std::string> want = {
        "3:2: unit_cost \"x\" is not a number",
        "3:7: comments \"two\\x0alines\" holds white space, which cannot be typed into one "
        "answer",
        "7:4: date_purchased \"20251399\" has month 13, not 01 to 12"};
    EXPECT_EQ(problems_of(csv), want);
}

TEST(RecordsFromCsv, TheHeaderMustNameEachColumnOnce) {
    EXPECT_EQ(problems_of(""), std::vector<std::string>{"1: no header row"});
    EXPECT_TRUE(problems_of(kHeader).empty());
    std::vector<std::string> want = {"1:3: unknown column \"shop\"", "1:4: column name named twice",
                                     "1: no column store"};
    EXPECT_EQ(problems_of("name,unit_cost,shop,name,date_purchased,city,days_until_expiration,"
                          "comments,quality_rating,brand,price_paid\n" +
                          kGoodRow),
              want);
    // An unclosed quote swallows the rest of the text, line end included, so the message is placed
    // where the quote opens and shows the newline as \x0a. That the row is also short of fields is
    // not reported on top.
    EXPECT_EQ(problems_of(kHeader + "a,\"b\n"),
              std::vector<std::string>{
                  "2:2: the quote that opens this field is never closed: \"\\\"b\\x0a\""});
    // A file without its header, or of something else, is said once.
    EXPECT_EQ(problems_of(kGoodRow + kGoodRow),
              std::vector<std::string>{
                  "1: the header \"milk,0.1,StoreA,20250102,East,7,per-oz,4,Acme,3.2\" names none "
                  "of the columns; the first row must be " +
                  kHeader.substr(0, kHeader.size() - 1)});
    EXPECT_EQ(problems_of("name,unit_cost,date_purchased,days_until_expiration,comments,"
                          "quality_rating,price_paid\n"),
              std::vector<std::string>{"1: no columns store, city, brand"});
    // A header with escape bytes and bytes that are not UTF-8 is shown escaped.
    std::string odd = "\x1b[31mname\xff" + kHeader.substr(4);
    // Cutting the first four bytes of kHeader removes the word name, so the odd text replaces the
    // first column. That gives two problems, the unknown column and the missing one. Bytes that
    // could act on the terminal are escaped while the printable [31m stays readable.
    EXPECT_EQ(problems_of(odd + kGoodRow),
              (std::vector<std::string>{"1:1: unknown column \"\\x1b[31mname\\xff\"",
                                        "1: no column name"}));
}

TEST(RecordsFromCsv, ProblemsOfAKindPastThreeAreCounted) {
    // 200 rows with decimal commas in two columns, and one with a date typo.
    std::string csv = kHeader;
    for (int k = 0; k < 200; k++) {
        // The price differs in each row, from 0,10 to 0,209, so the folding must go by column and
        // reason and not by the text shown.
        csv += "milk,\"0," + std::to_string(10 + k) + "\",S," + (k == 7 ? "20251301" : "20250102") +
               ",E,7,c,4,B,\"3,5\"\n";
    }
    std::vector<std::string> want = {
        "2:2: unit_cost \"0,10\" has a decimal comma - use '.'",
        "2:10: price_paid \"3,5\" has a decimal comma - use '.'",
        "3:2: unit_cost \"0,11\" has a decimal comma - use '.'",
        "3:10: price_paid \"3,5\" has a decimal comma - use '.'",
        "4:2: unit_cost \"0,12\" has a decimal comma - use '.'",
        "4:10: price_paid \"3,5\" has a decimal comma - use '.'",
        "9:4: date_purchased \"20251301\" has month 13, not 01 to 12",
        "and 197 more price_paid fields with a decimal comma, lines 5 to 201",
        "and 197 more unit_cost fields with a decimal comma, lines 5 to 201"};
    CsvImport result = records_from_csv(csv);
    EXPECT_EQ(result.messages, want);
    EXPECT_EQ(result.problems, 401u);
    EXPECT_TRUE(result.records.empty());
}

TEST(RecordsFromCsv, RowsOfEmptyCellsAreSkippedAndANameZeroWarned) {
    CsvImport result = records_from_csv(kHeader + ",,,,,,,,,\n" + kGoodRow + ",,,,,,,,,\r\n,,\n" +
                                        "0,0.1,S,20250102,E,7,c,4,B,1\n");
    EXPECT_EQ(result.problems, 0u);
    EXPECT_EQ(result.empty_rows, 3u);
    // A warning leaves problems at 0, so the record named "0" is kept along with the good row.
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_STREQ(result.records[1].item_Name, "0");
    EXPECT_EQ(result.messages,
              std::vector<std::string>{"6:1: warning: name \"0\" is what a spreadsheet makes of "
                                       "\"000000\" - format the column as text"});
}

TEST(Import, AFieldTooLongIsRefusedAtItsLineAndColumnAndNothingIsWritten) {
    // The columns in another order than usual, so that a column is numbered
    // by its place in the header; line 2 fills every text to its 29 bytes.
    const std::string header =
        "city,brand,name,comments,store,date_purchased,unit_cost,price_paid,quality_rating,"
        "days_until_expiration\n";
    const std::string w29(29, 'w'), x30(30, 'x'), y40(40, 'y');
    // Ten characters of three bytes each make 30 bytes. Counted in characters the text would fit,
    // so this case proves that the limit is in bytes.
    const std::string wide30 =
        "\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5"
        "\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5";
    const std::vector<std::string> fine = {w29,        w29,   w29, w29, w29,
                                           "20250102", "0.1", "1", "4", "7"};
    struct Case {
        std::size_t column;  // from 1, as the header numbers it
        std::string field, problem;
    } cases[] = {
        {3, x30, "3:3: name \"" + x30 + "\" is 30 bytes, longer than 29"},
        {5, x30, "3:5: store \"" + x30 + "\" is 30 bytes, longer than 29"},
        {1, x30, "3:1: city \"" + x30 + "\" is 30 bytes, longer than 29"},
        {1, y40, "3:1: city \"" + y40 + "\" is 40 bytes, longer than 29"},
        {4, x30, "3:4: comments \"" + x30 + "\" is 30 bytes, longer than 29"},
        {4, wide30, "3:4: comments \"" + wide30 + "\" is 30 bytes, longer than 29"},
        {2, x30, "3:2: brand \"" + x30 + "\" is 30 bytes, longer than 29"},
        {6, "202501021", "3:6: date_purchased \"202501021\" is not eight digits yyyymmdd"},
    };
    // A comma goes in front of a field when the text so far is not empty, so the first field must
    // hold something, or the comma after it would be lost. The rows built here all begin with a
    // city.
    auto row = [](std::vector<std::string> fields) {
        std::string text;
        for (const std::string& f : fields) text += (text.empty() ? "" : ",") + f;
        return text + "\n";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        std::vector<std::string> bad = fine;
        bad[c.column - 1] = c.field;
        const std::string csv = header + row(fine) + row(bad);
        EXPECT_EQ(problems_of(csv), std::vector<std::string>{c.problem});

        TempDir dir;
        // The data and the backup differ, so that a run that copied one over the other would be
        // noticed when both are read back below.
        const std::string data = file_bytes({{"bread"}}), backup = file_bytes({{"older"}});
        write_file("grocdat3", data);
        write_file("grocdat3.bak", backup);
        write_file("in.csv", csv);
        ToolRun run = tool({"import", "in.csv"});
        // A refused import ends with status 1, says nothing on standard output and puts everything
        // on standard error: first the message with the file's name in front, then the line that
        // counts the problems.
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, placed("in.csv", c.problem + "\n") +
                               "pantrovo-data: in.csv: 1 problem; grocdat3 left as it was\n");
        EXPECT_EQ(read_file("grocdat3"), data);
        EXPECT_EQ(read_file("grocdat3.bak"), backup);
        // The whole directory is compared and not just the two data files, so a temporary file
        // left behind would fail the test. The lock file is expected to remain.
        EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{".pantrovo.lock", "grocdat3",
                                                                  "grocdat3.bak", "in.csv"}));
    }
    EXPECT_TRUE(problems_of(header + row(fine)).empty());
}

// An import of `csv` handed over in pieces of `size` bytes, as one text:
// its messages and counts, and each record's bytes.
std::vector<std::string> import_in_pieces(const std::string& csv, std::size_t size) {
    CsvImporter importer;
    // Each piece is a temporary string that is gone before the next call, so an importer that kept
    // a view into a piece, rather than a copy of what it still needs, would read freed memory
    // here. The loop also ends at the first false, which is how a caller is meant to stop.
    for (std::size_t at = 0; at < csv.size() && importer.add(csv.substr(at, size)); at += size) {
    }
    CsvImport result = importer.finish();
    std::vector<std::string> got = result.messages;
    got.push_back(std::to_string(result.problems) + " problems, " +
                  std::to_string(result.empty_rows) + " empty rows");
    for (std::size_t k = 0; k < result.records.size(); k++) {
        // The length is given because a record is raw bytes: built from the pointer alone, the
        // string would end at the first NUL byte and differences after it would be missed.
        got.emplace_back(reinterpret_cast<const char*>(result.records.record(k)), kRecordSize);
    }
    return got;
}

TEST(CsvImporter, PieceByPieceGivesWhatTheWholeTextGives) {
    // The first line waits until it is whole; a NUL byte is found in any
    // piece, its line counted across them.
    std::string many = kHeader;
    for (int k = 0; k < 40; k++) many += k % 9 == 0 ? "tea,x,S,20250102,E,7,c,4,B,1\n" : kGoodRow;
    const std::string texts[] = {
        "",
        "\xFF",
        "\xFF\xFEn\0a\0",
        std::string("n\0ame", 5),
        "\xEF\xBB\xBF" + kHeader + kGoodRow + ",,,,,,,,,\r\n" + "0,0.1,S,20250102,E,7,c,4,B,1\n",
        "name;unit_cost;store\r\n" + kGoodRow,
        "name;unit_cost;store\n" + kGoodRow + std::string("x\0", 2),
        many,
        many + "\"open" + kGoodRow,
        many + "mi\"lk\n" + kGoodRow + std::string("\n\0", 2),
        kHeader + "milk," + std::string(70000, 'x') + "\n" + std::string("\0", 1),
    };
    for (const std::string& csv : texts) {
        std::vector<std::string> whole = import_in_pieces(csv, csv.size() + 1);
        // Pieces of one byte split every CR from its LF, every doubled quote and every character
        // of several bytes. With 4096 the text with the 70000-byte field is the one that is still
        // cut, as the others are shorter than that.
        for (std::size_t size : {1, 7, 4096}) {
            EXPECT_EQ(import_in_pieces(csv, size), whole) << csv.substr(0, 80) << " in " << size;
        }
    }
}

TEST(CsvImporter, ANulByteAnywhereIsTheFilesOneProblem) {
    // The length 1 is needed, for a string made from the literal alone would stop at the NUL byte
    // and be empty.
    const std::string nul("\0", 1);
    std::string rows;
    // Each of these rows has a bad price, so there are 3000 problems before the NUL byte is met.
    // The one message expected shows that it replaces all that was found earlier, since in another
    // encoding those findings mean nothing.
    for (int k = 0; k < 3000; k++) rows += "tea,x,S,20250102,E,7,c,4,B,1\n";  // lines 2 to 3001
    const std::string says =
        ": the file holds NUL bytes, as UTF-16 and other encodings than UTF-8 do - save it as CSV "
        "in UTF-8";
    struct Case {
        std::string csv;
        std::string problem;
    } cases[] = {
        {kHeader + rows + "te" + nul, "3002" + says},
        {kHeader + "mi\"lk\n" + rows + nul, "3003" + says},         // after a quote out of place
        {"name;store\n" + rows + nul, "3002" + says},               // after a wrong separator
        {kHeader + "a\rb\r\n" + rows + nul + rows, "3003" + says},  // lines counted at LF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(import_in_pieces(c.csv, 65536),
                  (std::vector<std::string>{c.problem, "1 problems, 0 empty rows"}));
    }
    // A NUL byte after a limit passed is never read.
    EXPECT_EQ(problems_of(kHeader + "a,b," + std::string(65537, 'x') + nul),
              std::vector<std::string>{"2:3: the field is longer than 65536 bytes: \"" +
                                       std::string(60, 'x') + "\"..."});
}

TEST(Import, AFieldALineOrARowPastItsLimitIsRefusedAtOnceByLineAndColumn) {
    const std::string x60(60, 'x'), f65000(65000, 'f');
    // No field is over its own limit of 65536, so the line's limit is the one met. The name and 16
    // fields with their commas take 4 + 16 * 65001 = 1040020 bytes, and the line passes 1048576
    // inside the next field, which is column 18.
    std::string wide_line = "milk";  // and 17 fields of 65000 bytes: 1105021 bytes
    for (int k = 0; k < 17; k++) wide_line += "," + f65000;
    std::string columns = "c1";
    for (int k = 2; k <= 65; k++) columns += ",c" + std::to_string(k);
    const std::string wide = "\xe6\x97\xa5";  // three bytes: a cut falls inside one
    std::string a_wide = "a";
    // The text is 1 + 30 * 3 = 91 bytes. The letter and 19 characters take 1 + 57 = 58 bytes, and
    // the 20th would end at byte 61, past the 60 that may be shown, so it is left out whole. Half
    // a character would make the message itself bad UTF-8.
    for (int k = 0; k < 30; k++) a_wide += wide;
    struct Case {
        std::string csv;
        std::vector<std::string> problems;
    } cases[] = {
        {kHeader + "milk,0.1," + std::string(65537, 'x') + ",20250102\n",
         {"2:3: the field is longer than 65536 bytes: \"" + x60 + "\"..."}},
        {kHeader + "milk,0.1,\"" + std::string(65536, 'x') + "\"\"\"\n",
         {"2:3: the field is longer than 65536 bytes: \"\\\"" + std::string(59, 'x') + "\"..."}},
        // A field of 65536 bytes is read; its message shows 60 of them.
        {kHeader + "milk,0.1," + std::string(65536, 'x') + ",20250102,E,7,c,4,B,1\n",
         {"2:3: store \"" + x60 + "\"... is 65536 bytes, longer than 29"}},
        {kHeader + kGoodRow + wide_line + "\n",
         {"3:18: the line is longer than 1048576 bytes: \"" + std::string(60, 'f') + "\"..."}},
        {columns + "\n", {"1:65: the row has more than 64 fields: \"c65\""}},
        {kHeader + "a,b,c,d,e,f,g,h,i,j" + std::string(55, ',') + "\n",
         {"2:65: the row has more than 64 fields: \"\""}},
        // No cut inside a character: 59 bytes, then the character that would be cut.
        {kHeader + a_wide + ",0.1,S,20250102,E,7,c,4,B,1\n",
         {"2:1: name \"a" + a_wide.substr(1, 57) + "\"... is 91 bytes, longer than 29"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(problems_of(c.csv), c.problems) << c.csv.substr(0, 100);
    }
    // 64 are read, and a header shown cut to 60 bytes.
    const std::string c64 = columns.substr(0, columns.rfind(','));
    EXPECT_EQ(problems_of(c64 + "\n"),
              std::vector<std::string>{"1: the header \"" + c64.substr(0, 60) +
                                       "\"... names none of the columns; the first row must be " +
                                       kHeader.substr(0, kHeader.size() - 1)});

    // Reading stops within the piece that passes the limit.
    for (const std::string& start : {kHeader + "milk,", kHeader + wide_line.substr(0, 999999)}) {
        CsvImporter importer;
        importer.add(start);
        // The count has a ceiling of 1000 in the loop, so an importer that never answered false
        // would fail the check below instead of running forever. From the first start, one piece
        // fills the field to exactly 65536 bytes, which is allowed, and the second passes the
        // limit. From the other, the first piece already does.
        std::size_t pieces = 0;
        while (importer.add(std::string(65536, 'y')) && pieces < 1000) pieces++;
        EXPECT_LE(pieces, 2u);
        CsvImport result = importer.finish();
        EXPECT_EQ(result.problems, 1u);
    }
}

TEST(RecordsFromCsv, PastFiftyLinesOneLineCountsTheRest) {
    // A row of each other number of fields is a problem of its own kind.
    auto row_of = [](std::size_t fields) { return std::string(fields - 1, ',') + "x\n"; };
    std::vector<std::size_t> kinds;
    for (std::size_t n = 1; n <= 64; n++) {
        // Ten fields would match the header, and such a row would be reported for its empty cells
        // instead. Leaving it out gives 63 kinds, more than the 50 lines that are listed.
        if (n != 10) kinds.push_back(n);
    }
    std::string many = kHeader;
    for (std::size_t k = 0; k < 10000; k++) many += row_of(kinds[k % kinds.size()]);
    CsvImport result = records_from_csv(many);
    EXPECT_EQ(result.problems, 10000u);
    ASSERT_EQ(result.messages.size(), 51u);
    EXPECT_EQ(result.messages[0], "2:2: the row has 1 fields, the header 10");
    // A row that is too long is placed at its first surplus field, column 11, and one that is too
    // short at its first missing one, as 2:2 above. The 50th row has 51 fields and not 50 because
    // ten was left out.
    EXPECT_EQ(result.messages[49], "51:11: the row has 51 fields, the header 10");
    EXPECT_EQ(result.messages[50], "and 9950 more problems, lines 52 to 10001");

    // The line that counts a kind past three takes its place among the fifty.
    std::string mixed = kHeader;
    for (int k = 0; k < 5; k++) mixed += row_of(2);                      // lines 2 to 6
    for (std::size_t k = 0; k < 60; k++) mixed += row_of(kinds[k + 2]);  // 3 fields and up
    result = records_from_csv(mixed);
    EXPECT_EQ(result.problems, 65u);
    ASSERT_EQ(result.messages.size(), 51u);
    EXPECT_EQ(result.messages[48], "52:11: the row has 49 fields, the header 10");
    EXPECT_EQ(result.messages[49], "and 2 more rows with 2 fields, lines 5 to 6");
    EXPECT_EQ(result.messages[50], "and 14 more problems, lines 53 to 66");

    // Warnings too, on their own; the records are taken.
    std::string zeros = kHeader;
    for (int k = 0; k < 52; k++) zeros += "0,0.1,S,20250102,E,7,c,4,B,1\n";
    result = records_from_csv(zeros);
    EXPECT_EQ(result.problems, 0u);
    EXPECT_EQ(result.records.size(), 52u);
    ASSERT_EQ(result.messages.size(), 51u);
    EXPECT_EQ(result.messages[50], "and 2 more warnings, lines 52 to 53");
}

// The reference: each row linked in turn by the list's own insertion.
std::vector<groceryItem*> linked_one_by_one(std::vector<groceryItem>& old,
                                            std::vector<groceryItem>& rows) {
    // The items are linked where they stand in the vectors, so this writes into them, and the
    // pointers returned hold just as long as the vectors live and do not grow. Callers pass copies
    // for this reason. The rows must go in after the old items, as each one is put before the
    // records of its name already there.
    groceryItem *start = nullptr, *last = nullptr;
    for (groceryItem& i : old) Make_Linked_List(&i, start, last);
    for (groceryItem& i : rows) Make_Linked_List(&i, start, last);
    std::vector<groceryItem*> order;
    for (groceryItem* i = start; i != nullptr; i = i->next) order.push_back(i);
    return order;
}

RecordBlock block_of(const std::vector<groceryItem>& rows) {
    RecordBlock block;
    // The place that add() gives is filled at once, before the next add() can make the block grow
    // and move.
    for (const groceryItem& r : rows) encode_record(r, block.add());
    return block;
}

// add_as_typed of rows in the order a load gives them.
bool add_in_order(RecordBlock& rows, const groceryItem* start) {
    // The order has to be taken before the call, while the block still holds the rows as given:
    // the merge then moves the records and uses the order up.
    std::vector<uint32_t> order = list_order(rows);
    return add_as_typed(rows, order, start);
}

// The stores of the records of `block`, which tell them apart.
std::vector<std::string> stores_of(const RecordBlock& block) {
    std::vector<std::string> stores;
    for (std::size_t k = 0; k < block.size(); k++) stores.push_back(block[k].item_storeName);
    return stores;
}

TEST(AddAsTyped, LeavesTheListAsLinkingEachRowInTurnWould) {
    // Records are told apart by their store; names repeat between the two sets.
    auto records = [](std::vector<std::pair<const char*, const char*>> names_stores) {
        std::vector<groceryItem> v;
        for (auto [name, store] : names_stores) v.push_back(make_item({name, store}));
        return v;
    };
    std::vector<groceryItem> old = records(
        {{"milk", "o1"}, {"apple", "o2"}, {"milk", "o3"}, {"zzzzzz", "o4"}, {"000000", "o5"}});
    // Capitals sort before small letters and a later record goes before an earlier one of its
    // name. The stores must therefore come out as o5, r5, r4, o2, r2, r3, r1, o3, o1, r6, o4.
    std::vector<groceryItem> rows = records({{"milk", "r1"},
                                             {"bread", "r2"},
                                             {"milk", "r3"},
                                             {"apple", "r4"},
                                             {"Milk", "r5"},
                                             {"zzzzzz", "r6"}});
    std::vector<groceryItem> old_copy = old, rows_copy = rows;
    std::vector<groceryItem*> want = linked_one_by_one(old_copy, rows_copy);

    groceryItem *start = nullptr, *last = nullptr;
    for (groceryItem& i : old) {
        // The list is built of items from allocate_item() because release_list() gives them back
        // at the end, which must not be done with elements of a vector.
        groceryItem* held = allocate_item();
        *held = i;
        Make_Linked_List(held, start, last);
    }
    RecordBlock block = block_of(rows);
    ASSERT_TRUE(add_in_order(block, start));
    std::vector<std::string> want_stores;
    for (const groceryItem* i : want) want_stores.push_back(i->item_storeName);
    EXPECT_EQ(stores_of(block), want_stores);
    release_list(start, last);

    // Rows alone, and nothing at all.
    std::vector<groceryItem> no_old, rows_again = rows;
    want = linked_one_by_one(no_old, rows_again);
    want_stores.clear();
    for (const groceryItem* i : want) want_stores.push_back(i->item_storeName);
    block = block_of(rows);
    ASSERT_TRUE(add_in_order(block, nullptr));
    EXPECT_EQ(stores_of(block), want_stores);
    // No rows and no list is a success with an empty block, not a failure: false is kept for
    // running out of memory.
    RecordBlock none;
    ASSERT_TRUE(add_in_order(none, nullptr));
    EXPECT_TRUE(none.empty());
}

// Names that tie often, share their first eight bytes and more, and hold
// bytes from 0x80 up, which sort after every ASCII byte.
std::string random_name(std::mt19937& random) {
    // The stem item0000 is exactly eight bytes long and item00001 begins with the same eight, so a
    // comparison of the first eight bytes alone cannot tell them apart and the rest has to decide.
    static const char* const kStems[] = {
        "milk",     "item0000", "item00001", "milk-whole-", "abcdefghijklmnopqrstuvwx",
        "\xc3\xa9", "\xff\x80"};
    auto pick = [&](std::size_t below) { return static_cast<std::size_t>(random() % below); };
    std::string name = kStems[pick(std::size(kStems))];
    // The tail has 0 to 3 bytes. With none the bare stem is the name, which makes equal names
    // frequent, and these test which of two records goes first.
    for (std::size_t tail = pick(4); tail > 0 && name.size() < kTextSize - 1; tail--) {
        // The bytes 0x7f and 0x80 are neighbours on the two sides of the ASCII border. Compared as
        // signed char, 0x80 and above would be negative and sort before the letters.
        const char bytes[] = {'a', 'b', 'Z', '0', '\x7f', '\x80', '\xe9', '\xff'};
        name += bytes[pick(sizeof bytes)];
    }
    return name;
}

TEST(AddAsTyped, MergesRandomRowsAsLinkingEachInTurnWould) {
    // The seed is fixed and the numbers are taken with a plain remainder, so the same names come
    // on every run and a failing trial can be repeated by its number.
    std::mt19937 random(7);
    for (int trial = 0; trial < 300; trial++) {
        // Every third trial has at most 4 old records and every fifth at most 3 rows, so an empty
        // side and very uneven merges come up often. The other trials have up to 399 of each.
        const std::size_t old_count = random() % (trial % 3 == 0 ? 5 : 400);
        const std::size_t row_count = random() % (trial % 5 == 0 ? 4 : 400);
        auto records = [&](std::size_t count, char tag) {
            std::vector<groceryItem> v;
            for (std::size_t k = 0; k < count; k++) {
                std::string store = tag + std::to_string(k);  // tells equal names apart
                v.push_back(make_item({random_name(random), store}));
            }
            return v;
        };
        std::vector<groceryItem> old = records(old_count, 'o'), rows = records(row_count, 'r');
        std::vector<groceryItem> old_copy = old, rows_copy = rows;
        std::vector<groceryItem*> want = linked_one_by_one(old_copy, rows_copy);

        groceryItem *start = nullptr, *last = nullptr;
        for (const groceryItem& i : old) {
            groceryItem* held = allocate_item();
            *held = i;
            Make_Linked_List(held, start, last);
        }
        RecordBlock block = block_of(rows);
        ASSERT_TRUE(add_in_order(block, start));
        ASSERT_EQ(block.size(), want.size()) << "trial " << trial;
        for (std::size_t k = 0; k < want.size(); k++) {
            unsigned char expected[kRecordSize];
            encode_record(*want[k], expected);
            // Whole encoded records are compared, so a move that mixed the fields of two rows
            // would be found and not just a wrong order. The item in want has been linked and the
            // block's row never was, so the links must not show in the encoded bytes.
            ASSERT_EQ(std::memcmp(block.record(k), expected, kRecordSize), 0)
                << "trial " << trial << " position " << k << ": " << block[k].item_storeName
                << " where " << want[k]->item_storeName << " belongs";
        }
        release_list(start, last);
    }
}

}  // namespace

namespace {

// Enough rows for the sort's passes over more than one run of the cache's
// size and for the moves along long cycles, against a stable sort.
TEST(AddAsTyped, OrdersManyRowsAsAStableSortOfTheirNamesReversed) {
    std::mt19937 random(11);
    std::vector<groceryItem> rows;
    for (std::size_t k = 0; k < 20000; k++) {
        // Half the names numbered, so that there are too many for groups.
        std::string name = random_name(random);
        // The number can make the name too long, so it is cut to the longest text a field holds.
        if (k % 2 == 0) name = (name + std::to_string(random() % 100000)).substr(0, kTextSize - 1);
        rows.push_back(make_item({name, "r" + std::to_string(k)}));
    }
    RecordBlock block = block_of(rows);
    ASSERT_TRUE(add_in_order(block, nullptr));
    std::vector<std::size_t> want(rows.size());
    // The indexes start out reversed, so that the stable sort leaves the later of two equal names
    // in front. Three rows that are all named milk come out as 2, 1, 0, which is what linking them
    // one after the other gives.
    for (std::size_t k = 0; k < rows.size(); k++) want[k] = rows.size() - 1 - k;
    std::stable_sort(want.begin(), want.end(), [&rows](std::size_t a, std::size_t b) {
        return std::strcmp(rows[a].item_Name, rows[b].item_Name) < 0;
    });
    ASSERT_EQ(block.size(), rows.size());
    for (std::size_t k = 0; k < want.size(); k++) {
        unsigned char expected[kRecordSize];
        encode_record(rows[want[k]], expected);
        ASSERT_EQ(std::memcmp(block.record(k), expected, kRecordSize), 0) << "position " << k;
    }
}

// Each price text is read as the float strtof gives for it, bit for bit:
// every text of up to five digits with its point anywhere, and random longer
// ones, some past seven digits, with and without a sign.
TEST(RecordsFromCsv, PricesAreTheFloatsStrtofGives) {
    std::vector<std::string> prices;
    for (int digits = 1; digits <= 5; digits++) {
        int count = 1;
        for (int d = 0; d < digits; d++) count *= 10;
        for (int v = 0; v < count; v++) {
            char text[16];
            std::snprintf(text, sizeof text, "%0*d", digits, v);
            // A point at 0 stands for no point at all. The text 007 gives 007, 0.07 and 00.7, so
            // leading zeros are covered and no text begins or ends with its point. All the lengths
            // together give 543210 texts.
            for (int point = 0; point < digits; point++) {
                std::string price = text;
                if (point > 0) price.insert(static_cast<std::size_t>(point), ".");
                prices.push_back(price);
            }
        }
    }
    std::mt19937_64 rng(7);
    for (int k = 0; k < 40000; k++) {
        std::string price = k % 2 == 0 ? "-" : "";
        // When k is a multiple of 4 there are 6 to 20 digits, far more than a float can hold, so
        // the rounding is tested. Otherwise there are 6 or 7, around the border where the digits
        // still fit.
        std::size_t digits = 6 + rng() % (k % 4 == 0 ? 15 : 2);
        for (std::size_t d = 0; d < digits; d++) price += static_cast<char>('0' + rng() % 10);
        std::size_t point = rng() % digits;
        // The point is counted from the first digit, and size minus digits skips the sign if there
        // is one: -123456 with the point at 2 is cut at 7 - 6 + 2 = 3 and becomes -12.3456.
        if (point > 0) price.insert(price.size() - digits + point, ".");
        prices.push_back(price);
    }
    std::string csv = kHeader;
    for (std::size_t k = 0; k < prices.size(); k += 2) {
        // Two prices share a row, the even one as unit_cost and the odd one as price_paid, so both
        // columns are tested with half the rows. With an odd number of prices the last would be
        // used twice instead of reading past the end.
        const std::string& other = prices[std::min(k + 1, prices.size() - 1)];
        csv += "milk," + prices[k] + ",S,20250102,E,7,c,4,A," + other + "\n";
    }
    CsvImport result = records_from_csv(csv);
    ASSERT_EQ(result.problems, 0u) << result.messages[0];
    ASSERT_EQ(result.records.size(), (prices.size() + 1) / 2);
    // Comparing bits tells -0.0 from 0.0, which == holds equal. The bytes are copied because
    // reading a float through a pointer to an integer is undefined in C++.
    auto bits = [](float f) {
        uint32_t b;
        std::memcpy(&b, &f, sizeof b);
        return b;
    };
    for (std::size_t k = 0; k < prices.size(); k++) {
        groceryItem item = {};
        decode_record(result.records.record(k / 2), item);
        float got = k % 2 == 0 ? item.item_UnitCost : item.item_actualprice_paid;
        ASSERT_EQ(bits(got), bits(std::strtof(prices[k].c_str(), nullptr))) << prices[k];
    }
}

}  // namespace

namespace {

// The order the importer works out as it encodes each row, while the block
// grows and moves, is the order of a load of the finished block, whichever
// way the names make it take: few names, names in order (and out of order
// only at the end), many names sharing their first eight and sixteen bytes.
TEST(CsvImporter, TheOrderOfTheRowsIsTheOrderALoadGivesThem) {
    std::mt19937 random(13);
    auto name = [&random](std::size_t stems, bool numbered) {
        static const char* const kStems[] = {"milk",
                                             "\xc3\xa9"
                                             "clair",
                                             "item0000",
                                             "item00001",
                                             "organicwholemilk-",
                                             "abcdefghijklmnopqrstuvwx"};
        // The stem is one of the first `stems` of the table, so the argument must be from 1 to 6.
        // With 3 and no number there are just three different names for 30000 rows, the case of
        // few names that tie all the time.
        std::string n = kStems[random() % stems];
        if (numbered) n += std::to_string(random() % 20000);
        return n.size() <= kTextSize - 1 ? n : n.substr(0, kTextSize - 1);
    };
    std::vector<std::string> few, many;
    for (int k = 0; k < 30000; k++) {
        few.push_back(name(3, false));
        many.push_back(name(6, true));
    }
    std::vector<std::string> sorted = many;
    // std::string compares its bytes as unsigned, the same way strcmp does, so these names really
    // are in the list's order.
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> sorted_but_the_end = sorted;
    // One name that belongs far earlier comes as the very last row, so whatever was settled while
    // the rows were still in order has to be put right at the end.
    sorted_but_the_end.push_back("milk");
    for (const auto* names : {&few, &many, &sorted, &sorted_but_the_end}) {
        std::string csv = kHeader;
        for (std::size_t k = 0; k < names->size(); k++) {
            csv += (*names)[k] + ",1.5,S" + std::to_string(k) + ",20250102,E,7,c,4,B,1\n";
        }
        CsvImporter importer;
        for (std::size_t at = 0; at < csv.size(); at += 4096) importer.add(csv.substr(at, 4096));
        CsvImport result = importer.finish();
        ASSERT_EQ(result.problems, 0u) << result.messages[0];
        ASSERT_EQ(result.records.size(), names->size());
        // The records are still in row order here and the order is a separate list of indexes, so
        // list_order() can work it out afresh from the finished block. Both must agree on equal
        // names too, which the import had to settle before it had seen all the rows.
        EXPECT_EQ(result.order, list_order(result.records)) << names->front();
    }
}

}  // namespace
