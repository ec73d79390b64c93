// Texts a spreadsheet mangled, told from real words that only look alike.
#include "data/misread.h"

#include <gtest/gtest.h>

#include "data/import.h"

namespace {

TEST(MisreadAsWindows1252, FindsUtf8ReadAsWindows1252AndPutsItBack) {
    struct Case {
        const char* text;
        const char* original;  // null for a text to take as it is
    } cases[] = {
        {"cr\xc3\x83\xc2\xa8me", "cr\xc3\xa8me"},        // crème
        {"\xc3\x83\xe2\x80\x9epfel", "\xc3\x84pfel"},    // Äpfel: 0x84 is „
        {"\xc3\x83\xc2\xa9pinards", "\xc3\xa9pinards"},  // épinards
        {"Stra\xc3\x83\xc5\xb8"
         "e",
         "Stra\xc3\x9f"
         "e"},                                                 // Straße: 0x9f is Ÿ
        {"M\xc3\x83\xc2\xbcsli", "M\xc3\xbcsli"},              // Müsli
        {"\xc3\x83\xe2\x80\x93l", "\xc3\x96l"},                // Öl: 0x96 is –
        {"\xc3\xa2\xe2\x82\xac\xe2\x84\xa2", "\xe2\x80\x99"},  // ’ as â€™
        {"\xc3\xa2\xe2\x80\x9a\xc2\xac", "\xe2\x82\xac"},      // € as â‚¬
        // 豆腐: è ± † è … and 0x90, which Windows-1252 leaves out, as U+0090.
        {"\xc3\xa8\xc2\xb1\xe2\x80\xa0\xc3\xa8\xe2\x80\xa6\xc2\x90", "\xe8\xb1\x86\xe8\x85\x90"},
        {"\xc3\xb0\xc5\xb8\xc2\x8d\xc5\xbd", "\xf0\x9f\x8d\x8e"},    // 🍎, four bytes
        {"\xc3\x83\xc2\xa9-\xe8\xb1\x86", "\xc3\xa9-\xe8\xb1\x86"},  // only the misread run
        {"\xc3\x83\xc2\xa0", "\xc3\xa0"},                            // à: 0xa0 is a no-break space
        // Real words with a character that could be a lead, not followed by
        // what it would need.
        {"S\xc3\xa3o", nullptr},      // São
        {"\xc3\x85lesund", nullptr},  // Ålesund
        {"na\xc3\xafve", nullptr},    // naïve
        {"caf\xc3\xa9", nullptr},
        {"cr\xc3\xa8me", nullptr},
        {"\xe8\xb1\x86\xe8\x85\x90", nullptr},
        {"\xc3\x83", nullptr},  // Ã alone
        {"\xc3\x83\xc3\x83", nullptr},
        {"\xc3\xa9\xe2\x82\xac", nullptr},  // é€: é wants two more
        // Bytes that would not be one well-formed character.
        {"\xc3\xad\xc2\xa1\xe2\x82\xac", nullptr},                  // ED A1 80, a surrogate
        {"\xc3\xb0\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", nullptr},  // F0 80 80 80, overlong
        {"\xc3\x80\xc2\xa9", nullptr},                              // C0 A9, overlong
        {"caf\xe9", nullptr},                                       // not UTF-8 at all
        {"", nullptr},
    };
    for (const Case& c : cases) {
        std::string original;
        EXPECT_EQ(misread_as_windows_1252(c.text, original), c.original != nullptr) << c.text;
        if (c.original != nullptr) {
            EXPECT_EQ(original, c.original) << c.text;
        }
    }
}

TEST(OnlyQuestionMarks, IsWhatAnEncodingWithoutTheCharactersLeaves) {
    for (const char* text : {"?", "??", "??????"}) EXPECT_TRUE(only_question_marks(text)) << text;
    for (const char* text : {"", "a?", "??b", "\xc2\xbf?", "? ?"}) {
        EXPECT_FALSE(only_question_marks(text)) << text;
    }
}

TEST(Import, WarnsOfMisreadTextsByLineAndColumnAndTakesThem) {
    const std::string header =
        "name,unit_cost,store,date_purchased,city,days_until_expiration,comments,quality_rating,"
        "brand,price_paid\n";
    struct Case {
        std::string row;
        std::string warning;  // for the row on line 2
    } cases[] = {
        {"cr\xc3\x83\xc2\xa8me,0.1,S,20250102,E,7,c,4,B,1",
         "2:1: warning: name \"cr\xc3\x83\xc2\xa8me\" looks like UTF-8 read as Windows-1252 - save "
         "the file as UTF-8 (it would be \"cr\xc3\xa8me\")"},
        {"??,0.1,S,20250102,E,7,c,4,B,1",
         "2:1: warning: name \"??\" holds only '?', what a spreadsheet writes for characters its "
         "encoding lacks"},
        {"tofu,0.1,\xc3\xa8\xc2\xb1\xe2\x80\xa0\xc3\xa8\xe2\x80\xa6\xc2\x90,20250102,E,7,c,4,B,1",
         "2:3: warning: store \"\xc3\xa8\xc2\xb1\xe2\x80\xa0\xc3\xa8\xe2\x80\xa6\\xc2\\x90\" looks "
         "like UTF-8 read as Windows-1252 - save the file as UTF-8 (it would be "
         "\"\xe8\xb1\x86\xe8\x85\x90\")"},
        {"milk,0.1,S,20250102,?,7,c,4,B,1",
         "2:5: warning: city \"?\" holds only '?', what a spreadsheet writes for characters its "
         "encoding lacks"},
        {"milk,0.1,S,20250102,E,7,\xc3\x83\xc2\xa9t\xc3\x83\xc2\xa9,4,B,1",
         "2:7: warning: comments \"\xc3\x83\xc2\xa9t\xc3\x83\xc2\xa9\" looks like UTF-8 read as "
         "Windows-1252 - save the file as UTF-8 (it would be \"\xc3\xa9t\xc3\xa9\")"},
        {"milk,0.1,S,20250102,E,7,c,4,\xc3\x83\xe2\x80\x9e,1",
         "2:9: warning: brand \"\xc3\x83\xe2\x80\x9e\" looks like UTF-8 read as Windows-1252 - "
         "save "
         "the file as UTF-8 (it would be \"\xc3\x84\")"},
        {"S\xc3\xa3o,0.1,\xc3\x85lesund,20250102,na\xc3\xafve,7,c,4,B,1", ""},
    };
    for (const Case& c : cases) {
        CsvImport result = records_from_csv(header + c.row + "\n");
        EXPECT_EQ(result.problems, 0u) << c.row;
        EXPECT_EQ(result.records.size(), 1u) << c.row;
        std::vector<std::string> want;
        if (!c.warning.empty()) want.push_back(c.warning);
        EXPECT_EQ(result.messages, want);
    }
    // A field with a fault is said once, for its fault.
    CsvImport result = records_from_csv(header + "??,0.1,S,????????,E,7,c,4,B,1\n");
    EXPECT_EQ(result.messages,
              (std::vector<std::string>{
                  "2:1: warning: name \"??\" holds only '?', what a spreadsheet "
                  "writes for characters its encoding lacks",
                  "2:4: date_purchased \"????????\" is not eight digits yyyymmdd"}));
}

}  // namespace
