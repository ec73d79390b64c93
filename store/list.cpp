// The ordered item list. Records come from a pool of blocks: a load places all
// of its records in one block in list order, so that walking the list reads
// memory front to back; released records are kept for reuse until every
// record is back, when the blocks are freed.
#include "store/list.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr std::size_t kSmallBlock = 64;

constexpr std::size_t kCacheLine = 64;

struct FreeBlock {
    void operator()(void* block) const { std::free(block); }
};

struct Pool {
    std::vector<std::unique_ptr<void, FreeBlock>> blocks;
    groceryItem* free_list = nullptr;  // chained through `next`
    std::size_t in_use = 0;            // records handed out and not yet released
};

Pool& pool() {
    static Pool p;
    return p;
}

// A zeroed block whose records start on cache lines, so that each record of
// 192 bytes fills three lines and no more: calloc takes large blocks straight
// from the system as zero pages, so a load does not write its whole block
// twice.
groceryItem* new_block(std::size_t n) {
    void* raw = std::calloc(1, n * sizeof(groceryItem) + kCacheLine - 1);
    if (raw == nullptr) return nullptr;
    try {
        pool().blocks.emplace_back(raw);
    } catch (const std::bad_alloc&) {
        std::free(raw);
        return nullptr;
    }
    const std::size_t to_line = -reinterpret_cast<std::uintptr_t>(raw) & (kCacheLine - 1);
    return reinterpret_cast<groceryItem*>(static_cast<char*>(raw) + to_line);
}

// Once every record is back the blocks go back to the system, so that a new
// load (which releases the whole list first) does not keep the old block.
void drop_blocks_when_unused() {
    Pool& p = pool();
    if (p.in_use != 0) return;
    p.blocks.clear();
    p.free_list = nullptr;
}

}  // namespace

groceryItem* allocate_item() {
    Pool& p = pool();
    if (p.free_list == nullptr) {
        groceryItem* block = new_block(kSmallBlock);
        if (block == nullptr) return nullptr;
        for (std::size_t k = kSmallBlock; k-- > 0;) {
            block[k].next = p.free_list;
            p.free_list = &block[k];
        }
    }
    groceryItem* item = p.free_list;
    p.free_list = item->next;
    std::memset(item, 0, sizeof *item);
    p.in_use++;
    return item;
}

groceryItem* allocate_items(std::size_t n) {
    groceryItem* block = new_block(n == 0 ? 1 : n);
    if (block != nullptr) pool().in_use += n;
    return block;
}

void release_item(groceryItem* item) {
    Pool& p = pool();
    item->next = p.free_list;
    p.free_list = item;
    p.in_use--;
    drop_blocks_when_unused();
}

void release_list(groceryItem*& start, groceryItem*& last) {
    for (groceryItem* item = start; item != nullptr;) {
        groceryItem* next = item->next;
        release_item(item);
        item = next;
    }
    start = last = nullptr;
}

void release_pool() {
    pool().blocks.clear();
    pool().free_list = nullptr;
}

void Make_Linked_List(groceryItem* i, groceryItem*& start, groceryItem*& last) {
    if (last == nullptr) {
        i->prior = i->next = nullptr;
        start = last = i;
        return;
    }
    groceryItem* before = nullptr;
    groceryItem* p = start;
    while (p != nullptr && std::strcmp(p->item_Name, i->item_Name) < 0) {
        before = p;
        p = p->next;
    }
    if (p == nullptr) {
        before->next = i;
        i->next = nullptr;
        i->prior = before;
        last = i;
    } else if (p->prior != nullptr) {
        p->prior->next = i;
        i->next = p;
        i->prior = p->prior;
        p->prior = i;
    } else {
        i->next = p;
        i->prior = nullptr;
        p->prior = i;
        start = i;
    }
}

void unlink_item(groceryItem*& start, groceryItem*& last, groceryItem* info) {
    if (info == start) {
        start = info->next;
        if (start != nullptr) {
            start->prior = nullptr;
        } else {
            last = nullptr;
        }
        return;
    }
    info->prior->next = info->next;
    if (info == last) {
        last = info->prior;
    } else {
        info->next->prior = info->prior;
    }
}

void deleteItems(groceryItem*& start, groceryItem*& last, groceryItem* info) {
    if (info == nullptr) return;
    unlink_item(start, last, info);
    release_item(info);
}

groceryItem* find_single_item(groceryItem* start, const char* n, const char* d, const char* s) {
    for (groceryItem* info = start; info != nullptr; info = info->next) {
        if (std::strcmp(n, info->item_Name) == 0 && std::strcmp(d, info->item_DatePurchased) == 0 &&
            std::strcmp(s, info->item_storeName) == 0) {
            return info;
        }
    }
    return nullptr;
}
