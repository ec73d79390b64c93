// The expiry sweep at start-up, run end to end: the program reads the data
// file, asks for the date, sweeps, and saves what is left (choice 13).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/record.h"
#include "test_support.h"

namespace {

// Writes a data file built from Item values, runs the program on it with scripted input, then
// compares the exit status, the names decoded from the saved file, the ".rem" report and a piece
// of the screen. The input is one stream shared by key waits, dates and the menu choice, so a key
// too many or too few shifts the answers that follow it. The table in the first test covers what
// the sweep removes and keeps. The two tests after it take a today whose month is no month, and
// input that ends before the date is confirmed.
Item item(const std::string& name, const std::string& date, int days) {
    Item f;
    f.name = name;
    f.date = date;
    f.days = days;
    return f;
}

// Steps through the file by kRecordSize and takes the name out of each whole record, in file
// order. Bytes left over at the end, fewer than one record, are passed over without an error.
std::vector<std::string> names_in_data_file(const std::string& path) {
    std::string bytes = read_file(path);
    std::vector<std::string> names;
    for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
        groceryItem g = {};
        decode_record(reinterpret_cast<const unsigned char*>(bytes.data() + at), g);
        names.push_back(g.item_Name);
    }
    return names;
}

// The report's text for one removed record, compared byte for byte, odd spaces included. `counted`
// is the number of days from purchase to today, `days` the item's own limit.
std::string removal(const std::string& name, int counted, const std::string& date, int days) {
    return "     " + name + ", stored in list for " + std::to_string(counted) +
           " days \n     purchased on " + date + " was set to expire in " + std::to_string(days) +
           " days is \n     now removed \n\n";
}

// The load's key wait, a date pair whose line end the sweep's last key wait
// takes, `keys` for the waits after that, and choice 13 with the backup's key.
std::string script(const std::string& dates, const std::string& keys = "") {
    // The dates come without a final line end, since it is added here as a key. In the six-removal
    // case the sweep waits three times: the line end answers the first pause, and "kk" the second
    // pause and the closing wait, so that "13" reaches the menu whole.
    return "\n" + dates + "\n" + keys + "13\n\n";
}

struct SweepCase {
    const char* name;
    std::vector<Item> items;  // in file order
    std::string input;
    std::vector<std::string> left;  // the saved list
    std::string rem;                // the report "20250310.rem", empty for none
    // An empty string is found in any output, so a case that leaves this empty checks nothing on
    // the screen.
    std::string screen;             // a part of the screen output
};

