// pantrovo-data on the archive of removed records: restore, export --removed,
// check and history.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/archive.h"
#include "data/test_support.h"
#include "store/archive.h"
#include "store/folder_lock.h"
#include "tests/test_support.h"

namespace {

// The records as loading gives them, each as its encoded bytes.
std::vector<std::string> keys(const std::vector<Item>& items) {
    std::vector<std::string> k;
    // Goes through the same make_item and record_key for each expected record, so a list of Items
    // can be compared with what loaded_records returns, order and repeats included.
    for (const Item& i : items) k.push_back(record_key(make_item(i)));
    return k;
}

// The same name as kMilkB but another store, date and price, so the two are different records that
// a filter by name takes together.
const Item kMilk = {"milk", "StoreA", "20250101", "East", 7, 0.1f, 3.2f, "per-oz", "Acme", 4};
const Item kMilkB = {"milk", "StoreB", "20250105", "East", 7, 0.12f, 3.84f, "per-oz", "Acme", 4};
// The comma in the store and the quote in the comment make both fields need quoting in the
// archive, so each test with this record covers CSV quoting too.
const Item kTea = {"tea", "S,1", "20250102", "East", 90, 0.5f, 10.0f, "per\"bag", "Leaf", 5};
// Sorts behind the other names as kZero sorts before them, so restored records have to be put
// between the two. Its 32767 keeps it in the list through the sweeps below.
const Item kZzz = {"zzzzzz", "none", "20250101", "none", 32767, 0.0f, 0.0f, "end", "none", 0};
const Item kZero = {"000000", "none", "20250101", "none", 32767, 0.0f, 0.0f, "end", "none", 0};

TEST(Restore, PutsBackTheRunsRecordsOnceAndSavesBoth) {
    TempDir dir;
    write_file("grocdat3", file_bytes({kZero, kZzz}));
    // One row has another removal date and must stay out. The two teas are alike in every field
    // and removed in the same run, and both must come back.
    write_file(
        "grocdat3.removed.csv",
        archive_text(
            {{"20240301", kMilkB}, {"20251012", kMilk}, {"20251012", kTea}, {"20251012", kTea}}));
    ToolRun run = tool({"restore", "--removed-on", "20251012"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "restored 3 records to grocdat3 and grocdat3.bak; skipped 0 that grocdat3 already "
              "holds\n");
    EXPECT_EQ(run.err, "");
    // The restored records are merged in by name, not appended: kZero stays first and kZzz last.
    EXPECT_EQ(loaded_records("grocdat3"), keys({kZero, kMilk, kTea, kTea, kZzz}));
    EXPECT_EQ(read_file("grocdat3.bak"), read_file("grocdat3"));

    // Again: every record is there already, and nothing is written.
    std::string saved = read_file("grocdat3");
    // A marker no save would write: if it is still there after the second run, that run did not
    // touch the backup.
    write_file("grocdat3.bak", "old");
    run = tool({"restore", "--removed-on", "20251012"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "restored no record; skipped 3 that grocdat3 already holds\n");
    EXPECT_EQ(read_file("grocdat3"), saved);
    EXPECT_EQ(read_file("grocdat3.bak"), "old");
    // The full listing also shows that no temporary file is left behind; the lock file stays. It
    // holds the files written by relative name, so those names resolve inside the TempDir.
    EXPECT_EQ(list_dir(dir.path()),
              (std::vector<std::string>{".pantrovo.lock", "grocdat3", "grocdat3.bak",
                                        "grocdat3.removed.csv"}));
}

TEST(Restore, OneNameOnlyAndOneOfTwoAlikeHeldAlready) {
    TempDir dir;
    // One of the two teas in the archive is already held. Alike records are matched by count, so
    // one is skipped and the other restored, rather than both being taken for present.
    write_file("grocdat3", file_bytes({kTea}));
    write_file(
        "grocdat3.removed.csv",
        archive_text(
            {{"20251012", kMilk}, {"20251012", kTea}, {"20251012", kTea}, {"20251012", kMilkB}}));
    // The two milk rows share the date but not the name, and appear neither as restored nor as
    // skipped: the counts cover only what the name selects.
    ToolRun run = tool({"restore", "--removed-on", "20251012", "--name", "tea"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "restored 1 record to grocdat3 and grocdat3.bak; skipped 1 that grocdat3 already "
              "holds\n");
    EXPECT_EQ(loaded_records("grocdat3"), keys({kTea, kTea}));
}

TEST(Restore, RefusedWithoutWritingAnything) {
    // Each case runs restore with `args` on a list of one record and expects exactly `err`. A
    // header with no rows and a file that does not exist are separate cases with separate
    // messages, and a name must match in upper and lower case.
    struct Case {
        const char* name;
        std::string archive;  // "" for no archive at all
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"unknown date",
         archive_text({{"20251012", kMilk}, {"20240301", kTea}, {"20251012", kTea}}),
         {"--removed-on", "20250112"},
         "pantrovo-data: no record of grocdat3.removed.csv was removed on 20250112; it holds "
         "records removed on 20251012, 20240301\n"},
        {"empty archive",
         archive_header() + "\r\n",
         {"--removed-on", "20250112"},
         "pantrovo-data: no record of grocdat3.removed.csv was removed on 20250112; it holds no "
         "record\n"},
        {"unknown name",
         archive_text({{"20251012", kMilk}}),
         {"--removed-on", "20251012", "--name", "Milk"},
         "pantrovo-data: no record named Milk was removed on 20251012\n"},
        {"no archive",
         "",
         {"--removed-on", "20251012"},
         "pantrovo-data: cannot open grocdat3.removed.csv: No such file or directory; grocdat3 "
         "left as it was\n"},
        {"not an archive's header",
         "removed,name\r\n" + archive_row("20251012", make_item(kMilk)) + "\r\n",
         {"--removed-on", "20251012"},
         "1: the header is not " + archive_header() +
             "\npantrovo-data: grocdat3.removed.csv: 1 problem; grocdat3 left as it was\n"},
        {"a quote out of place, which runs into the next row",
         archive_text({{"20251012", kMilk}}) + "20251012,\"tea\r\n" +
             archive_row("20251012", make_item(kTea)) + "\r\n",
         {"--removed-on", "20251012"},
         "4:2: text after the closing quote of a field: "
         "\"\\\"tea\\x0d\\x0a20251012,tea,0.5,\\\"S\" - a quoted field ends at its closing "
         "quote\n"
         "pantrovo-data: grocdat3.removed.csv: 1 problem; grocdat3 left as it was\n"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so no archive or backup from the case before can decide the
        // result.
        TempDir dir;
        std::string data = file_bytes({kZzz});
        write_file("grocdat3", data);
        // An empty string means the file is not created at all; writing it would give an empty
        // file, which is not the case to be tested.
        if (!c.archive.empty()) write_file("grocdat3.removed.csv", c.archive);
        std::vector<std::string> args = {"restore"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ToolRun run = tool(args);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_EQ(run.err, c.err) << c.name;
        // A refusal has to leave the records byte for byte as they were and make no backup, since
        // the check of the archive comes before any save.
        EXPECT_EQ(read_file("grocdat3"), data) << c.name;
        EXPECT_FALSE(file_exists("grocdat3.bak")) << c.name;
    }
}

// Each damaged row is said once, with all its reasons, and only it is left
// out: a row of too few fields, and texts holding a control byte or a NUL,
// which would reach a terminal as commands once restored.
TEST(Restore, ADamagedRowIsSkippedOnceAndTheOthersRestored) {
    TempDir dir;
    write_file("grocdat3", file_bytes({kZero, kZzz}));
    write_file("grocdat3.removed.csv",
               archive_text({{"20251012", kMilk}}) + "20251012,tea\r\n" +
                   "20251012,te\x1b[2Ja,0.5,S,20250102,East,90,c,5,Leaf,10\r\n" +
                   std::string("20251012,tea,0.5,S\0,20250102,East,90,c,5,L\x7f,10\r\n", 48) +
                   archive_row("20251012", make_item(kTea)) + "\r\n");
    ToolRun run = tool({"restore", "--removed-on", "20251012"});
    // Damaged rows are reported on the error stream but do not make the run fail, as long as the
    // others can be restored.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "restored 2 records to grocdat3 and grocdat3.bak; skipped 0 that grocdat3 already "
              "holds\n");
    const std::string skipped = "pantrovo-data: grocdat3.removed.csv:";
    EXPECT_EQ(run.err,
              skipped + "3: a damaged row, skipped: the row has 2 fields, not 11\n" + skipped +
                  "4: a damaged row, skipped: name holds the control byte 0x1b\n" + skipped +
                  "5: a damaged row, skipped: store holds a NUL byte; brand holds the "
                  "control byte 0x7f\n");
    EXPECT_EQ(loaded_records("grocdat3"), keys({kZero, kMilk, kTea, kZzz}));
    EXPECT_EQ(read_file("grocdat3.bak"), read_file("grocdat3"));
}

TEST(ExportRemoved, TheArchivesWholeRows) {
    TempDir dir;
    // The comma in the second removal date makes even the first column need quotes.
    std::string rows = archive_text({{"20251012", kMilk}, {"2025,10", kTea}});
    write_file("grocdat3", file_bytes({kZzz}));
    // The last row has no line end, as after a write cut short. It is not a row yet, and the
    // export below equals `rows` without it.
    write_file("grocdat3.removed.csv", rows + "20251013,mi");
    ToolRun run = tool({"export", "--removed"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, rows);
    // Spelled out by hand, since the other expectations come from archive_text and would follow a
    // change in the row format. It fixes the order of the columns, the doubled quote and the short
    // form of numbers: 0.1, not 0.10.
    EXPECT_EQ(rows.substr(rows.find("\r\n") + 2),
              "20251012,milk,0.1,StoreA,20250101,East,7,per-oz,4,Acme,3.2\r\n"
              "\"2025,10\",tea,0.5,\"S,1\",20250102,East,90,\"per\"\"bag\",5,Leaf,10\r\n");
    // Before any sweep there is no archive: it holds no rows.
    run = tool({"export", "--removed", "other"});
    // A list without an archive is no error: the output is the header alone, so whoever reads it
    // finds the same columns.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, archive_header() + "\r\n");
    // A damaged row is said and left out; the others are written.
    write_file("grocdat3.removed.csv", rows + "20251014,milk\r\n");
    run = tool({"export", "--removed"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, rows);
    EXPECT_EQ(run.err,
              "pantrovo-data: grocdat3.removed.csv:4: a damaged row, skipped: the row has 2 "
              "fields, not 11\n");
}

TEST(CheckArchive, RowsCountedAndEveryProblemNamed) {
    TempDir dir;
    write_file("grocdat3", file_bytes({kZero, kZzz}));
    ToolRun run = tool({"check"});
    EXPECT_EQ(run.out, "2 records\n");  // no archive: nothing said of it
    write_file("grocdat3.removed.csv", archive_text({{"20251012", kMilk}, {"20251012", kTea}}));
    run = tool({"check"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "2 records\ngrocdat3.removed.csv: 2 rows\n");
    // The second row has two faults, a date of 9 bytes and a price that is no number. The piece
    // after it, 12 bytes without a line end, is reported on its own.
    write_file("grocdat3.removed.csv",
               archive_text({{"20251012", kMilk}}) +
                   "123456789,milk,x,S,20250101,E,7,c,4,B,3.2\r\n20251013,mil");
    run = tool({"check"});
    EXPECT_EQ(run.status, 1);
    // Problems go to the normal output and set the status to 1. The faulty row still counts among
    // the 2 rows; the piece without a line end does not.
    EXPECT_EQ(run.out,
              "2 records\n"
              "grocdat3.removed.csv:3:1: removed_on is longer than 8 bytes\n"
              "grocdat3.removed.csv:3:3: unit_cost is not a number\n"
              "grocdat3.removed.csv: a last row of 12 bytes without its line end, which is "
              "ignored and cut off by the next save\n"
              "grocdat3.removed.csv: 2 rows\n");

    // Control bytes and NULs in any text, each named by its row and field.
    write_file("grocdat3.removed.csv",
               archive_text({{"20251012", kMilk}}) +
                   std::string("2025\x1b,m\x01lk,0.1,S\0,20250101,E,7,c\x7f,4,B,3.2\r\n", 43));
    // The row just written holds a NUL in its store, so it too was built with its length, 43;
    // otherwise the fields after the store would be lost and the check would see a short row.
    run = tool({"check"});
    EXPECT_EQ(run.status, 1);
    // Positions are line and field, counted from 1: 3:4 is the fourth field, store, of the second
    // row after the header.
    EXPECT_EQ(run.out,
              "2 records\n"
              "grocdat3.removed.csv:3:1: removed_on holds the control byte 0x1b\n"
              "grocdat3.removed.csv:3:2: name holds the control byte 0x01\n"
              "grocdat3.removed.csv:3:4: store holds a NUL byte\n"
              "grocdat3.removed.csv:3:8: comments holds the control byte 0x7f\n"
              "grocdat3.removed.csv: 2 rows\n");
}

TEST(CheckArchive, RepeatedRowsWarnedAndDroppedByTheRepair) {
    TempDir dir;
    write_file("grocdat3", file_bytes({kZero, kZzz}));
    const std::string once = archive_text(
        {{"20251012", kMilk}, {"20251012", kTea}, {"20251012", kMilk}, {"20251013", kMilk}});
    const std::string twice =
        once + once.substr(once.find("\r\n") + 2, once.rfind("2025101") - once.find("\r\n") - 2);
    ASSERT_EQ(twice.substr(0, once.size()), once);
    write_file("grocdat3.removed.csv", twice + "20251014,mi");
    ToolRun run = tool({"check"});
    EXPECT_EQ(run.status, 1);  // the row cut short is a fault; the repeats are warnings
    const std::string warning =
        ", removed on the same date: archived twice by an earlier version, or two purchases "
        "alike in every field; check --repair-archive keeps one\n";
    EXPECT_EQ(run.out,
              "2 records\n"
              "grocdat3.removed.csv:4: warning: the same row as line 2" +
                  warning + "grocdat3.removed.csv:6: warning: the same row as line 2" + warning +
                  "grocdat3.removed.csv:7: warning: the same row as line 3" + warning +
                  "grocdat3.removed.csv:8: warning: the same row as line 2" + warning +
                  "grocdat3.removed.csv: a last row of 11 bytes without its line end, which "
                  "is ignored and cut off by the next save\n"
                  "grocdat3.removed.csv: 7 rows\n");
    run = tool({"check", "--repair-archive"});
    EXPECT_EQ(run.out.substr(0, run.out.find("2 records")),
              "grocdat3.removed.csv: 4 repeated rows dropped\n");
    // Two alike in one run are kept as one too: the archive cannot tell them apart.
    const std::string repaired =
        archive_text({{"20251012", kMilk}, {"20251012", kTea}, {"20251013", kMilk}}) +
        "20251014,mi";
    EXPECT_EQ(read_file("grocdat3.removed.csv"), repaired);
    // A second repair finds nothing to drop and must leave the file as it is, the cut last row
    // included.
    run = tool({"check", "--repair-archive"});
    EXPECT_EQ(run.out.substr(0, run.out.find("2 records")),
              "grocdat3.removed.csv: 0 repeated rows dropped\n");
    EXPECT_EQ(read_file("grocdat3.removed.csv"), repaired);
}

TEST(CheckArchive, TheRepairWritesThroughALinkAndUnderTheLock) {
    TempDir dir;
    write_file("grocdat3", file_bytes({kZero, kZzz}));
    // The records are readable by their owner only while the archive starts out as 0644, so the
    // mode checked at the end can only come from the repair.
    chmod("grocdat3", 0600);
    ASSERT_EQ(mkdir("kept", 0700), 0);
    const std::string rows = archive_text({{"20251012", kMilk}, {"20251012", kMilk}});
    write_file("kept/archive.csv", rows);
    chmod("kept/archive.csv", 0644);
    ASSERT_EQ(symlink("kept/archive.csv", "grocdat3.removed.csv"), 0);
    {
        // Takes the lock of the folder as another running program would. It is released at the end
        // of this block, which the second repair relies on.
        FolderLock held;
        ASSERT_TRUE(held.take_for(posix_file_system(), "grocdat3").taken());
        ToolRun run = tool({"check", "--repair-archive"});
        // With the lock held the repair has to fail and leave the archive as it was, repeated row
        // and all.
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(read_file("kept/archive.csv"), rows);
    }
    ToolRun run = tool({"check", "--repair-archive"});
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat st;
    // lstat looks at the link itself where stat would follow it: a repair that renamed a new file
    // over the name would have replaced the link with a plain file.
    ASSERT_EQ(lstat("grocdat3.removed.csv", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_file("kept/archive.csv"), archive_text({{"20251012", kMilk}}));
    ASSERT_EQ(stat("kept/archive.csv", &st), 0);
    // The mask leaves the permission bits and drops the file type, which st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // as open as the records
}

// A restore, then a start-up on the same date that sweeps the same records
// out again: the archive holds each removal once.
TEST(MistypedDate, RestoredAndSweptAgainTheArchiveHoldsEachRowOnce) {
    TempDir dir;
    const std::vector<Item> records = {kZero, kMilk, kTea, kZzz};
    write_file("grocdat3", file_bytes(records));
    // The keys typed to the program: one to go on, the date twice, choice 13 to save and leave,
    // and a last key. The same input serves both runs, so both sweep on the same date.
    const std::string sweep = "k20251012 20251012\n13\nk";
    ASSERT_EQ(run_program(dir.path(), sweep).status, 0);
    const std::string archived = read_file("grocdat3.removed.csv");
    // The starting point for the comparison at the end: milk and tea were swept out, while the two
    // records with 32767 stayed.
    ASSERT_EQ(archived, archive_text({{"20251012", kMilk}, {"20251012", kTea}}));
    ToolRun run = tool({"restore", "--removed-on", "20251012"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run_program(dir.path(), sweep).status, 0);
    // Restoring leaves the rows in the archive, so the second sweep meets its own rows there and
    // must not add them again.
    EXPECT_EQ(read_file("grocdat3.removed.csv"), archived);
    EXPECT_EQ(read_file("grocdat3"), file_bytes({kZero, kZzz}));
}

TEST(HistoryWithArchive, RemovedPurchasesMarkedSummedAndCharted) {
    TempDir dir;
    // A later purchase at StoreA, still in the list, so that store has one purchase from the list
    // and one from the archive.
    Item milk_now = {"milk", "StoreA", "20250301", "East", 7, 0.11f, 3.52f, "per-oz", "Acme", 4};
    write_file("grocdat3", file_bytes({milk_now, kTea, kZzz}));
    // kMilk removed twice (restored in between) and kTea still in the list:
    // each purchase once.
    write_file(
        "grocdat3.removed.csv",
        archive_text(
            {{"20250110", kMilk}, {"20250201", kMilkB}, {"20250201", kTea}, {"20250215", kMilk}}));
    ToolRun run = tool({"history", "milk", "--svg", "milk.svg"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The milk archived on two dates is one line, marked with the later one, 20250215. StoreA's
    // mean takes in the archived price: (0.100 + 0.110) / 2 is 0.105. The last line goes by each
    // store's latest price, so it says 0.110 and not the lowest, 0.100.
    EXPECT_EQ(run.out,
              "date      store   brand  unit cost  price paid  note    removed\n"
              "20250101  StoreA  Acme       0.100        3.20  per-oz  20250215\n"
              "20250105  StoreB  Acme       0.120        3.84  per-oz  20250201\n"
              "20250301  StoreA  Acme       0.110        3.52  per-oz\n"
              "\n"
              "store   purchases  lowest   mean  highest  latest\n"
              "StoreA          2   0.100  0.105    0.110   0.110\n"
              "StoreB          1   0.120  0.120    0.120   0.120\n"
              "\n"
              "latest cheapest: StoreA at 0.110\n");
    std::string svg = read_file("milk.svg");
    std::size_t dots = 0;
    // Counts the dots of the chart, one for each purchase in the table; starting one past the last
    // match keeps the search from finding it again.
    for (std::size_t at = svg.find("<circle"); at != std::string::npos;
         at = svg.find("<circle", at + 1))
        dots++;
    EXPECT_EQ(dots, 3u);
    // StoreB has only an archived purchase, so its name in the chart shows that removed records
    // are drawn too.
    EXPECT_NE(svg.find(">StoreB</text>"), std::string::npos);

    // The archived tea is the one still in the list: not a purchase of its own.
    run = tool({"history", "tea"});
    EXPECT_EQ(run.status, 0) << run.err;
    // With nothing left that counts as removed, the table has no removed column and its heading
    // ends at note.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "date      store  brand  unit cost  price paid  note");
}

// Both programs as built: a date mistyped at start-up sweeps out nearly
// every record and the run saves; restore brings every one back.
TEST(MistypedDate, ASweepSavedAndUndoneThroughBothPrograms) {
    TempDir dir;
    // In the order a save writes them: by name.
    const std::vector<Item> records = {
        {"apples", "Greengate", "20250104", "Eastside", 21, 0.12f, 3.6f, "per-apple", "Orchard", 4},
        {"bread", "Greengate", "20250104", "Eastside", 5, 0.18f, 3.6f, "per-slice", "Hearth", 4},
        {"eggs", "Corner", "20250105", "Eastside", 28, 0.25f, 3.0f, "each", "Farm", 5},
        {"milk", "Greengate", "20250104", "Eastside", 10, 0.031f, 3.97f, "per-ounce", "Dairy", 4},
        {"milk", "Corner", "20250111", "Eastside", 10, 0.034f, 4.35f, "per-ounce", "Dairy", 3},
        {"rice", "Valu,Save", "20250102", "West\"side", 90, 1500.0f, 10.0f, "per-bag", "Paddy", 4},
        {"tea", "Corner", "20250103", "Eastside", 180, 0.05f, 5.0f, "per-bag", "Leaf", 5},
        {"yogurt", "Corner", "20250110", "Eastside", 14, 0.2f, 1.0f, "per-cup", "Dairy", 2},
        {"zzzzzz", "none", "20250101", "none", 32767, 0.0f, 0.0f, "last", "none", 0},
    };
    // Kept for a byte for byte comparison after the restore. Prices such as 0.031 go through the
    // archive as text and must read back as the same float, and the rice record brings a comma and
    // a quote along.
    const std::string original = file_bytes(records);
    write_file("grocdat3", original);

    // 20251012 for 20250112, typed the same twice; keys for the sweep's
    // pauses, then choice 13 and the backup's key.
    RunResult run = run_program(dir.path(), "k20251012 20251012\nkk13\nk");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("The text file: 20251012.rem has been created"), std::string::npos);
    // Only the last record, with its 32767, outlives the mistyped date. The backup is the same by
    // now, so the archive is the one place of these three that still has the other eight.
    ASSERT_EQ(read_file("grocdat3"), file_bytes({records.back()}));
    EXPECT_EQ(read_file("grocdat3.bak"), read_file("grocdat3"));

    // From here on this name hides the helper `tool`: the built program is started as a process of
    // its own, in the current folder.
    std::vector<std::string> tool = {PANTROVO_DATA_BIN, "restore", "--removed-on"};
    auto restore = [&](const std::string& date) {
        std::vector<std::string> argv = tool;
        argv.push_back(date);
        return run_command(argv, ".", "");
    };
    // Rows are filed under the date that was typed, so asking for the date that was meant finds
    // nothing, and the message names the one that is there.
    run = restore("20250112");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "pantrovo-data: no record of grocdat3.removed.csv was removed on 20250112; it holds "
              "records removed on 20251012\n");

    run = restore("20251012");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "restored 8 records to grocdat3 and grocdat3.bak; skipped 0 that grocdat3 already "
              "holds\n");
    EXPECT_EQ(read_file("grocdat3"), original);  // every field of every record, in its place
    EXPECT_EQ(read_file("grocdat3.bak"), original);

    run = restore("20251012");
    EXPECT_EQ(run.status, 0) << run.err;
    // All eight are matched against the list and skipped, so repeating a restore does not double
    // the records.
    EXPECT_EQ(run.out, "restored no record; skipped 8 that grocdat3 already holds\n");
    EXPECT_EQ(read_file("grocdat3"), original);

    // The right date now sweeps as it should have; the archive gains only
    // what that run removes.
    run = run_program(dir.path(), "k20250112 20250112\n13\nk");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::vector<std::string> problems;
    Archive archive = read_archive(read_file("grocdat3.removed.csv"), problems);
    ASSERT_EQ(problems, std::vector<std::string>{});
    // The eight rows of the mistyped run, which the restore left in place, and one more. By
    // 20250112 only the bread has run out: 4 January and 5 days is the 9th, while the next, a
    // milk, lasts until the 14th.
    ASSERT_EQ(archive.rows.size(), 9u);
    EXPECT_EQ(archive.rows[8].removed_on, "20250112");
    EXPECT_STREQ(archive.rows[8].item.item_Name, "bread");
}

}  // namespace
