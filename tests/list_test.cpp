// The ordered list: insertion order, unlinking at every position, lookup.
#include "store/list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

// Holds one list by its two ends and checks it after insertions, deletions and lookups. GoogleTest
// builds a new fixture for each test, so each starts empty. Records enter through add, which moves
// start and last, and expect_well_formed then walks the links between those ends.
class ListTest : public ::testing::Test {
protected:
    // Runs even when a failed ASSERT has left the test early.
    ~ListTest() override { release_list(start, last); }

    groceryItem* add(const Item& fields) {
        groceryItem* item = allocate_item();
        *item = make_item(fields);
        // Linked last: the insertion needs the name, and assigning the whole record afterwards
        // would overwrite its links.
        Make_Linked_List(item, start, last);
        return item;
    }

    // Checks the list's invariants: ends, back links, order, no record twice.
    void expect_well_formed() {
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_EQ(start == nullptr, last == nullptr);
        if (start == nullptr) return;
        EXPECT_EQ(start->prior, nullptr);
        EXPECT_EQ(last->next, nullptr);
        std::size_t steps = 0;
        // Stops at last rather than at null, so a chain that misses last is caught by the null
        // check before i->next is followed.
        for (groceryItem* i = start; i != last; i = i->next) {
            ASSERT_NE(i->next, nullptr);
            EXPECT_EQ(i->next->prior, i);
            EXPECT_LE(std::strcmp(i->item_Name, i->next->item_Name), 0);
            ASSERT_LT(++steps, 10000u) << "cycle in the list";
        }
    }

    groceryItem* start = nullptr;
    groceryItem* last = nullptr;
};

TEST_F(ListTest, InsertsInByteOrder) {
    // Bytes decide, not numbers or letter case: "10" precedes "9" because '1' is below '9', and
    // 0xE9 counts as unsigned, above ASCII.
    for (const char* name : {"apple", "Milk", "9", "10", "beans", "bean", "\xE9t\xE9"}) add({name});
    expect_well_formed();
    EXPECT_EQ(names_of(start),
              (std::vector<std::string>{"10", "9", "Milk", "apple", "bean", "beans", "\xE9t\xE9"}));
}

TEST_F(ListTest, FirstInsertIsBothEnds) {
    groceryItem* only = add({"milk"});
    EXPECT_EQ(start, only);
    EXPECT_EQ(last, only);
    EXPECT_EQ(only->prior, nullptr);
    EXPECT_EQ(only->next, nullptr);
}

TEST_F(ListTest, EqualNameGoesBeforeItsEquals) {
    groceryItem* older = add({"milk"});
    add({"zzzzzz"});
    groceryItem* newer = add({"milk"});
    expect_well_formed();
    EXPECT_EQ(start, newer);
    EXPECT_EQ(newer->next, older);
}

TEST_F(ListTest, NewSmallestAndLargestMoveTheEnds) {
    groceryItem* mid = add({"m"});
    groceryItem* first = add({"a"});
    groceryItem* end = add({"z"});
    expect_well_formed();
    EXPECT_EQ(start, first);
    EXPECT_EQ(mid->prior, first);
    EXPECT_EQ(last, end);
    EXPECT_EQ(mid->next, end);
}

TEST_F(ListTest, DeletesAtEveryPosition) {
    struct Case {
        const char* remove;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"a", {"b", "c"}},
        {"b", {"a", "c"}},
        {"c", {"a", "b"}},
    };
    for (const Case& c : cases) {
        // Empties what the case before left; the additions below rely on both ends being null
        // again.
        release_list(start, last);
        add({"a"});
        add({"b"});
        add({"c"});
        // The walk has no null check, so the name to remove must be in the list.
        groceryItem* victim = start;
        while (std::string(victim->item_Name) != c.remove) victim = victim->next;
        deleteItems(start, last, victim);
        expect_well_formed();
        EXPECT_EQ(names_of(start), c.left) << "removing " << c.remove;
    }
}

TEST_F(ListTest, DeletingTheOnlyRecordEmptiesTheList) {
    // The ends are passed by reference, so deleteItems sees the values that add sets while the
    // arguments are evaluated.
    deleteItems(start, last, add({"milk"}));
    EXPECT_EQ(start, nullptr);
    EXPECT_EQ(last, nullptr);
    deleteItems(start, last, nullptr);  // nothing to do
    EXPECT_EQ(start, nullptr);
}

TEST_F(ListTest, LookupIsExactAndFindsTheNearerOfTwins) {
    // Item takes store before date, while find_single_item takes date before store.
    groceryItem* older = add({"milk", "StoreA", "20250115"});
    groceryItem* newer = add({"milk", "StoreA", "20250115"});
    EXPECT_EQ(find_single_item(start, "milk", "20250115", "StoreA"), newer);
    EXPECT_NE(newer, older);
    EXPECT_EQ(find_single_item(start, "Milk", "20250115", "StoreA"), nullptr);
    EXPECT_EQ(find_single_item(start, "milk", "2025-01-15", "StoreA"), nullptr);
    EXPECT_EQ(find_single_item(nullptr, "milk", "20250115", "StoreA"), nullptr);
}

}  // namespace