TEST(SweepRun, StartUpSweeps) {
    const std::string none =
        "                         No items removed removed from list.\n"
        "                              Press a key to continue\n";
    // The first case sits on the boundary: 15 January to 10 March counts 16 + 28 + 10 = 54 days,
    // so a limit of 54 is reached and one of 55 is not. Its "zzzzzz" is long past its limit but
    // stays, being the end guard in last place. The records with month 13 and month 00 have a
    // limit of 0 days, which any ordinary count would reach, so their staying shows that the month
    // decides.
    const SweepCase runs[] = {
        {"count equal to the days removed, one less kept",
         {item("a", "20250115", 54), item("b", "20250115", 55), item("zzzzzz", "20250101", 1)},
         script("20250310\n2025031\n20250310\n20250310"),
         {"b", "zzzzzz"},
         removal("a", 54, "20250115", 54) + "           1 expired items removed from list.  ",
         "Dates do not match - press any key to continue\n "
         "\n\n                      Enter Todays date: yyyymmdd:       "},
        {"without the end guard the last of two is examined too",
         {item("x", "20250101", 1), item("y", "20250101", 1)},
         script("20250310\n20250310"),
         {},
         removal("x", 68, "20250101", 1) + removal("y", 68, "20250101", 1) +
             "           2 expired items removed from list.  ",
         "            The text file: 20250310.rem has been created \n"},
        {"a list of one emptied",
         {item("x", "20250101", 1)},
         script("20250310\n20250310"),
         {},
         removal("x", 68, "20250101", 1) + "           1 expired items removed from list.  ",
         ""},
        {"removals in name order, a pause after every third",
         {item("f", "20250101", 1), item("e", "20250102", 1), item("d", "20250103", 1),
          item("c", "20250104", 1), item("b", "20250105", 1), item("a", "20250106", 1),
          item("zzzzzz", "20250101", 1)},
         script("20250310\n20250310", "kk"),
         {"zzzzzz"},
         removal("a", 63, "20250106", 1) + removal("b", 64, "20250105", 1) +
             removal("c", 65, "20250104", 1) + removal("d", 66, "20250103", 1) +
             removal("e", 67, "20250102", 1) + removal("f", 68, "20250101", 1) +
             "           6 expired items removed from list.  ",
         "now removed \n\n\n     d, stored"},
        {"nothing expires: no report",
         {item("a", "20250301", 10), item("zzzzzz", "20250101", 1)},
         script("20250310\n20250310"),
         {"a", "zzzzzz"},
         "",
         "\n\n       To confirm, please re enter Todays date: yyyymmdd:       " + none},
        {"an empty data file still asks for the date",
         {},
         script("20250310\n20250310"),
         {},
         "",
         "\n\n                      Enter Todays date: yyyymmdd:       "
         "\n\n       To confirm, please re enter Todays date: yyyymmdd:       " +
             none},
        {"a purchase month outside 1 to 12 keeps its record",
         {item("a", "20251305", 0), item("b", "20250015", 0), item("zzzzzz", "20250101", 1)},
         script("20250310\n20250310"),
         {"a", "b", "zzzzzz"},
         "",
         none},
    };
    for (const SweepCase& r : runs) {
        // A new directory for each case, so that a report left by one case cannot satisfy or break
        // the check of the next.
        TempDir dir;
        write_file(dir.file("grocdat3"), file_bytes(r.items));
        RunResult res = run_program(dir.path(), r.input);
        EXPECT_EQ(res.status, 0) << r.name << "\n" << res.err;
        EXPECT_EQ(names_in_data_file(dir.file("grocdat3")), r.left) << r.name;
        if (r.rem.empty()) {
            EXPECT_FALSE(file_exists(dir.file("20250310.rem"))) << r.name;
        } else {
            EXPECT_EQ(read_file(dir.file("20250310.rem")), r.rem) << r.name;
        }
        EXPECT_NE(res.out.find(r.screen), std::string::npos) << r.name << "\n" << res.out;
    }
}

// Both records have a limit of 0 days, so "a" would go if a count were made. It stays because
// month 13 of today's date gives no usable count.
TEST(SweepRun, TodaysMonthOutsideTheYearKeepsEveryRecord) {
    TempDir dir;
    write_file(dir.file("grocdat3"),
               file_bytes({item("a", "20250101", 0), item("zzzzzz", "20250101", 0)}));
    RunResult res = run_program(dir.path(), script("20251310\n20251310"));
    EXPECT_EQ(res.status, 0) << res.err;
    EXPECT_EQ(names_in_data_file(dir.file("grocdat3")), (std::vector<std::string>{"a", "zzzzzz"}));
    // The exact listing also proves that no ".rem" report was written.
    EXPECT_EQ(list_dir(dir.path()),
              (std::vector<std::string>{".pantrovo.lock", "grocdat3", "grocdat3.bak"}));
}

// The first line end answers the load's key wait and the one date answers the first prompt, so the
// input runs out at the confirmation. The data file must then be the same byte for byte.
TEST(SweepRun, EndOfInputAtTheDateLeavesWithoutSaving) {
    TempDir dir;
    std::string bytes = file_bytes({item("a", "20250101", 1), item("zzzzzz", "20250101", 1)});
    write_file(dir.file("grocdat3"), bytes);
    RunResult res = run_program(dir.path(), "\n20250310\n");
    EXPECT_EQ(res.status, 2);
    EXPECT_EQ(res.err, "input ended - leaving without saving\n");
    EXPECT_EQ(read_file(dir.file("grocdat3")), bytes);
}

}  // namespace
