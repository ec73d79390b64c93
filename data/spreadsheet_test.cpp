// Import of CSV files as spreadsheets and data tools write them: each named
// in one plain message, or taken, and nothing written when refused.
#include <gtest/gtest.h>

#include "data/test_support.h"
#include "tests/test_support.h"

namespace {

const std::string kHeader =
    "name,unit_cost,store,date_purchased,city,days_until_expiration,comments,quality_rating,"
    "brand,price_paid";

// `text` as UTF-16 little-endian, each byte a code unit.
std::string utf16le(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST(Spreadsheets, EachFileNamedInPlainWordsOrTaken) {
    struct Case {
        const char* tool;
        std::string csv;
        std::string err;  // before the line that counts the problems
        std::string out;  // when it is taken
    } cases[] = {
        {"LibreOffice, German locale",
         "\"name\";\"unit_cost\";\"store\";\"date_purchased\";\"city\";\"days_until_expiration\";"
         "\"comments\";\"quality_rating\";\"brand\";\"price_paid\"\r\n"
         "\"bread\";0,18;\"Greengate\";20250104;\"Eastside\";5;\"per-slice\";4;\"Hearth\";3,6\r\n",
         "1: the header looks separated by ';' - the file must use commas\n", ""},
        {"decimal commas in a comma file",
         kHeader + "\nbread,\"0,18\",Greengate,20250104,Eastside,5,per-slice,4,Hearth,\"3,6\"\n",
         "2:2: unit_cost \"0,18\" has a decimal comma - use '.'\n"
         "2:10: price_paid \"3,6\" has a decimal comma - use '.'\n",
         ""},
        {"Excel, CSV UTF-8: a BOM and CRLF",
         "\xEF\xBB\xBF" + kHeader +
             "\r\nbread,0.18,Greengate,20250104,Eastside,5,per-slice,4,"
             "Hearth,3.6\r\n",
         "", "added 1 record to grocdat3 and grocdat3.bak\n"},
        {"Excel, Unicode text: UTF-16 with a BOM and TABs",
         "\xFF\xFE" + utf16le("name\tunit_cost\r\n"),
         "1: the file is UTF-16 (it begins with a UTF-16 byte order mark), not UTF-8 - save it as "
         "CSV in UTF-8\n",
         ""},
        {"UTF-16 without a BOM", utf16le(kHeader + "\n"),
         "1: the file holds NUL bytes, as UTF-16 and other encodings than UTF-8 do - save it as "
         "CSV in UTF-8\n",
         ""},
        {"a TAB-separated header",
         "name\tunit_cost\tstore\tdate_purchased\tcity\tdays_until_expiration\tcomments\t"
         "quality_rating\tbrand\tprice_paid\n",
         "1: the header looks separated by TAB - the file must use commas\n", ""},
        {"Windows-1252",
         kHeader + "\r\ncaf\xe9,0.18,Caf\xe9-Ol\xe9,20250104,Eastside,5,per-cup,4,Bean,3.6\r\n",
         "2:1: name \"caf\\xe9\" is not UTF-8 (Windows-1252 or another encoding?) - save the file "
         "as UTF-8\n"
         "2:3: store \"Caf\\xe9-Ol\\xe9\" is not UTF-8 (Windows-1252 or another encoding?) - save "
         "the file as UTF-8\n",
         ""},
        {"pandas' index column",
         "," + kHeader + "\n0,bread,0.18,Greengate,20250104,Eastside,5,per-slice,4,Hearth,3.6\n",
         "1:1: the first column has no name: it is a row number that a spreadsheet or pandas "
         "added - leave it out (pandas: to_csv(index=False))\n",
         ""},
        {"rows of empty cells",
         kHeader + "\r\nbread,0.18,Greengate,20250104,Eastside,5,per-slice,4,Hearth,3.6\r\n"
                   ",,,,,,,,,\r\n,,,,,,,,,\r\n",
         "", "added 1 record to grocdat3 and grocdat3.bak (2 rows of empty cells skipped)\n"},
        {"a stray quote",
         kHeader + "\nbread,0.18,Green\"gate,20250104,Eastside,5,per-slice,4,Hearth,3.6\n",
         "2:3: a quote inside a field that does not begin with one: \"Green\\\"gate\" - quote the "
         "whole field and double the quotes inside it\n",
         ""},
        {"a quote left open",
         kHeader + "\nbread,0.18,\"Greengate,20250104,Eastside,5,per-slice,4,Hearth,3.6\n",
         "2:3: the quote that opens this field is never closed: "
         "\"\\\"Greengate,20250104,Eastside,5,per-slice\"...\n",
         ""},
    };
    const std::string data = file_bytes({{"000000"}, {"milk"}, {"zzzzzz"}});
    for (const Case& c : cases) {
        TempDir dir;
        write_file("grocdat3", data);
        write_file("in.csv", c.csv);
        ToolRun run = tool({"import", "in.csv"});
        if (c.out.empty()) {
            std::size_t n = 0;
            for (char ch : c.err) n += ch == '\n';
            EXPECT_EQ(run.err,
                      placed("in.csv", c.err) + "pantrovo-data: in.csv: " + std::to_string(n) +
                          (n == 1 ? " problem" : " problems") + "; grocdat3 left as it was\n")
                << c.tool;
            EXPECT_EQ(run.status, 1) << c.tool;
            EXPECT_EQ(run.out, "") << c.tool;
            EXPECT_EQ(read_file("grocdat3"), data) << c.tool;
            EXPECT_EQ(list_dir(dir.path()),
                      (std::vector<std::string>{".pantrovo.lock", "grocdat3", "in.csv"}))
                << c.tool;
        } else {
            EXPECT_EQ(run.err, placed("in.csv", c.err)) << c.tool;
            EXPECT_EQ(run.status, 0) << c.tool;
            EXPECT_EQ(run.out, c.out) << c.tool;
            EXPECT_EQ(loaded_records("grocdat3").size(), 4u) << c.tool;
        }
    }
}

TEST(Spreadsheets, A000000TurnedInto0IsWarnedOfAndSoIsTheFileWithoutIt) {
    TempDir dir;
    write_file("in.csv", kHeader +
                             "\n0,0,-,20250101,-,32767,-,0,-,0\n"
                             "milk,0.1,S,20250102,E,7,c,4,B,1\n"
                             "zzzzzz,0,-,20250101,-,32767,-,0,-,0\n");
    ToolRun run = tool({"import", "--replace", "in.csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        run.err,
        "in.csv:2:1: warning: name \"0\" is what a spreadsheet makes of \"000000\" - format the "
        "column as text\n"
        "pantrovo-data: grocdat3: warning: no record \"000000\" comes first (\"0\" does)\n");
    EXPECT_EQ(run.out, "replaced the 0 records of grocdat3 by 3 records, and saved grocdat3.bak\n");
}

}  // namespace
