// One table of answers through both the console's reads and import: import
// takes a field only where the console takes the same word, with the same
// value, and refuses beyond that only by its own checks of a field that
// would be cut, is not UTF-8 or is not finite.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/console.h"
#include "data/import.h"
#include "store/record_csv.h"

namespace {

enum Kind { kDays, kCost, kBrand, kName };

struct Answer {
    Kind kind;
    std::string word;
    bool console_takes;
    bool import_takes;
};

// What the console makes of `word` at the prompt of a field of this kind,
// as choice 2 reads it; "" when it refuses the word.
std::string console_value(Kind kind, const std::string& word) {
    // After a refusal the prompt comes again and takes "7".
    StringConsole con(word + " 7\n");
    std::string value;
    if (kind == kBrand || kind == kName) con.write("?");  // a text's prompt
    switch (kind) {
        case kDays: value = std::to_string(read_int(con, "?")); break;
        case kCost: value = float_text(read_float(con, "?")); break;
        case kBrand: {
            groceryItem g = {};
            set_text(g.item_Brand, read_word(con));
            value = g.item_Brand;
            break;
        }
        case kName: {
            std::string name = read_word(con);
            if (is_quit_word(name)) return "";
            groceryItem g = {};
            set_text(g.item_Name, name);
            value = g.item_Name;
            break;
        }
    }
    return con.output == "?" ? value : "";
}

// What import makes of `word` in the column of this kind; "" when it
// refuses the row.
std::string import_value(Kind kind, const std::string& word) {
    std::string fields[] = {"7", "0.1", "Acme", "milk"};  // by Kind
    fields[kind] = csv_field(word);
    std::string csv =
        "name,unit_cost,store,date_purchased,city,days_until_expiration,comments,"
        "quality_rating,brand,price_paid\r\n" +
        fields[kName] + "," + fields[kCost] + ",S,20250102,E," + fields[kDays] + ",c,4," +
        fields[kBrand] + ",1\r\n";
    CsvImport result = records_from_csv(csv);
    if (result.problems != 0 || result.records.size() != 1) return "";
    const groceryItem& g = result.records[0];
    switch (kind) {
        case kDays: return std::to_string(g.item_days_until_expiration);
        case kCost: return float_text(g.item_UnitCost);
        case kBrand: return g.item_Brand;
        case kName: return g.item_Name;
    }
    return "";
}

TEST(Answers, ImportTakesWhatTheConsoleTakesWithTheSameValue) {
    const std::string w29(29, 'w'), w30(30, 'w');
    const Answer table[] = {
        {kDays, "7", true, true},
        {kDays, "007", true, true},
        {kDays, "+12", true, true},
        {kDays, "-32768", true, true},
        {kDays, "32767", true, true},
        {kDays, "32768", false, false},
        {kDays, "-32769", false, false},
        {kDays, "99999999999999999999", false, false},
        {kDays, "1.5", false, false},
        {kDays, "12a", false, false},
        {kDays, "0x10", false, false},
        {kDays, "+", false, false},
        {kDays, "-", false, false},
        {kCost, "0.1", true, true},
        {kCost, "1e-3", true, true},
        {kCost, "-2.5", true, true},
        {kCost, ".5", true, true},
        {kCost, "5.", true, true},
        {kCost, "+7", true, true},
        {kCost, "0x1p-2", true, true},
        {kCost, "1,5", false, false},
        {kCost, "abc", false, false},
        {kCost, "1.5$", false, false},
        {kCost, "-", false, false},
        {kCost, "inf", true, false},  // import keeps to finite prices
        {kCost, "nan", true, false},
        {kCost, "1e39", true, false},  // too large for a float: infinite
        {kBrand, "Acme", true, true},
        {kBrand, w29, true, true},
        {kBrand, w30, true, false},  // the console cuts it, import refuses the cut
        {kBrand, "caf\xc3\xa9", true, true},
        {kBrand, "caf\xe9", true, false},  // not UTF-8
        {kBrand, "quit", true, true},
        {kBrand, "a,b\"c", true, true},
        {kName, "milk", true, true},
        {kName, "QuIt", true, true},
        {kName, "Quit", false, false},
        {kName, "quit", false, false},
        {kName, "QUIT", false, false},
    };
    for (const Answer& a : table) {
        const std::string typed = console_value(a.kind, a.word);
        const std::string imported = import_value(a.kind, a.word);
        EXPECT_EQ(!typed.empty(), a.console_takes) << a.word;
        EXPECT_EQ(!imported.empty(), a.import_takes) << a.word;
        if (!imported.empty()) {
            EXPECT_EQ(imported, typed) << a.word;
        }
    }
}

}  // namespace
