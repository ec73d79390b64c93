// Walks over a freshly loaded list of random order: a plain walk comparing
// names, and the commands that walk the whole list, each driven through a
// console with a scripted answer. Each runs beside the same walk over a copy
// of the nodes laid out one after another in list order.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_data.h"
#include "calendar/sweep.h"
#include "console/console.h"
#include "console/pantry.h"
#include "console/search.h"
#include "per_record.h"
#include "reports/item_count.h"
#include "reports/listing.h"
#include "reports/shopping.h"
#include "store/list.h"

namespace {

// A console that reads its scripted answers and throws away what it shows.
class QuietConsole : public StringConsole {
public:
    using StringConsole::StringConsole;
    void write(std::string_view) override {}
};

// The nodes of the list copied into a block of the pool, as a load lays out
// its own, in list order and linked there; null when memory runs out.
groceryItem* laid_out(const groceryItem* start, std::size_t n) {
    groceryItem* nodes = allocate_items(n);
    if (nodes == nullptr) return nullptr;
    std::size_t k = 0;
    for (const groceryItem* i = start; i != nullptr && k < n; i = i->next) nodes[k++] = *i;
    for (k = 0; k < n; k++) {
        nodes[k].prior = k > 0 ? &nodes[k - 1] : nullptr;
        nodes[k].next = k + 1 < n ? &nodes[k + 1] : nullptr;
    }
    return nodes;
}

// The names of `count` records spread evenly over the list.
std::vector<std::string> names_spread(const groceryItem* start, std::size_t n, std::size_t count) {
    std::vector<std::string> names;
    std::size_t k = 0;
    for (const groceryItem* i = start; i != nullptr && names.size() < count; i = i->next, k++) {
        if (k % (n / count) == n / count / 2) names.push_back(i->item_Name);
    }
    return names;
}

enum class Walk { kNames, kSearch, kSweep, kListing, kItemCount, kShopping };

std::string answers(Walk walk, const groceryItem* start, std::size_t n) {
    switch (walk) {
        case Walk::kSearch: return names_spread(start, n, 1)[0] + "\n";
        case Walk::kSweep: return "20251231 20251231\n";
        case Walk::kItemCount: return "Eastside 2.9\n";
        case Walk::kShopping: {
            std::string script = "Eastside";
            for (const std::string& name : names_spread(start, n, 24)) script += " " + name;
            return script + " 1\n";
        }
        default: return "";
    }
}

std::size_t count_named(const groceryItem* start, const char* word) {
    std::size_t found = 0;
    for (const groceryItem* i = start; i != nullptr; i = i->next) {
        if (std::strcmp(i->item_Name, word) == 0) found++;
    }
    return found;
}

void run(Walk walk, Pantry& p) {
    switch (walk) {
        case Walk::kNames: benchmark::DoNotOptimize(count_named(p.start, "milk")); break;
        case Walk::kSearch: find_name(p); break;
        case Walk::kSweep: remove_expired(p); break;
        case Walk::kListing: list(p); break;
        case Walk::kItemCount: write_list(p); break;
        case Walk::kShopping: findbest(p); break;
    }
}

void walk_bench(benchmark::State& state, Walk walk, std::size_t n, bool reference) {
    groceryItem* start = nullptr;
    groceryItem* last = nullptr;
    load_file(data_file(Shape::kRandomOrder, n), start, last);
    groceryItem* nodes = reference ? laid_out(start, n) : nullptr;
    if (reference && nodes == nullptr) state.SkipWithError("out of memory");
    std::string script = answers(walk, start, n);
    char old_dir[4096];
    if (getcwd(old_dir, sizeof old_dir) == nullptr) state.SkipWithError("getcwd failed");
    if (chdir(bench_path("").c_str()) != 0) state.SkipWithError("chdir failed");
    for (auto _ : state) {
        QuietConsole con(script);
        Pantry p(con, posix_file_system());
        p.start = reference ? nodes : start;
        p.last = reference ? &nodes[n - 1] : last;
        set_text(p.TodaysDate, "20250101");
        run(walk, p);
    }
    if (count_of(reference ? nodes : start) != n) state.SkipWithError("records were lost");
    if (chdir(old_dir) != 0) state.SkipWithError("chdir failed");
    release_list(start, last);
    if (nodes != nullptr) release_block(nodes, n);
    report_per_record(state, n);
}

int register_all() {
    const struct {
        Walk walk;
        const char* name;
    } walks[] = {{Walk::kNames, "walk_names"},          {Walk::kSearch, "walk_search"},
                 {Walk::kSweep, "walk_sweep"},          {Walk::kListing, "walk_listing"},
                 {Walk::kItemCount, "walk_item_count"}, {Walk::kShopping, "walk_shopping_24"}};
    for (const auto& w : walks) {
        for (std::size_t n : {10000, 100000, 1000000}) {
            std::string suffix = "/" + std::to_string(n);
            benchmark::RegisterBenchmark((w.name + suffix).c_str(), walk_bench, w.walk, n, false)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
            if (n != 1000000) continue;
            benchmark::RegisterBenchmark((std::string(w.name) + "_laid_out" + suffix).c_str(),
                                         walk_bench, w.walk, n, true)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    return 0;
}

const int registered = register_all();

}  // namespace
