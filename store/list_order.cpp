// Working out the list order of a load from its names, in one of three ways
// picked as the names come in:
// - names already in order: only runs of equal names are turned round;
// - few distinct names: each record gets its name's group, and the groups,
//   sorted once, are counted out;
// - otherwise: a radix sort on the first eight name bytes, taken as one
//   number; records whose eight bytes tie and whose names go on beyond them
//   are sorted again by the next eight bytes, and so on. Names sharing long
//   prefixes ("item0000123", "milk-whole") therefore cost one more pass over
//   the records that share them, never a comparison sort of whole names.
// Equal names end in reverse file order: equal keys are ordered by file
// position, highest first.
#include "store/list_order.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <numeric>

#include "store/record.h"

namespace {

constexpr std::size_t kMaxGroups = 4096;             // group numbers fit in 16 bits
constexpr std::size_t kGroupSlots = 2 * kMaxGroups;  // a power of two
constexpr uint32_t kEmptySlot = UINT32_MAX;
constexpr uint32_t kPlaced = 0x80000000u;  // marks a position of `order` already filled
constexpr int kLookAhead = 16;             // records fetched ahead along a cycle
constexpr std::size_t kSmallRun = 32;      // runs sorted by insertion
constexpr std::size_t kCachedRun = 4096;   // runs sorted in the cache
constexpr std::size_t kKeyBytes = 8;
// No name gives this key: a NUL followed by a byte other than NUL.
constexpr uint64_t kToRead = uint64_t{1} << 48;
// Fewer tied records than one in this many are read again in list order.
constexpr std::size_t kSparseTies = 16;

// True when names with this key may differ after its eight bytes.
bool name_goes_on(uint64_t key) {
    return (key & 0xFF) != 0;
}

void fetch(const void* p, std::size_t size) {
    const char* at = static_cast<const char*>(p);
    for (std::size_t off = 0; off < size; off += 64) __builtin_prefetch(at + off);
}

// The digit a pass of a most significant digit first sort orders by: 16 bits
// for large runs, for smaller ones about a quarter as many digits as records
// (3 to 8 bits), from the highest bit in which the run's keys differ, so that
// bytes all the keys share cost nothing.
struct Digit {
    Digit(uint64_t diff, std::size_t m)
        : shift(std::max(0, 64 - __builtin_clzll(diff) - bits_for(m))),
          digits(std::size_t{1} << bits_for(m)) {}
    static int bits_for(std::size_t m) {
        if (m > 65536) return 16;
        return std::min(8, std::max(3, 64 - __builtin_clzll(m) - 2));
    }
    std::size_t of(uint64_t key) const { return (key >> shift) & (digits - 1); }
    int shift;
    std::size_t digits;
};

// Where each digit's records begin when ordered by `digit`: starts[d] for
// digit d, starts[digit.digits] is m; key_at(i) is the key of the i-th record.
// `starts` has room for digit.digits + 1 elements.
template <typename KeyAt>
void count_digits(const Digit& digit, std::size_t m, KeyAt key_at, uint32_t* starts) {
    std::fill(starts, starts + digit.digits + 1, 0u);
    for (std::size_t i = 0; i < m; i++) starts[digit.of(key_at(i)) + 1]++;
    for (std::size_t d = 1; d <= digit.digits; d++) starts[d] += starts[d - 1];
}

// A record's key beside its file position, for sorting a run in the cache.
struct Entry {
    uint64_t key;
    uint32_t position;
};

// True when `a` goes before `b`: keys ascending, equal keys by position,
// highest first.
bool goes_before(const Entry& a, const Entry& b) {
    return a.key < b.key || (a.key == b.key && a.position > b.position);
}

void insertion_sort(Entry* e, std::size_t m) {
    for (std::size_t i = 1; i < m; i++) {
        Entry x = e[i];
        std::size_t j = i;
        for (; j > 0 && goes_before(x, e[j - 1]); j--) e[j] = e[j - 1];
        e[j] = x;
    }
}

// Sorts e[0..m) with goes_before, `scratch` having room for m entries, except
// that entries whose keys are all equal and go on may stay as they are.
void sort_entries(Entry* e, std::size_t m, Entry* scratch) {
    if (m <= kSmallRun) {
        insertion_sort(e, m);
        return;
    }
    uint64_t diff = 0;
    for (std::size_t i = 0; i < m; i++) diff |= e[i].key ^ e[0].key;
    if (diff == 0) {
        if (!name_goes_on(e[0].key)) std::sort(e, e + m, goes_before);
        return;
    }
    const Digit digit(diff, m);  // at most 8 bits: m is at most kCachedRun
    uint32_t starts[257], fill[256];
    auto key_at = [e](std::size_t i) { return e[i].key; };
    count_digits(digit, m, key_at, starts);
    std::copy(starts, starts + digit.digits, fill);
    for (std::size_t i = 0; i < m; i++) scratch[fill[digit.of(e[i].key)]++] = e[i];
    std::memcpy(static_cast<void*>(e), scratch, m * sizeof *e);
    for (std::size_t d = 0; d < digit.digits; d++) {
        if (starts[d + 1] - starts[d] > 1)
            sort_entries(e + starts[d], starts[d + 1] - starts[d], scratch);
    }
}

// The runs of equal keys that go on among e[0..m), which stand at list
// positions from `first` on.
void note_ties(const Entry* e, std::size_t m, uint32_t first, std::vector<TieRun>& ties) {
    for (std::size_t k = 0; k < m;) {
        std::size_t end = k + 1;
        while (end < m && e[end].key == e[k].key) end++;
        if (end - k > 1 && name_goes_on(e[k].key)) {
            ties.push_back({first + static_cast<uint32_t>(k), first + static_cast<uint32_t>(end)});
        }
        k = end;
    }
}

// What sorting the runs of a level needs beside the keys: room for a copy of
// the positions, buffers for sorting a run in the cache, and the runs of
// equal keys whose names go on, found as the runs are sorted.
struct Sorting {
    std::vector<uint32_t> tmp;
    std::vector<Entry> entries, scratch;
    std::vector<TieRun> ties;
};

void sort_run(uint32_t* order, TieRun run, const uint64_t* keys, Sorting& s);

// Sorts each digit's records among order[first + starts[d] .. first + starts[d + 1]).
void sort_each_digit(uint32_t* order, uint32_t first, const std::vector<uint32_t>& starts,
                     const uint64_t* keys, Sorting& s) {
    for (std::size_t d = 0; d + 1 < starts.size(); d++) {
        if (starts[d + 1] - starts[d] > 1) {
            sort_run(order, {first + starts[d], first + starts[d + 1]}, keys, s);
        }
    }
}

// Sorts the file positions order[run] by keys[position], equal keys by
// position highest first, except that a run whose keys are all equal and go
// on is left as it is for the next bytes to sort; such runs go into s.ties.
// A run that fits in the cache is sorted there, each key beside its position.
void sort_run(uint32_t* order, TieRun run, const uint64_t* keys, Sorting& s) {
    uint32_t* ord = order + run.first;
    const std::size_t m = run.end - run.first;
    if (m <= kCachedRun) {
        s.entries.resize(m);
        s.scratch.resize(m);
        for (std::size_t i = 0; i < m; i++) s.entries[i] = {keys[ord[i]], ord[i]};
        sort_entries(s.entries.data(), m, s.scratch.data());
        for (std::size_t i = 0; i < m; i++) ord[i] = s.entries[i].position;
        note_ties(s.entries.data(), m, run.first, s.ties);
        return;
    }
    const uint64_t first = keys[ord[0]];
    uint64_t diff = 0;
    for (std::size_t i = 0; i < m; i++) diff |= keys[ord[i]] ^ first;
    if (diff == 0) {
        if (name_goes_on(first)) {
            s.ties.push_back(run);
        } else {
            std::sort(ord, ord + m, std::greater<uint32_t>());
        }
        return;
    }
    const Digit digit(diff, m);
    std::vector<uint32_t> starts(digit.digits + 1);
    auto key_at = [keys, ord](std::size_t i) { return keys[ord[i]]; };
    count_digits(digit, m, key_at, starts.data());
    if (s.tmp.size() < m) s.tmp.resize(m);
    std::vector<uint32_t> fill(starts.begin(), starts.end() - 1);
    for (std::size_t i = 0; i < m; i++) s.tmp[fill[digit.of(keys[ord[i]])]++] = ord[i];
    std::memcpy(ord, s.tmp.data(), m * sizeof *ord);
    sort_each_digit(order, run.first, starts, keys, s);
}

// Sorts all n records, which stand in file order: the first pass takes each
// key straight from `keys` and puts its position in place, with no copy of
// the positions.
void sort_all(std::vector<uint32_t>& order, const std::vector<uint64_t>& keys, Sorting& s) {
    const std::size_t n = keys.size();
    uint64_t diff = 0;
    for (std::size_t i = 0; i < n; i++) diff |= keys[i] ^ keys[0];
    if (n <= kCachedRun || diff == 0) {
        std::iota(order.begin(), order.end(), 0u);
        sort_run(order.data(), {0, static_cast<uint32_t>(n)}, keys.data(), s);
        return;
    }
    const Digit digit(diff, n);
    std::vector<uint32_t> starts(digit.digits + 1);
    auto key_at = [&keys](std::size_t i) { return keys[i]; };
    count_digits(digit, n, key_at, starts.data());
    std::vector<uint32_t> fill(starts.begin(), starts.end() - 1);
    for (std::size_t i = 0; i < n; i++) order[fill[digit.of(keys[i])]++] = static_cast<uint32_t>(i);
    sort_each_digit(order.data(), 0, starts, keys.data(), s);
}

// Replaces the key of each record in `runs` by the name's eight bytes from
// `offset` on. Few records are read in list order, each fetched ahead; many
// are marked first and read in file order, front to back through the block,
// which costs far less than as many reads at random places.
void next_keys(std::vector<uint64_t>& keys, const std::vector<uint32_t>& order,
               const std::vector<TieRun>& runs, const RecordNames& items, std::size_t offset) {
    std::size_t tied = 0;
    for (const TieRun& run : runs) tied += run.end - run.first;
    if (tied < keys.size() / kSparseTies) {
        for (const TieRun& run : runs) {
            for (uint32_t k = run.first; k < run.end; k++) {
                if (k + kLookAhead < run.end) fetch(items[order[k + kLookAhead]], 32);
                keys[order[k]] = name_key(items[order[k]], offset);
            }
        }
        return;
    }
    for (const TieRun& run : runs) {
        for (uint32_t k = run.first; k < run.end; k++) keys[order[k]] = kToRead;
    }
    for (std::size_t f = 0; f < keys.size(); f++) {
        if (f + kLookAhead < keys.size()) __builtin_prefetch(items[f + kLookAhead]);
        if (keys[f] == kToRead) keys[f] = name_key(items[f], offset);
    }
}

// The list order of records whose first keys are `keys` (in file order), the
// names read from `items` where the keys tie.
std::vector<uint32_t> sort_by_name(std::vector<uint64_t>& keys, const RecordNames& items) {
    const std::size_t n = keys.size();
    std::vector<uint32_t> order(n);
    Sorting s;
    sort_all(order, keys, s);
    std::vector<TieRun> runs;
    runs.swap(s.ties);
    for (std::size_t level = 1; !runs.empty(); level++) {
        next_keys(keys, order, runs, items, level * kKeyBytes);
        s.ties.clear();
        for (const TieRun& run : runs) sort_run(order.data(), run, keys.data(), s);
        runs.swap(s.ties);
    }
    return order;
}

// A whole name as four keys, one after another: equal names have equal
// words, and words compare as the names do.
using NameWords = std::array<uint64_t, kTextSize / kKeyBytes + 1>;

NameWords name_words(const unsigned char* item, uint64_t key) {
    NameWords words{};
    words[0] = key;
    for (std::size_t w = 1; w < words.size() && name_goes_on(words[w - 1]); w++) {
        words[w] = name_key(item, w * kKeyBytes);
    }
    return words;
}

}  // namespace

