// The order a load gives its records: by name, bytes compared as unsigned,
// equal names in the reverse of their file order, as inserting them one by
// one with Make_Linked_List would; worked out from the names alone, without
// comparing each record with every other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/item.h"
#include "store/record.h"

// Records of a block, from list position `first` up to but not including
// `end`.
struct TieRun {
    uint32_t first, end;
};

// The names of a block's records: the first record's name at `first`, each
// next one `stride` bytes further on. The eight bytes after each name's field
// lie within its record.
struct RecordNames {
    const unsigned char* first;
    std::size_t stride;
    const unsigned char* operator[](std::size_t k) const { return first + k * stride; }
};

// Eight bytes of a record's name from byte `offset` on as one big-endian
// number, zeros from the NUL on, so that numbers compare as those bytes do.
// The eight bytes are read at once: they must lie within the record even
// where they run past the name's field, and what follows the NUL counts for
// nothing.
inline uint64_t name_key(const unsigned char* name, std::size_t offset = 0) {
    uint64_t word = load_little_endian64(name + offset);
    const uint64_t zero_bytes = (word - 0x0101010101010101u) & ~word & 0x8080808080808080u;
    if (zero_bytes != 0) {
        const int kept = __builtin_ctzll(zero_bytes) / 8;  // bytes before the first NUL
        word &= kept == 0 ? 0 : ~uint64_t{0} >> (64 - 8 * kept);
    }
    return __builtin_bswap64(word);
}

// Takes the names of a load's records in file order and works out their list
// order: in linear time when the names come already in order or are few
// distinct ones, else by a radix sort on eight name bytes at a time, later
// bytes only where the earlier ones tie. Throws std::bad_alloc when memory
// runs out.
class LoadOrder {
public:
    // `items` is the block the records are decoded into, in file order, and
    // `expected` the number of records the caller means to add.
    LoadOrder(const groceryItem* items, std::size_t expected);
    // The same over the names of any block of records, such as encoded ones.
    LoadOrder(const RecordNames& names, std::size_t expected);
    ~LoadOrder();
    LoadOrder(const LoadOrder&) = delete;
    LoadOrder& operator=(const LoadOrder&) = delete;
    // Takes the next record of the block, its name NUL-terminated within
    // kTextSize bytes.
    void add();
    // Where the block's names stand now, for a block that moves as it grows;
    // the records added stay as they were.
    void names_at(const RecordNames& names) { items_ = names; }
    // The list order of the records added, whose names it may read again from
    // the block: element k is the file position of the record that stands
    // k-th in the list.
    std::vector<uint32_t> finish();

private:
    struct Groups;
    // Takes the keys of the records added before the last, once neither the
    // names' order nor their groups give the list order.
    void keep_keys();
    // Notes how the k-th record's name, whose key is `key`, stands to the one
    // before it, while the names are in order.
    void note_order(uint32_t k, uint64_t key);
    RecordNames items_;
    std::size_t added_ = 0;
    std::vector<uint64_t> keys_;      // each name's first eight bytes as a number, once needed
    std::vector<uint16_t> group_of_;  // each record's group while there are few names
    Groups* groups_;                  // null once there are too many distinct names
    std::vector<TieRun> equal_runs_;  // runs of equal names while the names are in order
    bool in_order_ = true;
    uint64_t previous_key_ = 0;  // the key of the record added last
};

// Moves each record of a block to its list position, `order` as LoadOrder
// gives it; `order` is used up. Only the contents move: the links stay with
// their positions.
void place_in_order(groceryItem* items, std::vector<uint32_t>& order);

// The same for a block of records encoded one after another, 179 bytes each,
// all of whose bytes move.
void place_records_in_order(unsigned char* records, std::vector<uint32_t>& order);

// Links the record at position k of a block of n to its neighbours.
inline void link_at(groceryItem* items, std::size_t k, std::size_t n) {
    items[k].prior = k > 0 ? &items[k - 1] : nullptr;
    items[k].next = k + 1 < n ? &items[k + 1] : nullptr;
}
