// Import of CSV files as spreadsheets and data tools write them: each named
// in one plain message, or taken, and nothing written when refused.
#include <gtest/gtest.h>

#include "data/import.h"
#include "data/test_support.h"
#include "tests/test_support.h"

namespace {

// The ten column names in the order the rows below follow, without a line ending, so that a case
// can add LF or CRLF, put a byte order mark or a column before it, or convert it.
const std::string kHeader =
    "name,unit_cost,store,date_purchased,city,days_until_expiration,comments,quality_rating,"
    "brand,price_paid";

// `text` as UTF-16 little-endian, each byte a code unit.
std::string utf16le(const std::string& text) {
    // Right for ASCII text, where the byte is the code unit's low half and the high half is 0. The
    // result holds NUL bytes, so it must stay a std::string: as a C string it would end after the
    // first character.
    std::string out;
    for (char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

// Messages give the line, and the column where one field is at fault: "2:10" is price_paid, the
// tenth field of the second line. A header with the wrong separator ends the reading: the German
// file gets one message, though its row has decimal commas too. Two bad fields in a row are both
// named.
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
    // Three records, the two sentinels with one purchase between them. Kept as bytes, so that a
    // refused import can be shown to change nothing.
    const std::string data = file_bytes({{"000000"}, {"milk"}, {"zzzzzz"}});
    for (const Case& c : cases) {
        // A directory for each case, so that a backup or lock file of one case is not found by the
        // next.
        TempDir dir;
        write_file("grocdat3", data);
        write_file("in.csv", c.csv);
        ToolRun run = tool({"import", "in.csv"});
        // An empty `out` marks a case that must be refused, because an import that succeeds prints
        // what it added.
        if (c.out.empty()) {
            std::size_t n = 0;
            // Each message ends in one newline, so counting them gives the number of problems the
            // last line has to state.
            for (char ch : c.err) n += ch == '\n';
            EXPECT_EQ(run.err,
                      placed("in.csv", c.err) + "pantrovo-data: in.csv: " + std::to_string(n) +
                          (n == 1 ? " problem" : " problems") + "; grocdat3 left as it was\n")
                << c.tool;
            EXPECT_EQ(run.status, 1) << c.tool;
            EXPECT_EQ(run.out, "") << c.tool;
            EXPECT_EQ(read_file("grocdat3"), data) << c.tool;
            // After a refusal just the lock file is new: no backup has been made and no temporary
            // file is left.
            EXPECT_EQ(list_dir(dir.path()),
                      (std::vector<std::string>{".pantrovo.lock", "grocdat3", "in.csv"}))
                << c.tool;
        } else {
            EXPECT_EQ(run.err, placed("in.csv", c.err)) << c.tool;
            EXPECT_EQ(run.status, 0) << c.tool;
            EXPECT_EQ(run.out, c.out) << c.tool;
            // The three records from before and the one imported. Rows of empty cells must not
            // have become records.
            EXPECT_EQ(loaded_records("grocdat3").size(), 4u) << c.tool;
        }
    }
}

// Nothing is refused here: the record named "0" is stored as it stands and two warnings are given,
// one for the cell and one for the resulting data file, which no longer begins with its sentinel.
// "zzzzzz" is no number, so a spreadsheet leaves it alone.
TEST(Spreadsheets, A000000TurnedInto0IsWarnedOfAndSoIsTheFileWithoutIt) {
    TempDir dir;
    write_file("in.csv", kHeader +
                             "\n0,0,-,20250101,-,32767,-,0,-,0\n"
                             "milk,0.1,S,20250102,E,7,c,4,B,1\n"
                             "zzzzzz,0,-,20250101,-,32767,-,0,-,0\n");
    // There is no data file yet, so the replacement starts from 0 records and the imported file
    // has to bring the sentinels itself.
    ToolRun run = tool({"import", "--replace", "in.csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        run.err,
        "in.csv:2:1: warning: name \"0\" is what a spreadsheet makes of \"000000\" - format the "
        "column as text\n"
        "pantrovo-data: grocdat3: warning: no record \"000000\" comes first (\"0\" does)\n");
    EXPECT_EQ(run.out, "replaced the 0 records of grocdat3 by 3 records, and saved grocdat3.bak\n");
}

// A '.' before exactly three digits could separate thousands: 1.234 may mean 1234 or a little over
// one, a thousandfold difference, so it is refused. 0.500 has three digits too but is taken, as no
// number with thousands begins with a lone 0. 1.2345 has four and can only be a decimal point.
TEST(Spreadsheets, WithADecimalCommaAPointIsTakenWhereItCannotSeparateThousands) {
    // Fields are separated by ';' and decimals written with a comma; the two go together here, as
    // a comma cannot do both without quotes.
    const CsvFormat german{';', true};
    struct Case {
        const char* price;
        float value;          // when taken
        const char* problem;  // else, after "2:2: unit_cost \"PRICE\" "
    } cases[] = {
        {"0,13", 0.13f, ""},
        {"-2,5", -2.5f, ""},
        {"1234,5", 1234.5f, ""},
        {"1,5e-07", 1.5e-7f, ""},
        {"1E-05", 1e-5f, ""},
        {"7", 7.0f, ""},
        // What a cell formatted as text keeps: a '.' before anything but three digits.
        {"0.13", 0.13f, ""},
        {"0.500", 0.5f, ""},
        {"12.5", 12.5f, ""},
        {"1.2345", 1.2345f, ""},
        {"1.234", 0,
         "has a '.' that may be a decimal point or a thousands separator - write 1,234 "
         "or 1234"},
        {"-12.500", 0,
         "has a '.' that may be a decimal point or a thousands separator - write "
         "-12,500 or -12500"},
        {"1.234,56", 0,
         "has '.' beside the decimal comma - write it without a thousands separator"},
        {"1.234.567", 0, "is not a number"},
        {"0,1,2", 0, "is not a number"},
        {"1,5 EUR", 0, "holds white space, which cannot be typed into one answer"},
        {"inf", 0, "is not a finite single-precision number"},
    };
    for (const Case& c : cases) {
        // The file is read from memory. The price is the second field of the second line, which is
        // why the messages begin with "2:2".
        CsvImport result = records_from_csv(
            std::string("name;unit_cost;store;date_purchased;city;days_until_expiration;comments;"
                        "quality_rating;brand;price_paid\n") +
                "milk;" + c.price + ";S;20250102;E;7;c;4;B;1\n",
            german);
        // An empty problem marks a price that must be taken.
        if (*c.problem == '\0') {
            EXPECT_EQ(result.messages, std::vector<std::string>{}) << c.price;
            // Stops before the first record is read below, in case there is none.
            ASSERT_EQ(result.records.size(), 1u) << c.price;
            // Compared exactly and not within a tolerance: the text must give the same float as
            // the literal.
            EXPECT_EQ(result.records[0].item_UnitCost, c.value) << c.price;
        } else {
            // The whole list is compared, so one bad price must give one message and no others.
            EXPECT_EQ(result.messages,
                      std::vector<std::string>{"2:2: unit_cost \"" + std::string(c.price) + "\" " +
                                               c.problem});
        }
    }
}

// The hint depends on the separator found: commas need no option, while ';' and TAB name the one
// that would read them. In the last case the ';' stands inside quotes, so it belongs to a name and
// the commas decide. These headers also lack columns, which is not reported on top.
TEST(Spreadsheets, AHeaderOfAnotherSeparatorThanAskedForIsNamed) {
    struct Case {
        char separator;
        const char* header;
        const char* problem;
    } cases[] = {
        {',', "name;unit_cost;store",
         "1: the header looks separated by ';' - the file must use commas"},
        {',', "name\tunit_cost\tstore",
         "1: the header looks separated by TAB - the file must use commas"},
        {';', "name,unit_cost,store",
         "1: the header looks separated by ',' - the file must use ';' as --separator says "
         "(without --separator, commas)"},
        {';', "name\tunit_cost\tstore",
         "1: the header looks separated by TAB - the file must use ';' as --separator says "
         "(--separator tab reads TAB)"},
        {'\t', "name;unit_cost;store",
         "1: the header looks separated by ';' - the file must use TAB as --separator says "
         "(--separator ';' reads ';')"},
        {'\t', "\"name\",\"unit;cost\",store",
         "1: the header looks separated by ',' - the file must use TAB as --separator says "
         "(without --separator, commas)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(records_from_csv(std::string(c.header) + "\n", {c.separator, false}).messages,
                  std::vector<std::string>{c.problem})
            << c.header;
    }
    // The quote out of place is shown up to the separator asked for.
    const std::string header =
        "name;unit_cost;store;date_purchased;city;days_until_expiration;comments;quality_rating;"
        "brand;price_paid\n";
    // The header is right this time, so reading goes on to the row. The quoted text ends at
    // "gate", before the next ';'.
    EXPECT_EQ(
        records_from_csv(header + "bread;0,18;Green\"gate;20250104;E;5;c;4;H;3,6\n", {';', true})
            .messages,
        std::vector<std::string>{"2:3: a quote inside a field that does not begin with one: "
                                 "\"Green\\\"gate\" - quote the whole field and double the "
                                 "quotes inside it"});
}

TEST(Spreadsheets, ExportOfTheArchiveTakesTheLayoutTooAndABadSeparatorIsRefused) {
    TempDir dir;
    write_file("grocdat3", file_bytes({{"000000"}, {"zzzzzz"}}));
    // The name holds the separator asked for, so it has to be quoted in the output. The decimal
    // comma in 0,5 does not need quotes, because the comma separates nothing in this layout.
    write_file("grocdat3.removed.csv",
               archive_text({{"20251012", {"a;b", "S", "20250101", "E", 3, 0.5f, 1.25f}}}));
    ToolRun run = tool({"export", "--removed", "--separator", ";", "--decimal-comma"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "removed_on;name;unit_cost;store;date_purchased;city;days_until_expiration;"
              "comments;quality_rating;brand;price_paid\r\n"
              "20251012;\"a;b\";0,5;S;20250101;E;3;per-oz;3;BrandX;1,25\r\n");
    // Both commands must refuse the separator as a mistake in the arguments, with status 2 and
    // nothing on standard output.
    for (const char* command : {"export", "import"}) {
        run = tool({command, "--separator", "|", "-"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "pantrovo-data: --separator takes ',', ';' or tab, not |\n");
    }
    // The refused import must not have touched the data file.
    EXPECT_EQ(read_file("grocdat3"), file_bytes({{"000000"}, {"zzzzzz"}}));
}

}  // namespace
