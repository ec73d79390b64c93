// The single-item deletion dialogue: which record goes, the list's ends, the
// texts shown, and answers that can match nothing.
#include "console/deletion.h"

#include <gtest/gtest.h>

#include "dialogue_support.h"

namespace {

const char kPrompts[] =
    "\n                Enter item name:  "
    "\n                Enter item date purchased:  "
    "\n                Enter store item bought from:  ";

TEST(DeleteSingleItem, ShowsTheDeletedRecordThenWaitsForAKey) {
    Item milk{"milk"};
    milk.cost = 1.0625f;
    CommandRun run("milk 20250101 StoreA\n", {milk, {"pear"}});
    deleteSingleItem(run.p);
    EXPECT_EQ(run.con.output, std::string(kPrompts) +
                                  "   DELETED - milk unit cost: 1.062 Purchased on: 20250101 at "
                                  "StoreA\n");
    EXPECT_EQ(run.con.key_waits, 1);
    EXPECT_EQ(run.con.clears, 0);
    EXPECT_EQ(run.con.get(), -1);  // the key wait took the line end
}

TEST(DeleteSingleItem, NoMatchLeavesTheListAndWaitsForAKey) {
    CommandRun run("milk 20250101 StoreB\n", {{"milk"}});
    deleteSingleItem(run.p);
    EXPECT_EQ(run.con.output, std::string(kPrompts) + "                nothing found ");
    EXPECT_EQ(run.con.key_waits, 1);
    EXPECT_EQ(names_of(run.p.start), std::vector<std::string>{"milk"});
}

TEST(DeleteSingleItem, RemovesTheFirstMatchAndMendsTheEnds) {
    struct Row {
        const char* what;
        std::vector<Item> list;
        std::string answers;
        std::vector<std::string> left;
    };
    const std::vector<Item> three = {{"apple"}, {"milk"}, {"pear"}};
    const Row rows[] = {
        {"only record", {{"milk"}}, "milk 20250101 StoreA", {}},
        {"first of several", three, "apple 20250101 StoreA", {"milk", "pear"}},
        {"last of several", three, "pear 20250101 StoreA", {"apple", "milk"}},
        {"middle", three, "milk 20250101 StoreA", {"apple", "pear"}},
        {"sentinel", {{"000000"}, {"milk"}}, "000000 20250101 StoreA", {"milk"}},
        {"other capitals", three, "Milk 20250101 StoreA", {"apple", "milk", "pear"}},
        {"date in another form", three, "milk 2025-01-01 StoreA", {"apple", "milk", "pear"}},
    };
    for (const Row& row : rows) {
        CommandRun run(row.answers + "\n", row.list);
        deleteSingleItem(run.p);
        EXPECT_EQ(names_of(run.p.start), row.left) << row.what;
        expect_linked(run.p);
    }
}

TEST(DeleteSingleItem, OfTwoIdenticalRecordsTheOneNearerStartGoes) {
    Item older{"milk"}, newer{"milk"};
    older.cost = 1.0f;
    newer.cost = 2.0f;  // linked last, so it stands first
    CommandRun run("milk 20250101 StoreA\n", {newer, older});
    deleteSingleItem(run.p);
    ASSERT_EQ(names_of(run.p.start), std::vector<std::string>{"milk"});
    EXPECT_FLOAT_EQ(run.p.start->item_UnitCost, 1.0f);
    EXPECT_NE(run.con.output.find("unit cost: 2.000"), std::string::npos);
}

TEST(DeleteSingleItem, AnswersAreComparedWhole) {
    Item full{std::string(29, 'n')};
    full.store = std::string(29, 's');
    const std::string name = full.name, store = full.store;
    for (const std::string& answers :
         {name + "x 20250101 " + store, name + " 202501011 " + store,
          name + " 20250101 " + store + "x", name + std::string(1, '\0') + " 20250101 " + store}) {
        CommandRun run(answers + "\n", {full});
        deleteSingleItem(run.p);
        EXPECT_NE(run.p.start, nullptr) << answers;
        EXPECT_NE(run.con.output.find("nothing found"), std::string::npos) << answers;
    }
    CommandRun run(name + " 20250101 " + store + "\n", {full});
    deleteSingleItem(run.p);
    EXPECT_EQ(run.p.start, nullptr);
}

TEST(DeleteSingleItem, EndOfInputLeavesTheListAlone) {
    CommandRun run("milk 20250101", {{"milk"}});
    EXPECT_THROW(deleteSingleItem(run.p), InputEnded);
    EXPECT_EQ(names_of(run.p.start), std::vector<std::string>{"milk"});
}

// The only record deleted through the program and saved: an empty data file.
TEST(DeleteProgram, DeletingTheOnlyRecordSavesAnEmptyFile) {
    TempDir dir;
    write_file(dir.file("grocdat3"), file_bytes({{"milk"}}));
    RunResult run = run_program(dir.path(), "k20250101\n20250101\n3\nmilk 20250101 StoreA\n13\nk");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("   DELETED - milk unit cost: 0.500"), std::string::npos);
    EXPECT_EQ(read_file(dir.file("grocdat3")), "");
}

}  // namespace
