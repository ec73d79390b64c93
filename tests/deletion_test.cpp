// The single-item deletion dialogue: which record goes, the list's ends, the
// texts shown, and answers that can match nothing.
#include "console/deletion.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "dialogue_support.h"

namespace {

// The table test joins these prompts to each row's text to get the whole expected screen. A
// CommandRun holds the scripted answers and a list built from the row's items, deleteSingleItem
// works on its Pantry, and the screen, the key wait, the unread input and the remaining records
// are then checked. The last test takes the same dialogue through the built program and its data
// file.
const char kPrompts[] =
    "\n                Enter item name:  "
    "\n                Enter item date purchased:  "
    "\n                Enter store item bought from:  ";

// The cost is shown to three decimals, so a record costing 0.5 reads 0.500. With name and store at
// 29 characters the line still fits the 200-byte buffer; snprintf would cut a longer one.
std::string deleted(const Item& i) {
    char line[200];
    std::snprintf(line, sizeof line, "   DELETED - %s unit cost: %3.3f Purchased on: %s at %s\n",
                  i.name.c_str(), static_cast<double>(i.cost), i.date.c_str(), i.store.c_str());
    return line;
}

const char kNothing[] = "                nothing found ";

// Each row: the records, the three answers, what is shown after the prompts,
// and the records left, compared whole.
TEST(DeleteSingleItem, RemovesTheFirstMatchOrNothingAndWaitsForAKey) {
    struct Row {
        const char* what;
        std::vector<Item> list;
        std::string answers;
        std::string shown;
        std::vector<Item> left;
    };
    // 1.0625 is exact in binary, so three decimals is a true tie, and rounding to even shows 1.062
    // rather than 1.063.
    Item milk{"milk"};
    milk.cost = 1.0625f;
    // These two agree in name, date and store, so one set of answers fits both; only the cost
    // tells which of them was removed.
    Item older{"milk"}, newer{"milk"};
    older.cost = 1.0f;
    newer.cost = 2.0f;
    // 29 characters is the most a name or store holds. The rows with one more character must match
    // nothing: an answer silently cut to 29 would delete this record.
    Item full{std::string(29, 'n')};
    full.store = std::string(29, 's');
    const std::string name = full.name, store = full.store;
    const Item apple{"apple"}, milk5{"milk"}, pear{"pear"}, low{"000000"};
    const std::vector<Item> three = {apple, milk5, pear};
    // The NUL row guards against comparing as C strings, where the name would seem to end at the
    // NUL and match. The sentinel row shows that a record named 000000 can be deleted like others.
    const Row rows[] = {
        {"the record shown as deleted, rounded",
         {milk, pear},
         "milk 20250101 StoreA",
         "   DELETED - milk unit cost: 1.062 Purchased on: 20250101 at StoreA\n",
         {pear}},
        {"no match", {milk5}, "milk 20250101 StoreB", kNothing, {milk5}},
        {"only record", {milk5}, "milk 20250101 StoreA", deleted(milk5), {}},
        {"first of several", three, "apple 20250101 StoreA", deleted(apple), {milk5, pear}},
        {"last of several", three, "pear 20250101 StoreA", deleted(pear), {apple, milk5}},
        {"middle", three, "milk 20250101 StoreA", deleted(milk5), {apple, pear}},
        {"sentinel", {low, milk5}, "000000 20250101 StoreA", deleted(low), {milk5}},
        {"other capitals", three, "Milk 20250101 StoreA", kNothing, three},
        {"date in another form", three, "milk 2025-01-01 StoreA", kNothing, three},
        {"of two identical records the one nearer the start",
         {newer, older},
         "milk 20250101 StoreA",
         deleted(newer),
         {older}},
        {"a full name and store", {full}, name + " 20250101 " + store, deleted(full), {}},
        {"a name longer than the field", {full}, name + "x 20250101 " + store, kNothing, {full}},
        {"a date longer than the field", {full}, name + " 202501011 " + store, kNothing, {full}},
        {"a store longer than the field",
         {full},
         name + " 20250101 " + store + "x",
         kNothing,
         {full}},
        {"a name with a NUL",
         {full},
         name + std::string(1, '\0') + " 20250101 " + store,
         kNothing,
         {full}},
    };
    for (const Row& row : rows) {
        CommandRun run(row.answers + "\n", row.list);
        deleteSingleItem(run.p);
        EXPECT_EQ(run.con.output, kPrompts + row.shown) << row.what;
        EXPECT_EQ(run.con.key_waits, 1) << row.what;
        EXPECT_EQ(run.con.clears, 0) << row.what;
        EXPECT_EQ(run.con.get(), -1) << row.what;  // the key wait took the line end
        // Comparing encoded images in list order catches a wrong record removed, a changed field
        // and a changed order.
        std::vector<std::string> left;
        for (const groceryItem* i = run.p.start; i != nullptr; i = i->next)
            left.push_back(image_of(*i));
        std::vector<std::string> want;
        for (const Item& i : row.left) want.push_back(image_of(make_item(i)));
        EXPECT_EQ(left, want) << row.what;
        // The walk above follows only the next links; this also checks prior and the list's last
        // pointer.
        expect_linked(run.p);
    }
}

TEST(DeleteSingleItem, EndOfInputLeavesTheListAlone) {
    // The store is never answered, so the exception must come before anything is unlinked.
    CommandRun run("milk 20250101", {{"milk"}});
    EXPECT_THROW(deleteSingleItem(run.p), InputEnded);
    EXPECT_EQ(names_of(run.p.start), std::vector<std::string>{"milk"});
}

// The only record deleted through the program and saved: an empty data file.
TEST(DeleteProgram, DeletingTheOnlyRecordSavesAnEmptyFile) {
    TempDir dir;
    write_file(dir.file("grocdat3"), file_bytes({{"milk"}}));
    // The first k answers the wait after loading, and the two dates answer the start-up question.
    // Choice 3 deletes, its key wait taking the line end after StoreA, so that 13 reaches the menu
    // as a fresh choice.
    RunResult run = run_program(dir.path(), "k20250101\n20250101\n3\nmilk 20250101 StoreA\n13\nk");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("   DELETED - milk unit cost: 0.500"), std::string::npos);
    EXPECT_EQ(read_file(dir.file("grocdat3")), "");
}

}  // namespace
