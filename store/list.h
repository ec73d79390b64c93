// The ordered list of items and the pool its records come from: ordered
// insertion, unlinking, the lookup by name, date and store.
#pragma once

#include <cstddef>

#include "store/item.h"

// A fresh record with every field zeroed, or null when memory has run out.
// The record belongs to the caller until it is linked into the list.
groceryItem* allocate_item();

// `n` fresh records lying one after another, or null when memory has run out.
groceryItem* allocate_items(std::size_t n);

// Gives a record that is in no list back to the pool.
void release_item(groceryItem* item);

// Gives every record of the list back to the pool and empties the list.
void release_list(groceryItem*& start, groceryItem*& last);

// Frees every block of the pool; every record ever allocated is then gone. For
// tests and fuzzers that run many sessions in one process: loads take a fresh
// block each time, which the pool otherwise keeps for good.
void release_pool();

// Links `i` in before the first record whose name is equal to or greater than
// its own (bytes compared as unsigned), setting both of its links; the list
// takes it over.
void Make_Linked_List(groceryItem* i, groceryItem*& start, groceryItem*& last);

// Takes `info`, a record of the list, out of the list without releasing it.
void unlink_item(groceryItem*& start, groceryItem*& last, groceryItem* info);

// Takes `info` out of the list and releases it; does nothing with null.
void deleteItems(groceryItem*& start, groceryItem*& last, groceryItem* info);

// The first record from `start` whose name, purchase date and store equal the
// three texts; null when there is none.
groceryItem* find_single_item(groceryItem* start, const char* n, const char* d, const char* s);
