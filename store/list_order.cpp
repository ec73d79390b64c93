// Working out the list order of a load from its names, in one of three ways
// picked as the names come in:
// - names already in order: only runs of equal names are turned round;
// - few distinct names: each record gets its name's group, and the groups,
//   sorted once, are counted out;
// - otherwise: a radix sort on the first eight name bytes; names that agree
//   there and go on beyond them are sorted by the rest once the records lie in
//   that order, where they are next to each other.
// The sorts take the records in reverse file order and keep that order among
// equal names.
#include "store/list_order.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace {

constexpr std::size_t kMaxGroups = 4096;             // group numbers fit in 16 bits
constexpr std::size_t kGroupSlots = 2 * kMaxGroups;  // a power of two
constexpr uint32_t kEmptySlot = UINT32_MAX;
constexpr uint32_t kPlaced = 0x80000000u;  // marks a position of `order` already filled
constexpr int kLookAhead = 16;             // records fetched ahead along a cycle

// The first eight bytes of the name as one big-endian number, zeros after the
// NUL, so that numbers compare as the names' first eight bytes do.
uint64_t name_key(const char* name) {
    uint64_t key = 0;
    bool ended = false;
    for (int b = 0; b < 8; b++) {
        ended = ended || name[b] == '\0';
        key = key << 8 | (ended ? 0u : static_cast<unsigned char>(name[b]));
    }
    return key;
}

// True when names with this key may differ after their first eight bytes.
bool name_goes_on(uint64_t key) {
    return (key & 0xFF) != 0;
}

uint32_t name_hash(const char* name) {
    uint32_t h = 2166136261u;
    for (; *name != '\0'; name++) h = (h ^ static_cast<unsigned char>(*name)) * 16777619u;
    return h;
}

void fetch(const groceryItem* item) {
    const char* p = reinterpret_cast<const char*>(item);
    for (std::size_t off = 0; off < sizeof *item; off += 64) __builtin_prefetch(p + off);
}

// A stable least-significant-digit radix sort of the records by key, one byte
// a pass, skipping the bytes every key shares. `keys` are in file order and
// come back sorted.
std::vector<uint32_t> sort_by_key(std::vector<uint64_t>& keys) {
    std::size_t n = keys.size();
    std::vector<uint32_t> order(n);
    for (std::size_t k = 0; k < n; k++) order[k] = static_cast<uint32_t>(n - 1 - k);
    std::reverse(keys.begin(), keys.end());
    std::vector<std::array<std::size_t, 256>> counts(8);
    for (auto& c : counts) c.fill(0);
    for (uint64_t key : keys) {
        for (int d = 0; d < 8; d++) counts[d][(key >> (8 * d)) & 0xFF]++;
    }
    std::vector<uint64_t> keys2(n);
    std::vector<uint32_t> order2(n);
    for (int d = 0; d < 8; d++) {
        std::array<std::size_t, 256>& c = counts[d];
        if (std::find(c.begin(), c.end(), n) != c.end()) continue;  // one byte for all
        std::size_t at = 0;
        for (std::size_t& v : c) {
            std::size_t here = v;
            v = at;
            at += here;
        }
        for (std::size_t k = 0; k < n; k++) {
            std::size_t to = c[(keys[k] >> (8 * d)) & 0xFF]++;
            keys2[to] = keys[k];
            order2[to] = order[k];
        }
        keys.swap(keys2);
        order.swap(order2);
    }
    return order;
}

std::vector<TieRun> tie_runs(const std::vector<uint64_t>& sorted_keys) {
    std::vector<TieRun> ties;
    std::size_t n = sorted_keys.size();
    for (std::size_t k = 0; k < n;) {
        std::size_t end = k + 1;
        while (end < n && sorted_keys[end] == sorted_keys[k]) end++;
        if (end - k > 1 && name_goes_on(sorted_keys[k])) {
            ties.push_back({static_cast<uint32_t>(k), static_cast<uint32_t>(end)});
        }
        k = end;
    }
    return ties;
}

}  // namespace

// Numbers equal names with the same small group number while there are at
// most kMaxGroups distinct names.
struct LoadOrder::Groups {
    Groups() { slots.fill(kEmptySlot); }

    // The group of `name`, or false when that would make too many groups.
    bool add(const char* name, uint16_t& group) {
        for (uint32_t s = name_hash(name) & (kGroupSlots - 1);; s = (s + 1) & (kGroupSlots - 1)) {
            uint32_t g = slots[s];
            if (g == kEmptySlot) {
                if (names.size() == kMaxGroups) return false;
                slots[s] = static_cast<uint32_t>(names.size());
                names.emplace_back();
                std::memcpy(names.back().data(), name, std::strlen(name) + 1);
                group = static_cast<uint16_t>(slots[s]);
                return true;
            }
            if (std::strcmp(names[g].data(), name) == 0) {
                group = static_cast<uint16_t>(g);
                return true;
            }
        }
    }