// Numbers equal names with the same small group number while there are at
// most kMaxGroups distinct names.
struct LoadOrder::Groups {
    Groups() { slots.fill(kEmptySlot); }

    // The group of the record's name, whose first eight bytes are `key`, or
    // false when that would make too many groups.
    bool add(const unsigned char* item, uint64_t key, uint16_t& group) {
        const NameWords name = name_words(item, key);
        for (uint32_t s = first_slot(name);; s = (s + 1) & (kGroupSlots - 1)) {
            uint32_t g = slots[s];
            if (g == kEmptySlot) {
                if (names.size() == kMaxGroups) return false;
                slots[s] = static_cast<uint32_t>(names.size());
                names.push_back(name);
                group = static_cast<uint16_t>(slots[s]);
                return true;
            }
            if (names[g] == name) {
                group = static_cast<uint16_t>(g);
                return true;
            }
        }
    }

    // The first slot to try for a name: all its words mixed, so that names
    // sharing their first eight bytes spread over the table.
    static uint32_t first_slot(const NameWords& name) {
        uint64_t h = 0;
        for (uint64_t word : name) h = (h ^ word) * 0x9E3779B97F4A7C15u;
        return static_cast<uint32_t>(h >> 40) & (kGroupSlots - 1);
    }

    // A counting sort of the records by their group's place among the sorted
    // group names, taking records in reverse file order.
    std::vector<uint32_t> count_out(const std::vector<uint16_t>& group_of) const {
        std::vector<uint32_t> by_name(names.size());
        std::iota(by_name.begin(), by_name.end(), 0u);
        std::sort(by_name.begin(), by_name.end(),
                  [this](uint32_t a, uint32_t b) { return names[a] < names[b]; });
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
    std::vector<NameWords> names;  // each group's name
};

LoadOrder::LoadOrder(const groceryItem* items, std::size_t expected)
    : LoadOrder(RecordNames{reinterpret_cast<const unsigned char*>(items) +
                                offsetof(groceryItem, item_Name),
                            sizeof(groceryItem)},
                expected) {
    static_assert(offsetof(groceryItem, item_Name) + kTextSize + 8 <= sizeof(groceryItem),
                  "eight bytes from any byte of the name lie within the record");
}

LoadOrder::LoadOrder(const RecordNames& names, std::size_t expected)
    : items_(names), groups_(new Groups) {
    keys_.reserve(expected);
    group_of_.reserve(expected);
}

LoadOrder::~LoadOrder() {
    delete groups_;
}

void LoadOrder::add() {
    const uint32_t k = static_cast<uint32_t>(added_++);
    const unsigned char* item = items_[k];
    const uint64_t key = name_key(item);
    if (groups_ != nullptr) {
        group_of_.emplace_back();
        if (!groups_->add(item, key, group_of_.back())) {
            delete groups_;
            groups_ = nullptr;
            std::vector<uint16_t>().swap(group_of_);
        }
    }
    if (in_order_ && k > 0) note_order(k, key);
    previous_key_ = key;
    if (!in_order_ && groups_ == nullptr) {
        if (keys_.size() + 1 < added_) keep_keys();
        keys_.push_back(key);
    }
}

void LoadOrder::note_order(uint32_t k, uint64_t key) {
    int cmp = previous_key_ < key ? -1 : previous_key_ > key ? 1 : 0;
    if (cmp == 0 && name_goes_on(key)) {
        cmp = std::strcmp(reinterpret_cast<const char*>(items_[k - 1]) + kKeyBytes,
                          reinterpret_cast<const char*>(items_[k]) + kKeyBytes);
    }
    if (cmp > 0) {
        in_order_ = false;
        std::vector<TieRun>().swap(equal_runs_);
    } else if (cmp == 0) {
        if (equal_runs_.empty() || equal_runs_.back().end != k) equal_runs_.push_back({k - 1, k});
        equal_runs_.back().end = k + 1;
    }
}

void LoadOrder::keep_keys() {
    while (keys_.size() + 1 < added_) keys_.push_back(name_key(items_[keys_.size()]));
}

std::vector<uint32_t> LoadOrder::finish() {
    std::vector<uint32_t> order;
    if (in_order_) {
        order.resize(added_);
        std::iota(order.begin(), order.end(), 0u);
        for (const TieRun& run : equal_runs_) {
            std::reverse(order.begin() + run.first, order.begin() + run.end);
        }
    } else if (groups_ != nullptr) {
        order = groups_->count_out(group_of_);
    } else {
        order = sort_by_name(keys_, items_);
    }
    std::vector<uint64_t>().swap(keys_);
    return order;
}

namespace {

// A block of records `Stride` bytes apart whose first `Size` bytes are their
// contents: what moves, while anything after it (a node's links) stays with
// the position.
template <std::size_t Stride, std::size_t Size>
struct Slots {
    unsigned char* first;
    unsigned char* operator[](std::size_t k) const { return first + k * Stride; }
    static void move(unsigned char* to, const unsigned char* from) { std::memcpy(to, from, Size); }
};

using NodeSlots = Slots<sizeof(groceryItem), offsetof(groceryItem, prior)>;
using EncodedSlots = Slots<kRecordSize, kRecordSize>;

// Follows each cycle of the permutation not yet placed, one copy per record.
template <typename Block>
void place_by_cycles(Block items, std::vector<uint32_t>& order) {
    std::size_t n = order.size();
    unsigned char held[sizeof(groceryItem) > kRecordSize ? sizeof(groceryItem) : kRecordSize];
    for (std::size_t k = 0; k < n; k++) {
        if ((order[k] & kPlaced) || order[k] == k) continue;
        Block::move(held, items[k]);
        std::size_t ahead = k;
        for (int d = 0; d < kLookAhead && order[ahead] != k; d++) ahead = order[ahead];
        std::size_t j = k;
        while (order[j] != k) {
            std::size_t from = order[j];
            if (order[ahead] != k) {
                ahead = order[ahead];
                fetch(items[ahead], sizeof(groceryItem));
            }
            Block::move(items[j], items[from]);
            order[j] = static_cast<uint32_t>(j) | kPlaced;
            j = from;
        }
        Block::move(items[j], held);
        order[j] = static_cast<uint32_t>(j) | kPlaced;
    }
}

// Following one cycle is a chain of dependent loads, each a cache miss in a
// large block, so the cycles are cut at every kMarkEvery-th position into
// pieces that are followed side by side, kLanes at a time. The record at each
// cut is copied aside first; the piece that ends there takes it from the
// copy, so the pieces can go in any order. Cycles without a cut are short and
// followed one by one afterwards.
template <typename Block>
void place_block(Block items, std::vector<uint32_t>& order) {
    constexpr std::size_t kMarkEvery = 256;
    constexpr std::size_t kLanes = 48;
    constexpr std::size_t kSaved = sizeof(groceryItem);  // room for one record of either kind
    const std::size_t n = order.size();
    std::vector<unsigned char> saved((n + kMarkEvery - 1) / kMarkEvery * kSaved);
    for (std::size_t m = 0; m < n; m += kMarkEvery)
        Block::move(&saved[m / kMarkEvery * kSaved], items[m]);

    struct Lane {
        std::size_t to, from;  // the position being filled and where its record is
        bool active;
    };
    Lane lanes[kLanes] = {};
    std::size_t next_mark = 0;
    // Starts a lane on the piece that begins at the next cut still to follow.
    auto start = [&](Lane& lane) {
        lane.active = false;
        for (; next_mark < n && !lane.active; next_mark += kMarkEvery) {
            if (order[next_mark] == next_mark) continue;
            lane = {next_mark, order[next_mark], true};
            fetch(items[lane.from], sizeof(groceryItem));
            __builtin_prefetch(&order[lane.from]);
        }
    };
    for (Lane& lane : lanes) start(lane);
    for (bool busy = true; busy;) {
        busy = false;
        for (Lane& lane : lanes) {
            if (!lane.active) continue;
            busy = true;
            const std::size_t to = lane.to, from = lane.from;
            order[to] = static_cast<uint32_t>(to) | kPlaced;
            if (from % kMarkEvery == 0) {
                Block::move(items[to], &saved[from / kMarkEvery * kSaved]);
                start(lane);
                continue;
            }
            Block::move(items[to], items[from]);
            lane = {from, order[from], true};
            fetch(items[lane.from], sizeof(groceryItem));
            __builtin_prefetch(&order[lane.from]);
        }
    }
    std::vector<unsigned char>().swap(saved);
    place_by_cycles(items, order);
}

}  // namespace

void place_in_order(groceryItem* items, std::vector<uint32_t>& order) {
    place_block(NodeSlots{reinterpret_cast<unsigned char*>(items)}, order);
}

void place_records_in_order(unsigned char* records, std::vector<uint32_t>& order) {
    place_block(EncodedSlots{records}, order);
}
