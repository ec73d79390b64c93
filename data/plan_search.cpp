// The search for the plan's stores: every set of up to K stores is tried,
// depth first with each name's cheapest cents so far carried down, after
// leaving out the stores that another store beats on every name they price
// (a set holding such a store is never the best: dropping it, or putting the
// other in its place, does as well or better and comes first).
#include <algorithm>

#include "data/plan.h"

namespace {

// True when store `b` makes store `a` useless: it prices every name `a`
// prices, each for fewer cents, or for as many and `b` comes first.
bool beaten(const CostTable& cents, std::size_t a, std::size_t b) {
    for (const std::vector<long long>& name : cents) {
        if (name[a] < 0) continue;
        if (name[b] < 0 || name[b] > name[a] || (name[b] == name[a] && b > a)) return false;
    }
    return true;
}

// True when `a` is a better plan than `b`.
bool better(const StoreSet& a, const StoreSet& b) {
    if (a.names != b.names) return a.names > b.names;
    if (a.total != b.total) return a.total < b.total;
    if (a.stores.size() != b.stores.size()) return a.stores.size() < b.stores.size();
    return a.stores < b.stores;
}

struct Search {
    const CostTable& cents;
    std::vector<std::size_t> candidates;  // ascending
    std::size_t k;
    std::vector<std::size_t> chosen;
    StoreSet best;
    bool found = false;
};

// Tries every set that adds to `s.chosen` stores from `s.candidates[from]`
// on, `cheapest` holding each name's lowest cents in `s.chosen` (-1: none).
void extend(Search& s, std::size_t from, const std::vector<long long>& cheapest) {
    std::vector<long long> next(cheapest.size());
    for (std::size_t c = from; c < s.candidates.size(); c++) {
        std::size_t store = s.candidates[c];
        StoreSet set;
        for (std::size_t n = 0; n < next.size(); n++) {
            long long here = s.cents[n][store], before = cheapest[n];
            next[n] = before < 0 || (here >= 0 && here < before) ? here : before;
            if (next[n] >= 0) {
                set.names++;
                set.total += next[n];
            }
        }
        s.chosen.push_back(store);
        set.stores = s.chosen;
        if (!s.found || better(set, s.best)) {
            s.best = set;
            s.found = true;
        }
        if (s.chosen.size() < s.k) extend(s, c + 1, next);
        s.chosen.pop_back();
    }
}

}  // namespace

StoreSet bought_in(const CostTable& cents, const std::vector<std::size_t>& stores) {
    StoreSet set;
    set.stores = stores;
    for (const std::vector<long long>& name : cents) {
        int at = -1;
        for (std::size_t s : stores) {
            if (name[s] >= 0 && (at < 0 || name[s] < name[static_cast<std::size_t>(at)])) {
                at = static_cast<int>(s);
            }
        }
        set.at.push_back(at);
        if (at < 0) continue;
        set.names++;
        set.total += name[static_cast<std::size_t>(at)];
    }
    return set;
}

StoreSet best_set(const CostTable& cents, std::size_t store_count, int k) {
    Search s{cents, {}, static_cast<std::size_t>(k), {}, {}, false};
    for (std::size_t a = 0; a < store_count; a++) {
        bool useless = true;
        for (const std::vector<long long>& name : cents) useless = useless && name[a] < 0;
        for (std::size_t b = 0; b < store_count && !useless; b++) {
            useless = b != a && beaten(cents, a, b);
        }
        if (!useless) s.candidates.push_back(a);
    }
    extend(s, 0, std::vector<long long>(cents.size(), -1));
    return bought_in(cents, s.found ? s.best.stores : std::vector<std::size_t>());
}

StoreSet each_cheapest(const CostTable& cents, std::size_t store_count) {
    std::vector<std::size_t> all(store_count);
    for (std::size_t s = 0; s < store_count; s++) all[s] = s;
    StoreSet set = bought_in(cents, all);
    set.stores.clear();
    for (int at : set.at) {
        if (at >= 0) set.stores.push_back(static_cast<std::size_t>(at));
    }
    std::sort(set.stores.begin(), set.stores.end());
    set.stores.erase(std::unique(set.stores.begin(), set.stores.end()), set.stores.end());
    return set;
}