    // A counting sort of the records by their group's place among the sorted
    // group names, taking records in reverse file order.
    std::vector<uint32_t> count_out(const std::vector<uint16_t>& group_of) const {
        std::vector<uint32_t> by_name(names.size());
        std::iota(by_name.begin(), by_name.end(), 0u);
        std::sort(by_name.begin(), by_name.end(), [this](uint32_t a, uint32_t b) {
            return std::strcmp(names[a].data(), names[b].data()) < 0;
        });
        std::vector<std::size_t> count(names.size(), 0);
        for (uint16_t g : group_of) count[g]++;
        std::vector<std::size_t> first(names.size());  // list position of each group's first
        std::size_t at = 0;
        for (uint32_t g : by_name) {
            first[g] = at;
            at += count[g];
        }
        std::vector<uint32_t> order(group_of.size());
        for (std::size_t f = group_of.size(); f-- > 0;) {
            order[first[group_of[f]]++] = static_cast<uint32_t>(f);
        }
        return order;
    }

    std::array<uint32_t, kGroupSlots> slots;
    std::vector<std::array<char, kTextSize>> names;
};

LoadOrder::LoadOrder(std::size_t expected) : groups_(new Groups) {
    keys_.reserve(expected);
    group_of_.reserve(expected);
}

LoadOrder::~LoadOrder() {
    delete groups_;
}

void LoadOrder::add(const char* name) {
    uint32_t k = static_cast<uint32_t>(keys_.size());
    keys_.push_back(name_key(name));
    if (groups_ != nullptr) {
        group_of_.emplace_back();
        if (!groups_->add(name, group_of_.back())) {
            delete groups_;
            groups_ = nullptr;
            std::vector<uint16_t>().swap(group_of_);
        }
    }
    if (!in_order_) return;
    int cmp = k > 0 ? std::strcmp(previous_, name) : -1;
    if (cmp > 0) {
        in_order_ = false;
        std::vector<TieRun>().swap(equal_runs_);
        return;
    }
    if (cmp == 0) {
        if (equal_runs_.empty() || equal_runs_.back().end != k) equal_runs_.push_back({k - 1, k});
        equal_runs_.back().end = k + 1;
    }
    std::memcpy(previous_, name, kTextSize);
}

ListOrder LoadOrder::finish() {
    ListOrder result;
    std::size_t n = keys_.size();
    if (in_order_) {
        result.order.resize(n);
        std::iota(result.order.begin(), result.order.end(), 0u);
        for (const TieRun& run : equal_runs_) {
            std::reverse(result.order.begin() + run.first, result.order.begin() + run.end);
        }
    } else if (groups_ != nullptr) {
        result.order = groups_->count_out(group_of_);
    } else {
        result.order = sort_by_key(keys_);
        result.ties = tie_runs(keys_);
    }
    return result;
}

void place_in_order(groceryItem* items, std::vector<uint32_t>& order) {
    // Follows the permutation's cycles, one copy per record. The records of a
    // cycle lie anywhere in the block, so the ones a few steps ahead are
    // fetched early.
    std::size_t n = order.size();
    for (std::size_t k = 0; k < n; k++) {
        if ((order[k] & kPlaced) || order[k] == k) continue;
        groceryItem held = items[k];
        std::size_t ahead = k;
        for (int d = 0; d < kLookAhead && order[ahead] != k; d++) ahead = order[ahead];
        std::size_t j = k;
        while (order[j] != k) {
            std::size_t from = order[j];
            if (order[ahead] != k) {
                ahead = order[ahead];
                fetch(&items[ahead]);
            }
            items[j] = items[from];
            order[j] = static_cast<uint32_t>(j) | kPlaced;
            j = from;
        }
        items[j] = held;
        order[j] = static_cast<uint32_t>(j) | kPlaced;
    }
}

void sort_ties(groceryItem* items, std::size_t n, const std::vector<TieRun>& ties) {
    std::vector<uint32_t> order;
    for (const TieRun& run : ties) {
        groceryItem* part = items + run.first;
        order.resize(run.end - run.first);
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [part](uint32_t a, uint32_t b) {
            return std::strcmp(part[a].item_Name + 8, part[b].item_Name + 8) < 0;
        });
        place_in_order(part, order);
        for (std::size_t k = run.first; k < run.end; k++) link_at(items, k, n);
    }
}
