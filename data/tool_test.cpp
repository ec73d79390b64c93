// pantrovo-data as built: round trips through CSV, imports that write
// nothing, statuses and the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <random>
#include <regex>

#include "data/test_support.h"
#include "store/folder_lock.h"
#include "tests/fault_file_system.h"
#include "tests/test_support.h"

namespace {

// Runs the built pantrovo-data as a child process and checks its exit status, its two output
// streams and the files it leaves behind. A test first makes a TempDir, because the relative paths
// used after it lie in that folder, then writes data files or CSV and calls `data_tool`, whose
// `input` becomes standard input. `typeable_records` and `tricky_records` supply the records for
// the round trips, which compare what `loaded_records` reads before and after. AFailedWriteSaysWhy
// goes through `tool` instead, since it has to hand over a file system that fails on demand. The
// folder listings are exact, so a stray temporary file would fail them too.
RunResult data_tool(const std::vector<std::string>& args, const std::string& input = "") {
    std::vector<std::string> argv = {PANTROVO_DATA_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_command(argv, ".", input, {120});
}

// `n` records of every kind choice 2 can take: names that repeat, the two
// sentinel names, texts of 29 characters, commas, quotes and bytes above 127,
// any finite float, any 16-bit number.
std::vector<Item> typeable_records(std::size_t n) {
    // The fixed seed makes every run repeat the same records, so a failure can be reproduced. It
    // also makes a shorter list the beginning of a longer one: the 7 records used further down are
    // the first 7 of the 100000.
    std::mt19937 random(2025);
    auto pick = [&](uint32_t below) { return static_cast<uint32_t>(random() % below); };
    auto any_float = [&] {
        // Draws raw bit patterns until one is finite. Only patterns whose eight exponent bits are
        // all set are infinite or NaN, 1 in 256, so the loop rarely repeats. Negative zero and the
        // tiniest subnormal numbers get through, which a draw from a numeric range would hardly
        // ever give.
        for (;;) {
            uint32_t bits = static_cast<uint32_t>(random());
            float f;
            std::memcpy(&f, &bits, sizeof f);
            if (std::isfinite(f)) return f;
        }
    };
    const std::vector<std::string> words = {
        "milk", "a,b",   "say\"hi\"", "caf\xc3\xa9", std::string(29, 'w'), "000000", "zzzzzz", "\"",
        ",",    "Quit!", "x"};
    auto word = [&] { return words[pick(static_cast<uint32_t>(words.size()))]; };
    std::vector<Item> items;
    for (std::size_t k = 0; k < n; k++) {
        Item i;
        // A third of the names come from the awkward words, sentinels included. The rest share
        // 5000 names, so 100000 records hold many duplicates and the order among equal names is
        // tested as well.
        i.name = k % 3 == 0 ? word() : "item" + std::to_string(pick(5000));
        i.store = word();
        char date[16];
        // The month stays within 01 to 12 because import refuses any other, but the day runs from
        // 00 to 99: such dates have to survive the trip too.
        std::snprintf(date, sizeof date, "%04u%02u%02u", pick(10000), 1 + pick(12), pick(100));
        i.date = date;
        i.city = word();
        // Covers the whole signed 16-bit range: a draw of 0 gives -32768 and one of 65535 gives
        // 32767.
        i.days = static_cast<int>(pick(65536)) - 32768;
        i.cost = any_float();
        // Odd records get an everyday price in cents, 0 to 99.99, and even ones any float, so both
        // short and long decimal forms are written and read.
        i.paid = k % 2 == 0 ? any_float() : static_cast<float>(pick(10000)) / 100;
        i.comments = word();
        i.brand = word();
        i.quality = static_cast<int>(pick(65536)) - 32768;
        items.push_back(i);
    }
    return items;
}

void expect_round_trip(std::size_t n) {
    TempDir dir;
    ASSERT_EQ(mkdir("from", 0755), 0);
    ASSERT_EQ(mkdir("to", 0755), 0);
    write_file("from/grocdat3", file_bytes(typeable_records(n)));

    RunResult exported = data_tool({"export", "from/grocdat3"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    write_file("all.csv", exported.out);
    RunResult imported = data_tool({"import", "all.csv", "to/grocdat3"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "added " + std::to_string(n) + (n == 1 ? " record" : " records") +
                                " to to/grocdat3 and to/grocdat3.bak\n");

    // Compared as loaded and not byte by byte: the first file holds the records in the order they
    // were generated, while import saves them in list order.
    std::vector<std::string> want = loaded_records("from/grocdat3");
    std::vector<std::string> got = loaded_records("to/grocdat3");
    // The count must match before the loop, which would otherwise index past the end of a shorter
    // `got`. Asserting inside the loop stops at the first difference instead of printing
    // thousands.
    ASSERT_EQ(got.size(), n);
    for (std::size_t k = 0; k < n; k++) ASSERT_EQ(got[k], want[k]) << "record " << k + 1;
    EXPECT_EQ(read_file("to/grocdat3.bak"), read_file("to/grocdat3"));
    EXPECT_EQ(data_tool({"export", "to/grocdat3"}).out, exported.out);
    EXPECT_EQ(list_dir(dir.file("to")),
              (std::vector<std::string>{".pantrovo.lock", "grocdat3", "grocdat3.bak"}));

    // Edited in a spreadsheet and imported back over the same file, and over
    // a file of other records: the rows are then all the records.
    write_file("to/grocdat3", file_bytes(typeable_records(7)));
    // Here `before` is n for the first file and 7 for the second, so the count in the message is
    // shown to come from the file replaced and not from the CSV.
    for (const char* file : {"from/grocdat3", "to/grocdat3"}) {
        // Counted ahead of the import, which overwrites the file.
        std::size_t before = loaded_records(file).size();
        RunResult replaced = data_tool({"import", "--replace", "all.csv", file});
        ASSERT_EQ(replaced.status, 0) << replaced.err;
        EXPECT_EQ(replaced.out, "replaced the " + std::to_string(before) +
                                    (before == 1 ? " record" : " records") + " of " + file +
                                    " by " + std::to_string(n) + (n == 1 ? " record" : " records") +
                                    ", and saved " + file + ".bak\n");
        // `want` was read before either file was replaced, so it still stands for the original
        // records.
        EXPECT_EQ(loaded_records(file), want) << file;
        EXPECT_EQ(read_file(std::string(file) + ".bak"), read_file(file));
        EXPECT_EQ(data_tool({"export", file}).out, exported.out);
    }
}

TEST(RoundTrip, ExportThenImportGivesBackEveryRecord) {
    // No records leaves a CSV without rows and takes the plural "0 records"; one record takes the
    // singular in the messages.
    expect_round_trip(0);
    expect_round_trip(1);
    expect_round_trip(100000);
}

// The texts a spreadsheet's layout could split or mangle: both separators,
// quotes, UTF-8 of two and three bytes, and 000000, which must stay text.
std::vector<Item> tricky_records() {
    std::vector<Item> items = typeable_records(2000);
    const char* const words[] = {"a;b",    "x,y",          ";",
                                 "\"q;\"", "cr\xc3\xa8me", "\xe8\xb1\x86\xe8\x85\x90"};
    // The braces follow the order of Item's fields, not that of the CSV columns: 0.031 is the unit
    // cost and 1234.5 the price paid, which the CSV puts second and last.
    for (const char* w : words) items.push_back({w, w, "20250102", w, 7, 0.031f, 1234.5f, w, w, 4});
    items.push_back({"000000", "S", "20250101", "E", 32767, 1e-5f, -2.5f, "c", "B", 0});
    return items;
}

TEST(RoundTrip, InASpreadsheetsLayoutEveryRecordAndEveryByteComesBack) {
    TempDir dir;
    ASSERT_EQ(mkdir("to", 0755), 0);
    write_file("grocdat3", file_bytes(tricky_records()));
    const std::vector<std::string> want = loaded_records("grocdat3");
    // The tab is given both by its word and as the character itself. The last layout keeps the
    // comma as separator while numbers use it too, so 0,031 survives only if it is quoted.
    const std::vector<std::vector<std::string>> layouts = {
        {"--separator", ";", "--decimal-comma"},
        {"--separator", "tab"},
        {"--separator", "\t", "--decimal-comma"},
        {"--decimal-comma"},
    };
    for (const std::vector<std::string>& layout : layouts) {
        SCOPED_TRACE(layout.back());
        auto with = [&layout](std::vector<std::string> args) {
            // Options go in right after the subcommand, so export grocdat3 becomes export
            // --separator ; --decimal-comma grocdat3. `args` is a copy and must hold at least the
            // subcommand.
            args.insert(args.begin() + 1, layout.begin(), layout.end());
            return args;
        };
        RunResult exported = data_tool(with({"export", "grocdat3"}));
        ASSERT_EQ(exported.status, 0) << exported.err;
        write_file("out.csv", exported.out);
        // From the second layout on, to/grocdat3 already holds the records of the one before;
        // without --replace the rows would be added to them.
        RunResult imported = data_tool(with({"import", "--replace", "out.csv", "to/grocdat3"}));
        ASSERT_EQ(imported.status, 0) << imported.err;
        EXPECT_EQ(loaded_records("to/grocdat3"), want);
        EXPECT_EQ(data_tool(with({"export", "to/grocdat3"})).out, exported.out);
    }
    // With no file named, export reads grocdat3, here the original records. The line ends on both
    // sides of the expected rows pin them whole: a text holding ';' is quoted, 0,031 is not, and
    // 1e-05 has no decimal mark to change.
    RunResult german = data_tool({"export", "--separator", ";", "--decimal-comma"});
    EXPECT_NE(german.out.find(
                  "\r\n\"a;b\";0,031;\"a;b\";20250102;\"a;b\";7;\"a;b\";4;\"a;b\";1234,5\r\n"),
              std::string::npos);
    EXPECT_NE(german.out.find("\r\n000000;1e-05;S;20250101;E;32767;c;0;B;-2,5\r\n"),
              std::string::npos);
}

TEST(RoundTrip, AFileSavedByAGermanSpreadsheetIsReadWithItsLayout) {
    // As LibreOffice saves it with ';', '"' and every text cell quoted, from
    // cells of text ("000000", and a price typed as "0.13") and of numbers.
    TempDir dir;
    // Lines end in a bare newline here, though export writes a carriage return as well. The tea
    // row has a decimal point and a capital exponent, which must be read even with
    // --decimal-comma.
    const std::string saved =
        "\"name\";\"unit_cost\";\"store\";\"date_purchased\";\"city\";"
        "\"days_until_expiration\";\"comments\";\"quality_rating\";\"brand\";\"price_paid\"\n"
        "\"000000\";0;\"-\";20250101;\"-\";32767;\"-\";0;\"-\";0\n"
        "\"cr\xc3\xa8me\";0,13;\"Caf\xc3\xa9;Bar\";20250104;\"x,y\";5;\"say\"\"hi\"\"\";4;\"H\";3,"
        "6\n"
        "\"tea\";0.13;\"S\";20250104;\"E\";5;\"c\";4;\"H\";1E-05\n";
    RunResult run = data_tool({"import", "--separator", ";", "--decimal-comma", "-"}, saved);
    ASSERT_EQ(run.status, 0) << run.err;
    // A warning leaves the status at 0. There is just one, because "000000" does come first.
    EXPECT_EQ(run.err,
              "pantrovo-data: grocdat3: warning: no record \"zzzzzz\" comes last (\"tea\" does)\n");
    // Quotes come back only around texts that need them, and 0.13 and 1E-05 come back in the
    // tool's own form, 0,13 and 1e-05.
    EXPECT_EQ(
        data_tool({"export", "--separator", ";", "--decimal-comma"}).out,
        "name;unit_cost;store;date_purchased;city;days_until_expiration;comments;"
        "quality_rating;brand;price_paid\r\n"
        "000000;0;-;20250101;-;32767;-;0;-;0\r\n"
        "cr\xc3\xa8me;0,13;\"Caf\xc3\xa9;Bar\";20250104;\"x,y\";5;\"say\"\"hi\"\"\";4;H;3,6\r\n"
        "tea;0,13;S;20250104;E;5;c;4;H;1e-05\r\n");
    // Without the options it is refused as before, with the hint.
    run = data_tool({"import", "-"}, saved);
    // The wrong separator is one problem of the header. The rows are not reported as well, though
    // none of them would fit.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "-:1: the header looks separated by ';' - the file must use commas\n"
              "pantrovo-data: -: 1 problem; grocdat3 left as it was\n");
}

TEST(Init, ANewFileWithTheTwoRecordsTheProgramReliesOn) {
    TempDir dir;
    RunResult run = data_tool({"init"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "wrote grocdat3 with the records \"000000\" and \"zzzzzz\"\n");
    // There is no grocdat3.bak yet: init writes the data file alone.
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{".pantrovo.lock", "grocdat3"}));
    RunResult exported = data_tool({"export"});
    ASSERT_EQ(exported.status, 0);
    // Today's date, far from expiring, in no city area.
    std::regex rows(
        "name,unit_cost,store,date_purchased,city,days_until_expiration,comments,quality_rating,"
        "brand,price_paid\r\n"
        "000000,0,-,(20[0-9]{6}),-,32767,-,0,-,0\r\n"
        "zzzzzz,0,-,\\1,-,32767,-,0,-,0\r\n");
    EXPECT_TRUE(std::regex_match(exported.out, rows)) << exported.out;
    run = data_tool({"check"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "2 records\n");

    // The program keeps both through a sweep with today's date a year on.
    std::string date = exported.out.substr(exported.out.find("000000,0,-,") + 11, 8);
    // Only the year changes: 20250315 becomes 20260315. The records' 32767 days are nearly 90
    // years, so a year later neither has expired.
    std::string later = std::to_string(std::stoi(date.substr(0, 4)) + 1) + date.substr(4);
    RunResult program = run_program(dir.path(), "\n" + later + "\n" + later + "\n13\n\n");
    EXPECT_EQ(program.status, 0) << program.err;
    EXPECT_EQ(data_tool({"export"}).out, exported.out);

    // Never over a file that is there, whatever it is.
    std::string before = read_file("grocdat3");
    run = data_tool({"init"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pantrovo-data: grocdat3 exists; init makes a new data file only\n");
    ASSERT_EQ(symlink("nowhere", "link"), 0);
    // The link points to nothing, yet init must refuse it: the name is taken even though no file
    // can be opened through it. The listing below shows that "nowhere" was not created either.
    EXPECT_EQ(data_tool({"init", "link"}).status, 1);
    EXPECT_EQ(read_file("grocdat3"), before);
    EXPECT_EQ(data_tool({"init", "no/such/dir"}).status, 1);
    // The backup comes from the program's run above, as the earlier listing had none. The refused
    // calls of init added nothing.
    EXPECT_EQ(list_dir(dir.path()),
              (std::vector<std::string>{".pantrovo.lock", "grocdat3", "grocdat3.bak", "link"}));
}

TEST(Import, WarnsWhenTheFileItWritesLacksTheRecordsTheProgramReliesOn) {
    TempDir dir;
    ASSERT_EQ(data_tool({"init"}).status, 0);
    const std::string csv =
        "name,unit_cost,store,date_purchased,city,days_until_expiration,"
        "comments,quality_rating,brand,price_paid\n"
        "bread,0.18,Greengate,20250104,Eastside,5,per-slice,4,Hearth,3.6\n";
    // Added between the two records that init wrote, bread is neither first nor last, so nothing
    // is warned about.
    RunResult run = data_tool({"import", "-"}, csv);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // With the sentinels replaced as well, the single record is both first and last and draws both
    // warnings, but the import still succeeds.
    run = data_tool({"import", "--replace", "-"}, csv);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "replaced the 3 records of grocdat3 by 1 record, and saved grocdat3.bak\n");
    EXPECT_EQ(run.err,
              "pantrovo-data: grocdat3: warning: no record \"000000\" comes first (\"bread\" "
              "does)\n"
              "pantrovo-data: grocdat3: warning: no record \"zzzzzz\" comes last (\"bread\" "
              "does)\n");
    EXPECT_EQ(loaded_records("grocdat3").size(), 1u);
}

TEST(Import, OneBadRowAndNothingIsWritten) {
    TempDir dir;
    // The data file and its backup differ on purpose, so copying either over the other would show.
    std::string data = file_bytes({{"milk"}, {"bread"}});
    std::string backup = file_bytes({{"older"}});
    write_file("grocdat3", data);
    write_file("grocdat3.bak", backup);
    write_file("new.csv",
               "name,unit_cost,store,date_purchased,city,days_until_expiration,comments,"
               "quality_rating,brand,price_paid\n"
               "tea,0.2,S,20250102,E,90,per-bag,4,Leaf,4\n"
               "tea,0.2,S,20251302,E,90,per-bag,4,Leaf,4\n"
               "coffee,0.2,S,20250102,E,90,per-bag,4,Leaf,4\n"
               "green tea,0.2,S,20250102,E,90,per-bag,4,Leaf,4e40\n");
    RunResult run = data_tool({"import", "new.csv"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "new.csv:3:4: date_purchased \"20251302\" has month 13, not 01 to 12\n"
              "new.csv:5:1: name \"green tea\" holds white space, which cannot be typed into one "
              "answer\n"
              "new.csv:5:10: price_paid \"4e40\" is not a finite single-precision number\n"
              "pantrovo-data: new.csv: 3 problems; grocdat3 left as it was\n");
    EXPECT_EQ(read_file("grocdat3"), data);
    EXPECT_EQ(read_file("grocdat3.bak"), backup);
    EXPECT_EQ(list_dir(dir.path()),
              (std::vector<std::string>{".pantrovo.lock", "grocdat3", "grocdat3.bak", "new.csv"}));
}

TEST(Import, AddsToTheRecordsOfTheFileAndSavesBoth) {
    TempDir dir;
    write_file("grocdat3", file_bytes({{"000000", "S0"}, {"milk", "Old"}, {"zzzzzz", "S9"}}));
    // The columns are in another order than export's, with the store first: import goes by the
    // names in the header.
    RunResult run = data_tool({"import", "-"},
                              "store,name,unit_cost,date_purchased,city,days_until_expiration,"
                              "comments,quality_rating,brand,price_paid\r\n"
                              "New,milk,0.5,20250101,E,7,c,3,B,1\r\n"
                              "New,apple,0.5,20250101,E,7,c,3,B,1\r\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "added 2 records to grocdat3 and grocdat3.bak\n");
    // As typed at choice 2: the new milk goes before the old one; saved in list order.
    std::vector<std::string> stores;
    std::string bytes = read_file("grocdat3");
    // A record takes 179 bytes in the file and its store starts at byte 34, ending at a NUL, so
    // the order can be read from the bytes without loading, which would change it.
    for (std::size_t at = 0; at < bytes.size(); at += 179)
        stores.push_back(bytes.c_str() + at + 34);
    // The first New is the apple and the second the milk.
    EXPECT_EQ(stores, (std::vector<std::string>{"S0", "New", "New", "Old", "S9"}));
    EXPECT_EQ(read_file("grocdat3.bak"), bytes);
    EXPECT_EQ(run.err, "");

    // A partial record at the end is dropped, as the program drops it, and said so.
    write_file("grocdat3", bytes + "partial");
    // A CSV with a header and no rows adds nothing, but the file is still loaded and saved, which
    // is how the partial record goes away.
    run = data_tool({"import", "-"},
                    "name,unit_cost,store,date_purchased,city,"
                    "days_until_expiration,comments,quality_rating,brand,"
                    "price_paid\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "pantrovo-data: the partial record of 7 bytes at the end of grocdat3 is dropped, "
              "as the program drops it\n");
    // Loading put the two milks in the reverse of their file order, as it does.
    std::string again = read_file("grocdat3");
    ASSERT_EQ(again.size(), bytes.size());
    stores.clear();
    for (std::size_t at = 0; at < again.size(); at += 179)
        stores.push_back(again.c_str() + at + 34);
    // Each record loaded goes before those of the same name, so reading New and then Old leaves
    // Old in front. The apple's New stays second.
    EXPECT_EQ(stores, (std::vector<std::string>{"S0", "New", "Old", "New", "S9"}));
}

TEST(Import, AFileThatCannotBeWrittenIsAnError) {
    TempDir dir;
    write_file("one.csv",
               "name,unit_cost,store,date_purchased,city,days_until_expiration,comments,"
               "quality_rating,brand,price_paid\nmilk,1,S,20250101,E,7,c,3,B,1\n");
    // The lock belongs to the folder of the data file, so a missing folder already fails there.
    RunResult run = data_tool({"import", "one.csv", "no/such/grocdat3"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "cannot lock the records: No such file or directory - leaving\n");
    run = data_tool({"import", "missing.csv"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pantrovo-data: cannot open missing.csv: No such file or directory\n");
    // The lock file stays behind after a failed import, but no data file is made.
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{".pantrovo.lock", "one.csv"}));
}

// A folder that cannot be written (here the creation of the temporary file is
// refused, as in a read-only folder) and a backup that cannot be replaced:
// each failure gives the system's reason.
TEST(Import, AFailedWriteSaysWhy) {
    // The rows stand for the two sides of the write: when the temporary file cannot be opened, the
    // old records remain; when the backup cannot be renamed, the new records are already in place.
    // Both must give status 1.
    const struct {
        const char* call;
        const char* path;
        int error;
        const char* said;
    } rows[] = {
        {"open", ".grocdat3.tmp", EACCES,
         "pantrovo-data: cannot write grocdat3: Permission denied; it is left as it was\n"},
        {"rename", "grocdat3.bak", EXDEV,
         "pantrovo-data: cannot write grocdat3.bak: Invalid cross-device link; grocdat3 is "
         "written\n"},
    };
    for (const auto& row : rows) {
        TempDir dir;
        write_file("one.csv",
                   "name,unit_cost,store,date_purchased,city,days_until_expiration,comments,"
                   "quality_rating,brand,price_paid\nmilk,1,S,20250101,E,7,c,3,B,1\n");
        FaultFileSystem fs;
        fs.fail(row.call, row.error, row.path);
        // Run within this process, since the faults live in an object that a child process could
        // not share.
        ToolRun run = tool({"import", "one.csv"}, fs);
        EXPECT_EQ(run.status, 1) << row.call;
        // The milk record alone lacks both sentinels, so warnings may precede the error; the
        // comparison starts at the error itself.
        EXPECT_EQ(run.err.substr(run.err.find("pantrovo-data: cannot")), row.said) << run.err;
    }
}

TEST(Import, WaitsForNoOneAndWritesNothingWhileTheFolderIsInUse) {
    TempDir dir;
    write_file("one.csv",
               "name,unit_cost,store,date_purchased,city,days_until_expiration,comments,"
               "quality_rating,brand,price_paid\nmilk,1,S,20250101,E,7,c,3,B,1\n");
    ASSERT_EQ(mkdir("to", 0700), 0);
    write_file("to/grocdat3", "");
    chmod("to/grocdat3", 0600);
    {
        // The lock is held in the test's process and tried from a child. The inner block ends its
        // life, so the second import can succeed.
        FolderLock held;  // as a running program holds it
        ASSERT_TRUE(held.take(posix_file_system(), "to").taken());
        RunResult run = data_tool({"import", "one.csv", "to/grocdat3"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "grocdat3 is in use by another Pantrovo - leaving\n");
        EXPECT_EQ(list_dir("to"), (std::vector<std::string>{".pantrovo.lock", "grocdat3"}));
    }
    RunResult run = data_tool({"import", "one.csv", "to/grocdat3"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The new backup is no more open than the records it copies.
    struct stat st;
    ASSERT_EQ(stat("to/grocdat3.bak", &st), 0);
    // The mask drops the file type bits of st_mode. A backup created with common default
    // permissions, such as 0644, would fail here.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat("to/grocdat3", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Import, EndsInBoundedMemoryWhateverTheInputHolds) {
    if (!address_space_limits_work()) GTEST_SKIP() << "no small address space here";
    TempDir dir;
    RunOptions small;
    // 256 MiB, or 268435456 bytes.
    small.max_address_space = rlim_t{256} << 20;
    small.timeout_seconds = 300;
    // /dev/zero never ends and holds no newline, so a reader that waited for the end of the first
    // line would run out of memory. The NUL bytes must stop it.
    RunResult run = run_command({PANTROVO_DATA_BIN, "import", "/dev/zero"}, ".", "", small);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.err,
        "/dev/zero:1: the file holds NUL bytes, as UTF-16 and other encodings than UTF-8 do - "
        "save it as CSV in UTF-8\npantrovo-data: /dev/zero: 1 problem; grocdat3 left as it "
        "was\n");

    // 300 MB of rows on standard input, more than the address space, each
    // row wrong: their problems are counted, not held.
    const std::string script =
        "{ echo name,unit_cost,store,date_purchased,city,days_until_expiration,comments,"
        "quality_rating,brand,price_paid; yes " +
        std::string(1000, 'x') + ",b | head -n 300000; } | exec " PANTROVO_DATA_BIN " import -";
    // Each row is 1003 bytes with its newline, so 300000 of them come to 300.9 million bytes.
    run = run_command({"/bin/sh", "-c", script}, ".", "", small);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "-:2:3: the row has 2 fields, the header 10\n"
              "-:3:3: the row has 2 fields, the header 10\n"
              "-:4:3: the row has 2 fields, the header 10\n"
              "-: and 299997 more rows with 2 fields, lines 5 to 300001\n"
              "pantrovo-data: -: 300000 problems; grocdat3 left as it was\n");
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{".pantrovo.lock"});
}

TEST(Check, StatusTellsCleanFromDamagedFromUnreadable) {
    TempDir dir;
    // Milk stands before bread, yet check finds no fault: only the sentinels have to be in their
    // places.
    write_file("grocdat3", file_bytes({{"000000"}, {"milk"}, {"bread"}, {"zzzzzz"}}));
    RunResult run = data_tool({"check"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "4 records\n");
    // Two records are 358 bytes; cut to 279, they leave one whole record of 179 and 100 bytes of
    // the next. The lost "zzzzzz" makes "000000" the last record, hence the warning.
    write_file("cut", file_bytes({{"000000"}, {"zzzzzz"}}).substr(0, 279));
    run = data_tool({"check", "cut"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "warning: no record \"zzzzzz\" comes last (\"000000\" does)\n"
              "partial record of 100 bytes after record 1, which the program ignores\n"
              "1 record\n");
    run = data_tool({"check", "missing"});
    // An unreadable file is 2 here, so a script can tell it from a damaged one; export gives 1 for
    // a missing file.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "pantrovo-data: cannot open missing: No such file or directory\n");
}

TEST(CommandLine, HelpUsageAndErrors) {
    TempDir dir;
    // The two texts need only occur somewhere in the output, and an empty one matches anything, so
    // it says nothing about that stream.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out_holds;
        const char* err_holds;
    } cases[] = {
        {{"--help"}, 0, "Subcommands:", ""},
        {{"--version"}, 0, "pantrovo-data " PANTROVO_VERSION "\n", ""},
        {{"export", "--help"}, 0, "FILE TEXT=grocdat3", ""},
        {{"import", "--help"}, 0, "one bad row and nothing is written", ""},
        {{"check", "--help"}, 0, "Exit status 0", ""},
        {{"history", "--help"}, 0, "--svg", ""},
        {{"restore", "--help"}, 0, "--removed-on TEXT REQUIRED", ""},
        {{"restore"}, 2, "", "pantrovo-data: --removed-on is required\n"},
        {{}, 2, "", "pantrovo-data: a command is needed: export, import,"},
        {{"bogus"}, 2, "", "pantrovo-data: unknown command 'bogus'; the commands are export,"},
        {{"import"}, 2, "", "pantrovo-data: CSV is required\n"},
        {{"history", "milk", "--colour"},
         2,
         "",
         "pantrovo-data: The following argument was not "
         "expected: --colour\n"},
        {{"export"}, 1, "", "pantrovo-data: cannot open grocdat3: No such file or directory"},
        {{"export", "."}, 1, "", "pantrovo-data: . is not a data file"},
    };
    for (const Case& c : cases) {
        RunResult run = data_tool(c.args);
        std::string name = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(run.status, c.status) << name << ": " << run.err;
        EXPECT_NE(run.out.find(c.out_holds), std::string::npos) << name << ": " << run.out;
        EXPECT_NE(run.err.find(c.err_holds), std::string::npos) << name << ": " << run.err;
    }
}

// What a terminal of 80 columns shows whole: every help and every message of
// a wrong command line.
TEST(CommandLine, HelpFitsEightyColumns) {
    TempDir dir;
    // The empty word stands for --help with no subcommand, and "bogus" brings up an error message,
    // which is why both streams are measured.
    for (const char* command :
         {"", "export", "import", "init", "restore", "check", "history", "spending", "bogus"}) {
        std::vector<std::string> args;
        if (*command != '\0') args.push_back(command);
        args.push_back("--help");
        RunResult run = data_tool(args);
        std::string text = run.out + run.err;
        // Without this, a command that printed nothing would pass the loop below unmeasured.
        EXPECT_FALSE(text.empty()) << command;
        for (std::size_t from = 0; from < text.size();) {
            std::size_t end = text.find('\n', from);
            // A last line without a newline ends at the end of the text; `from` then passes the
            // size and the loop stops.
            if (end == std::string::npos) end = text.size();
            EXPECT_LE(end - from, 80u) << command << ": " << text.substr(from, end - from);
            from = end + 1;
        }
    }
}

}  // namespace
