// For dialogue tests: checks of records and of the list's links.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/pantry.h"
#include "store/list.h"
#include "store/record.h"
#include "test_support.h"

// The data-file image of a record's fields, to compare records whole.
inline std::string image_of(const groceryItem& g) {
    unsigned char bytes[kRecordSize];
    encode_record(g, bytes);
    return std::string(reinterpret_cast<char*>(bytes), kRecordSize);
}

// Both ends and both directions of the links agree.
inline void expect_linked(const Pantry& p) {
    ASSERT_EQ(p.start == nullptr, p.last == nullptr);
    if (p.start == nullptr) return;
    EXPECT_EQ(p.start->prior, nullptr);
    EXPECT_EQ(p.last->next, nullptr);
    const groceryItem* i = p.start;
    while (i->next != nullptr) {
        EXPECT_EQ(i->next->prior, i);
        i = i->next;
    }
    EXPECT_EQ(i, p.last);
}
