// Item entry and re-entry: the dialogue's texts, the earlier-expiration offer,
// refused and over-long answers, end of input, and records kept across runs.
#include "console/entry.h"

#include <gtest/gtest.h>

#include "dialogue_support.h"

namespace {

// These tests feed scripted answers to enter() and modify() through a CommandRun, then check the
// screen text and the resulting list. Answers are words split at white space, asked in a fixed
// order, with an extra yes-or-no answer between store and days when an earlier purchase is
// offered. enter() repeats from this prompt until a quit word, while modify() runs the deletion
// dialogue and then takes one record at most. The last tests go through the built program to cover
// saving and loading.
const char kName[] = "\n\n\n     Enter the item name or type Quit to quit entry: ";
const char kReName[] = "\n\n\n        Re-enter the item name or type Quit to quit entry:   ";
// Several tests search for this prompt to tell whether the days were asked or taken from an
// earlier record.
const char kDays[] = "\n            Enter expiration days:   ";
const char kOneOrZero[] = "\n                  Enter 1 or 0: ";

// The answers to one whole entry, the fields in the order they are asked.
std::string typed(const Item& f) {
    // There is no answer here for the offer of earlier days. Where the list already holds a record
    // that would be offered, the script must be written by hand, or each later answer lands one
    // prompt too early.
    return f.name + " " + f.brand + " " + f.store + " " + std::to_string(f.days) + " " +
           std::to_string(f.cost) + " " + std::to_string(f.paid) + " " + f.comments + " " + f.date +
           " " + std::to_string(f.quality) + " " + f.city + "\n";
}

// No line end closes this text, because kOneOrZero, which follows it on the screen, begins with
// its own.
std::string offer(int days) {
    return "                  Found same item with expiration date. of " + std::to_string(days) +
           " days.\n                  Do you want to use it? (1 = yes 0 = no)";
}

// The screen of one entry that asks for every field, after the name prompt.
std::string fields_asked() {
    // The leading std::string makes the + signs join text. This screen holds only when no offer is
    // made, since an offer would stand just before kDays.
    return std::string("\n            Enter the item brand:   ") +
           "\n            Enter name of the store:   " + kDays +
           "\n            Enter the cost per unit:   " +
           "\n            Enter the actual price paid per item:   " +
           "\n            Enter how unit cost calculated:\n" +
           "               29 characters maximum:   " +
           "\n            Enter the date of purchase\n"
           "               the format for entry is yyyymmdd:   " +
           "\n            Enter a quality rating from 1 to 5:   " +
           "\n            Enter the list, City Area:   ";
}

TEST(Enter, QuitWordsEndEntryAtTheNamePromptOnly) {
    for (const char* word : {"quit", "Quit", "QUIT"}) {
        CommandRun run(std::string(word) + "\n");
        enter(run.p);
        EXPECT_EQ(run.con.output, kName) << word;
        EXPECT_EQ(run.p.start, nullptr) << word;
        // One clear goes with each name prompt: a lone quit gives one, and three records followed
        // by quit give four.
        EXPECT_EQ(run.con.clears, 1) << word;
    }
    // Other capitals are a name, and a quit word after the name is a brand.
    CommandRun run("QuIt Quit s 5 1 2 c 20250101 3 East\nquit\n");
    enter(run.p);
    ASSERT_EQ(names_of(run.p.start), std::vector<std::string>{"QuIt"});
    EXPECT_STREQ(run.p.start->item_Brand, "Quit");
}

TEST(Enter, FillsEveryFieldWithEachPromptInTurn) {
    // The numbers all differ, as do the texts set here, so two fields stored in each other's place
    // would show. 1.25 and 2.5 are exact in binary and come back unchanged from their typed form.
    Item milk{"milk"};
    milk.brand = "Dairy";
    milk.store = "Corner";
    milk.days = 7;
    milk.cost = 1.25f;
    milk.paid = 2.5f;
    milk.city = "North";
    milk.quality = 4;
    CommandRun run(typed(milk) + "quit\n");
    enter(run.p);
    // The second name prompt shows that entry goes round again after a full record; the quit word
    // answers it.
    EXPECT_EQ(run.con.output, kName + fields_asked() + kName);
    ASSERT_NE(run.p.start, nullptr);
    EXPECT_EQ(image_of(*run.p.start), image_of(make_item(milk)));
    EXPECT_EQ(run.con.key_waits, 0);
}

TEST(Enter, RecordsOfOneCallStandInNameOrder) {
    // The names are typed out of order and none repeats, so no offer interrupts the script. The
    // fig already in the list must end up between apple and milk.
    CommandRun run(typed({"pear"}) + typed({"apple"}) + typed({"milk"}) + "quit\n", {{"fig"}});
    enter(run.p);
    EXPECT_EQ(names_of(run.p.start), (std::vector<std::string>{"apple", "fig", "milk", "pear"}));
    expect_linked(run.p);
    EXPECT_EQ(run.con.clears, 4);
}

TEST(Enter, WordsOfOneLineAnswerPromptsInARow) {
    // A space ends an answer, so "olive oil" fills the name and the brand. The final quit has no
    // line end after it and must still count as a whole word.
    CommandRun run("olive oil Corner 9 1 2 c 20250101 3 East quit");
    enter(run.p);
    ASSERT_NE(run.p.start, nullptr);
    EXPECT_STREQ(run.p.start->item_Name, "olive");
    EXPECT_STREQ(run.p.start->item_Brand, "oil");
    EXPECT_EQ(run.p.start->item_days_until_expiration, 9);
}

TEST(Enter, LongAnswersAreCutToTheirFieldsAndNeverSpill) {
    const std::string name29(29, 'n');
    // The surplus of each long answer must be dropped, not left for the next prompt. The name has
    // 32 characters and keeps 29; the date has 10 and keeps 8. The short answers between them show
    // that the later fields still line up.
    CommandRun run(name29 + "XYZ " + std::string(40, 'b') + " s 5 1 2 " + std::string(31, 'c') +
                   " 2025010199 3 East\nquit\n");
    enter(run.p);
    ASSERT_NE(run.p.start, nullptr);
    const groceryItem& g = *run.p.start;
    EXPECT_EQ(std::string(g.item_Name), name29);
    EXPECT_EQ(std::string(g.item_Brand), std::string(29, 'b'));
    EXPECT_STREQ(g.item_storeName, "s");
    EXPECT_EQ(std::string(g.item_Comments), std::string(29, 'c'));
    EXPECT_STREQ(g.item_DatePurchased, "20250101");
    EXPECT_EQ(g.item_quality_rating, 3);
    EXPECT_STREQ(g.item_City, "East");
}

TEST(Enter, RefusedNumbersAreAskedAgainAndLaterAnswersLandRight) {
    // For the days, x is no number and 40000 is above 32767, so -7 is taken. The cost refuses 1,5
    // and takes 0.75, and the price takes 2e0 as 2. The quality refuses 3.5 but takes -32768: the
    // 1 to 5 in its prompt is not enforced.
    CommandRun run("milk b s x 40000 -7 1,5 0.75 2e0 c 20250101 3.5 -32768 East quit\n");
    enter(run.p);
    ASSERT_NE(run.p.start, nullptr);
    const groceryItem& g = *run.p.start;
    EXPECT_EQ(g.item_days_until_expiration, -7);
    EXPECT_FLOAT_EQ(g.item_UnitCost, 0.75f);
    EXPECT_FLOAT_EQ(g.item_actualprice_paid, 2.0f);
    EXPECT_STREQ(g.item_Comments, "c");
    EXPECT_EQ(g.item_quality_rating, -32768);
    EXPECT_STREQ(g.item_City, "East");
    const std::string& out = run.con.output;
    // Each refusal prints the prompt again: three times for the days.
    std::size_t days_prompts = 0;
    // Starting again at at + 1 steps past the match just counted; starting at the same place would
    // find it for ever.
    for (std::size_t at = out.find(kDays); at != std::string::npos; at = out.find(kDays, at + 1)) {
        days_prompts++;
    }
    EXPECT_EQ(days_prompts, 3u);
}

TEST(Enter, EndOfInputDropsTheRecordBeingTyped) {
    // Input stops after milk's cost. Apple was finished and linked before that, so it stays, while
    // the half-typed milk must not appear in the list.
    CommandRun run(typed({"apple"}) + "milk brand store 5 1.5");
    EXPECT_THROW(enter(run.p), InputEnded);
    EXPECT_EQ(names_of(run.p.start), std::vector<std::string>{"apple"});
    expect_linked(run.p);
}

// The offer of an earlier purchase's expiration days, declined with 0 so the
// days are asked in every row.
TEST(Enter, OfferComesFromTheFirstCountingRecordOfTheName) {
    struct Row {
        const char* what;
        std::vector<Item> list;
        std::string name;
        int offered;  // 0: no offer
    };
    Item milk7{"milk"}, milk10{"milk"}, milk0{"milk"}, empty5{"empty"};
    milk7.days = 7;
    milk10.days = 10;
    milk0.days = 0;
    empty5.days = 5;
    Item low{"000000"}, high{"zzzzzz"};
    // An offer needs the same name in the same capitals and days above zero, and the first such
    // record in list order gives the number, so 7 is offered and not 10. The two sentinel names
    // get no offer. A record named empty gets none at the head of the list, but its 5 days are
    // offered when it stands after apple.
    const Row rows[] = {
        {"one earlier", {{"apple"}, milk7, {"pear"}}, "milk", 7},
        {"first in list order", {milk7, milk10}, "milk", 7},
        {"zero days", {milk0}, "milk", 0},
        {"other capitals", {milk7}, "Milk", 0},
        {"no earlier", {milk7}, "bread", 0},
        {"low sentinel", {low, milk7}, "000000", 0},
        {"high sentinel", {milk7, high}, "zzzzzz", 0},
        {"empty standing first", {empty5, {"fig"}}, "empty", 0},
        {"empty after another", {{"apple"}, empty5}, "empty", 5},
    };
    for (const Row& row : rows) {
        // The extra 0 is typed only where an offer is due. An offer that should not come would
        // take the 12 meant for the days and shift the answers behind it.
        std::string no = row.offered > 0 ? "0 " : "";
        CommandRun run(row.name + " b s " + no + "12 1 2 c 20250101 3 East\nquit\n", row.list);
        enter(run.p);
        const std::string& out = run.con.output;
        if (row.offered > 0) {
            // Offer, answer prompt and days prompt must follow one another directly, which shows
            // that declining leads straight to the question.
            EXPECT_NE(out.find(offer(row.offered) + kOneOrZero + kDays), std::string::npos)
                << row.what;
        } else {
            EXPECT_EQ(out.find("Found same item"), std::string::npos) << row.what;
        }
        // The new record goes before the earlier ones of its name.
        const groceryItem* g = run.p.start;
        while (g != nullptr && g->item_Name != row.name) g = g->next;
        ASSERT_NE(g, nullptr) << row.what;
        // None of the days set above is 12, so this value marks the record just typed.
        EXPECT_EQ(g->item_days_until_expiration, 12) << row.what;
    }
}

TEST(Enter, OfferTakenStoresTheDaysWithoutAsking) {
    Item milk7{"milk"};
    milk7.days = 7;
    // The key wait after "1" takes the line end that the answer left.
    CommandRun run("milk b s 1\n1.5 2 c 20250101 3 East\nquit\n", {milk7});
    enter(run.p);
    const std::string& out = run.con.output;
    // The cost prompt comes straight after the notice, so the days are skipped and 1.5 is read as
    // the cost.
    EXPECT_NE(out.find(offer(7) + kOneOrZero +
                       "            Previous expiration used for this item. \n"
                       "            press any key to continue. \n"
                       "\n            Enter the cost per unit:   "),
              std::string::npos);
    EXPECT_EQ(out.find(kDays), std::string::npos);
    EXPECT_EQ(run.con.key_waits, 1);
    ASSERT_EQ(names_of(run.p.start), (std::vector<std::string>{"milk", "milk"}));
    EXPECT_EQ(run.p.start->item_days_until_expiration, 7);
    // Both records now hold 7 days; the cost of 1.5 shows that the one in front is the new one.
    EXPECT_FLOAT_EQ(run.p.start->item_UnitCost, 1.5f);
}

TEST(Enter, OfferDeclinedByAnyOtherNumberAndRefusedForAWord) {
    Item milk7{"milk"};
    milk7.days = 7;
    // Any number but 1 declines, even 2 or -1. The word yes is refused as no number and the offer
    // is asked again, so the 0 after it is the real answer.
    for (const char* answer : {"0", "2", "-1", "yes 0"}) {
        CommandRun run(std::string("milk b s ") + answer + " 12 1 2 c 20250101 3 East\nquit\n",
                       {milk7});
        enter(run.p);
        EXPECT_NE(run.con.output.find(kDays), std::string::npos) << answer;
        EXPECT_EQ(run.p.start->item_days_until_expiration, 12) << answer;
        // Only taking the offer waits for a key. A wait here would swallow a character of the
        // answers that follow.
        EXPECT_EQ(run.con.key_waits, 0) << answer;
    }
}

TEST(Modify, NoMatchStillAsksForARecord) {
    // No record has the store Nowhere, so nothing is deleted. The deletion's key wait takes the
    // line end, and pear then answers the re-entry prompt.
    CommandRun run("milk 20250101 Nowhere\n" + typed({"pear"}), {{"milk"}});
    modify(run.p);
    const std::string& out = run.con.output;
    std::size_t nothing = out.find("                nothing found ");
    ASSERT_NE(nothing, std::string::npos);
    // The "nothing found" text is 30 characters long, so the re-entry prompt must begin right
    // after it.
    EXPECT_EQ(out.find(kReName), nothing + 30);
    EXPECT_EQ(names_of(run.p.start), (std::vector<std::string>{"milk", "pear"}));
    EXPECT_EQ(run.con.key_waits, 1);
}

TEST(Modify, RemovesTheMatchThenAsksForExactlyOneRecord) {
    Item newer{"milk"};
    newer.cost = 0.99f;
    // The old milk is gone before the new one is typed, so no offer comes up and typed() fits. Fig
    // is there to be left unread: a second round of entry would add it to the list.
    CommandRun run("milk 20250101 StoreA\n" + typed(newer) + typed({"fig"}), {{"milk"}, {"pear"}});
    modify(run.p);
    EXPECT_EQ(names_of(run.p.start), (std::vector<std::string>{"milk", "pear"}));
    // The new cost tells the replacement from the removed record, which had the same name.
    EXPECT_FLOAT_EQ(run.p.start->item_UnitCost, 0.99f);
    EXPECT_EQ(run.con.clears, 1);
}

TEST(Modify, QuitAfterAMatchRemovesOneAndAddsNone) {
    // The deletion is already done when the name prompt comes, so quitting there does not bring
    // the record back.
    CommandRun run("milk 20250101 StoreA\nQuit\n", {{"milk"}, {"pear"}});
    modify(run.p);
    EXPECT_NE(run.con.output.find("   DELETED - milk"), std::string::npos);
    EXPECT_EQ(names_of(run.p.start), std::vector<std::string>{"pear"});
    expect_linked(run.p);
}

// Through the built program: what choice 2 enters, choice 13 saves, and the
// next start loads. In the second run the 'k' answers the wait after loading
// and the two date lines the start-up date question (were no date asked, the
// menu would refuse them as choices).
TEST(EnterProgram, EnteredRecordsSurviveSaveAndANewStart) {
    TempDir dir;
    Item milk{"milk"}, bread{"bread"};
    milk.days = 700;
    bread.days = 900;
    // The directory starts empty, so the script opens with a menu choice, with no loading wait or
    // dates to answer. Milk is typed first, yet bread comes first in the file, because saving
    // follows the list's name order.
    RunResult first = run_program(dir.path(), "2\n" + typed(milk) + typed(bread) + "quit\n13\nk");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(read_file(dir.file("grocdat3")), file_bytes({bread, milk}));
    // The backup holds the new records even on a first save, when there was no earlier file to
    // keep.
    EXPECT_EQ(read_file(dir.file("grocdat3.bak")), file_bytes({bread, milk}));

    RunResult second = run_program(dir.path(), "k20250101\n20250101\n5\nmilk\n\n12\n");
    ASSERT_EQ(second.status, 0) << second.err;
    // The search counts both loaded records but matches only milk, so the count also shows that
    // bread was loaded. The cost has two decimals here, against three in the deletion text.
    EXPECT_NE(second.out.find("   milk unit cost: 0.50 Purchased on: 20250101 at StoreA\n"
                              "\n   Searched 2 items for the item name and found 1 item matching"),
              std::string::npos);
}

TEST(EnterProgram, EndOfInputInAnEntryLeavesWithoutSaving) {
    TempDir dir;
    // Input ends after the brand, inside the first entry. Status 2 and the absent data file
    // together show that the program left without saving a partial record or an empty list.
    RunResult run = run_program(dir.path(), "2\nmilk brand");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "input ended - leaving without saving\n");
    EXPECT_FALSE(file_exists(dir.file("grocdat3")));
}

}  // namespace
