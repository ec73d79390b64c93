// The searches by name, store and date: result lines in list order, the pause
// after every third match, the summaries, and words that match nothing.
#include "console/search.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "dialogue_support.h"

namespace {

using Finder = groceryItem* (*)(Pantry&);

const char kNamePrompt[] = "\n                Enter the item name to search:  ";
const char kStorePrompt[] = "\n                Enter the store name to search:  ";
const char kDatePrompt[] = "\n                Enter the purchase date of item:   ";
// Stands in place of the result lines and the summary when no record matches, so the prompt
// followed by this text is the whole output of such a search.
const char kNothing[] = "\n\n                nothing found ";

// Builds the expected line with its own format string rather than through the search code, so a
// change of wording or rounding there shows up as a difference.
std::string line(const Item& f) {
    char text[200];
    std::snprintf(text, sizeof text, "   %s unit cost: %3.2f Purchased on: %s at %s\n",
                  f.name.c_str(), f.cost, f.date.c_str(), f.store.c_str());
    return text;
}

Item item(const char* name, const char* store, const char* date, float cost) {
    Item f{name};
    f.store = store;
    f.date = date;
    f.cost = cost;
    return f;
}

// The guards "000000" and "zzzzzz" are given a store and a date of their own, so that a search can
// match them as it does other records. milk2 stands before milk1 in the list, and the expected
// lines follow that order.
const Item low = item("000000", "Hub", "20250101", 0.0f);
const Item apple = item("apple", "Corner", "20250102", 0.25f);
const Item milk1 = item("milk", "Corner", "20250103", 1.5f);
const Item milk2 = item("milk", "Market", "20250101", 1.255f);
const Item pear = item("pear", "Corner", "20250102", 12.0f);
const Item high = item("zzzzzz", "Hub", "20250101", 0.0f);
const std::vector<Item> shop = {low, apple, milk2, milk1, pear, high};

TEST(Search, ShowsMatchesInListOrderThenTheSummary) {
    struct Row {
        const char* what;
        Finder find;
        std::string word;
        std::string expected;  // after the word is typed, up to the last key wait
    };
    // Both guards count among the 6 items searched, and a guard is found when its own name is
    // asked for. Capitals and the form of the date must agree exactly: "Milk", "corner" and
    // "2025-01-02" find nothing.
    const Row rows[] = {
        {"name", find_name, "milk",
         kNamePrompt + line(milk2) + line(milk1) +
             "\n   Searched 6 items for the item name and found 2 item matching\n\n"},
        {"sentinel name", find_name, "zzzzzz",
         kNamePrompt + line(high) +
             "\n   Searched 6 items for the item name and found 1 item matching\n\n"},
        {"store", find_store, "Hub",
         kStorePrompt + line(low) + line(high) +
             "\n   Searched 6 items for the store name and found 2 matching\n\n"},
        {"date", find_date, "20250102",
         kDatePrompt + line(apple) + line(pear) +
             "\n   Searched 6 items for the date of purchase entered and found 2 matching\n\n"},
        {"name in other capitals", find_name, "Milk", kNamePrompt + std::string(kNothing)},
        {"store in other capitals", find_store, "corner", kStorePrompt + std::string(kNothing)},
        {"date in another form", find_date, "2025-01-02", kDatePrompt + std::string(kNothing)},
        {"two-digit year", find_date, "250102", kDatePrompt + std::string(kNothing)},
    };
    // The float nearest to 1.255 lies a little below it, so two decimals give 1.25 and not 1.26.
    // This pins the helper itself before the rows rely on it.
    ASSERT_EQ(line(milk2), "   milk unit cost: 1.25 Purchased on: 20250101 at Market\n");
    for (const Row& row : rows) {
        CommandRun run(row.word + "\n", shop);
        // A search returns null even when it found something; its results are only on the screen.
        EXPECT_EQ(row.find(run.p), nullptr) << row.what;
        EXPECT_EQ(run.con.output, row.expected) << row.what;
        // No row has three matches, so the only key wait is the one at the end.
        EXPECT_EQ(run.con.key_waits, 1) << row.what;
        EXPECT_EQ(run.con.clears, 0) << row.what;
        EXPECT_EQ(names_of(run.p.start).size(), 6u) << row.what;
    }
}

TEST(Search, PausesAfterEveryThirdMatchAlsoWhenItIsTheLast) {
    // Three matches: the pause comes after the third line, before the summary.
    CommandRun three("Corner\nk", shop);
    find_store(three.p);
    EXPECT_EQ(three.con.output,
              kStorePrompt + line(apple) + line(milk1) + line(pear) + "\n" +
                  "\n   Searched 6 items for the store name and found 3 matching\n\n");
    EXPECT_EQ(three.con.key_waits, 2);
    EXPECT_EQ(three.con.get(), -1);  // the pause took the line end, the last wait the 'k'

    // Four matches: the pause stands between the third and the fourth line.
    std::vector<Item> four;
    for (const char* name : {"a", "b", "c", "d", "e"}) four.push_back(item(name, "S", "1", 1.0f));
    // The fifth record is the only one that doesn't match: 5 searched, 4 found, one pause after
    // the third and the final wait.
    four[4].store = "T";
    CommandRun run("S\nk", four);
    find_store(run.p);
    EXPECT_EQ(run.con.output,
              kStorePrompt + line(four[0]) + line(four[1]) + line(four[2]) + "\n" + line(four[3]) +
                  "\n   Searched 5 items for the store name and found 4 matching\n\n");
    EXPECT_EQ(run.con.key_waits, 2);
}

TEST(Search, EmptyListAndWordsLongerThanTheFieldFindNothing) {
    CommandRun empty("milk\n");
    find_name(empty.p);
    EXPECT_EQ(empty.con.output, kNamePrompt + std::string(kNothing));
    EXPECT_EQ(empty.con.key_waits, 1);

    // Name and store are 29 characters long, the most these fields hold. A typed word cut to that
    // length would wrongly match, which the rows below rule out by adding one character.
    const Item full =
        item(std::string(29, 'n').c_str(), std::string(29, 's').c_str(), "20250101", 1.0f);
    struct Row {
        Finder find;
        std::string word;
    };
    // The last row adds a NUL, which a comparison of C strings would stop at and so call equal.
    const Row rows[] = {
        {find_name, full.name + "n"},
        {find_store, full.store + "s"},
        {find_date, "202501011"},
        {find_name, full.name + std::string(1, '\0')},
    };
    for (const Row& row : rows) {
        CommandRun run(row.word + "\n", {full});
        row.find(run.p);
        EXPECT_NE(run.con.output.find(kNothing), std::string::npos) << row.word;
    }
    // The same 29 characters without the extra one do match, so the rows above failed because of
    // that one character.
    CommandRun exact(full.name + "\n", {full});
    find_name(exact.p);
    EXPECT_NE(exact.con.output.find("found 1 item matching"), std::string::npos);
}

TEST(Search, CountsPastSixteenBits) {
    // 40000 is more than a signed 16-bit counter can hold (32767). The matches bring 40000 / 3 =
    // 13333 pauses and one final wait, 13334 in all. The input has that many line ends, the first
    // being the one that closes the word.
    const long n = 40000;
    CommandRun run("milk" + std::string(n / 3 + 1, '\n'), std::vector<Item>(n, milk1));
    find_name(run.p);
    EXPECT_NE(run.con.output.find(
                  "\n   Searched 40000 items for the item name and found 40000 item matching\n\n"),
              std::string::npos);
    EXPECT_EQ(run.con.key_waits, n / 3 + 1);
}

TEST(Search, EndOfInputAtThePromptThrows) {
    // Blanks and line ends are no word, so the prompt reads past them to the end of the input.
    CommandRun run("  \n", shop);
    EXPECT_THROW(find_date(run.p), InputEnded);
}

}  // namespace
