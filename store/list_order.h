// The order a load gives its records: by name, bytes compared as unsigned,
// equal names in the reverse of their file order, as inserting them one by
// one with Make_Linked_List would; worked out from the names alone, without
// comparing each record with every other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/item.h"

// Records of a block, from list position `first` up to but not including
// `end`.
struct TieRun {
    uint32_t first, end;
};

// Takes the names of a load's records in file order and works out their list
// order: in linear time when the names come already in order or are few
// distinct ones, else by a radix sort on eight name bytes at a time, later
// bytes only where the earlier ones tie. Throws std::bad_alloc when memory
// runs out.
class LoadOrder {
public:
    // `expected` is the number of records the caller means to add.
    explicit LoadOrder(std::size_t expected);
    ~LoadOrder();
    LoadOrder(const LoadOrder&) = delete;
    LoadOrder& operator=(const LoadOrder&) = delete;
    // Takes the name, NUL-terminated within kTextSize bytes, of the next
    // record: items[k].item_Name of the block that finish() is given.
    void add(const char* name);
    // The list order of the records added, whose names finish() reads again
    // from `items`, the block that holds them in file order: element k is the
    // file position of the record that stands k-th in the list.
    std::vector<uint32_t> finish(const groceryItem* items);

private:
    struct Groups;
    std::vector<uint64_t> keys_;      // each name's first eight bytes as a number
    std::vector<uint16_t> group_of_;  // each record's group while there are few names
    Groups* groups_;                  // null once there are too many distinct names
    std::vector<TieRun> equal_runs_;  // runs of equal names while the names are in order
    bool in_order_ = true;
    const char* previous_ = nullptr;  // the name added last
};

// Moves each record of a block to its list position, `order` as LoadOrder
// gives it; `order` is used up. Only the contents move: the links stay with
// their positions.
void place_in_order(groceryItem* items, std::vector<uint32_t>& order);

// Links the record at position k of a block of n to its neighbours.
inline void link_at(groceryItem* items, std::size_t k, std::size_t n) {
    items[k].prior = k > 0 ? &items[k - 1] : nullptr;
    items[k].next = k + 1 < n ? &items[k + 1] : nullptr;
}
