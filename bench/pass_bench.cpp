// The commands that read the data file in one pass, spending, history and
// check, as whole processes on the household of 10^5, 10^6 and 10^7
// purchases, beside the floor process that reads the same file in 64 KiB
// pieces, decodes each record and sums its price by month and store. Each
// reports its peak resident size; at 10^6, each command is also run in turn
// with the floor, for their ratio (`*_paired`).
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "bench_data.h"
#include "household.h"
#include "per_record.h"

namespace {

// `args` (the program first) run in the household of `n`, `n` the record count.
void run_in_household(benchmark::State& state, std::size_t n, std::vector<std::string> args) {
    std::string why;
    if (!room_for(n, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    const Household& h = household(n);
    time_process(state, n, h.dir, h.input, args);
}

void pass_floor(benchmark::State& state, std::size_t n) {
    run_in_household(state, n, {"/proc/self/exe", kPassAndSum, "grocdat3"});
}

void data_command(benchmark::State& state, std::size_t n, std::vector<std::string> args) {
    args.insert(args.begin(), PANTROVO_DATA_PROGRAM);
    run_in_household(state, n, std::move(args));
}

// The command and the floor in turn, for their ratio.
void paired(benchmark::State& state, std::size_t n, std::vector<std::string> args) {
    const Household& h = household(n);
    args.insert(args.begin(), PANTROVO_DATA_PROGRAM);
    const std::vector<std::string> floor = {"/proc/self/exe", kPassAndSum, "grocdat3"};
    time_pair(
        state, [&] { return run_process(h.dir, h.input, args); },
        [&] { return run_process(h.dir, h.input, floor); });
}

const int registered = [] {
    const std::vector<std::pair<const char*, std::vector<std::string>>> commands = {
        {"spending", {"spending"}},
        {"spending_by_store", {"spending", "--by", "store", "--city", "Eastside"}},
        {"history", {"history", household_name(7)}},
        {"check", {"check"}},
    };
    for (std::size_t n : {100000, 1000000, 10000000}) {
        const std::string size = "/" + std::to_string(n);
        benchmark::RegisterBenchmark(("pass_floor" + size).c_str(), pass_floor, n)
            ->UseRealTime()
            ->MinWarmUpTime(1.0)
            ->Unit(benchmark::kMillisecond);
        for (const auto& [name, args] : commands) {
            benchmark::RegisterBenchmark((name + size).c_str(), data_command, n, args)
                ->UseRealTime()
                ->MinWarmUpTime(1.0)
                ->Unit(benchmark::kMillisecond);
            if (n != 1000000) continue;
            benchmark::RegisterBenchmark((name + std::string("_paired") + size).c_str(), paired, n,
                                         args)
                ->UseRealTime()
                ->MinWarmUpTime(1.0)
                ->MinTime(2.0)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return 0;
}();

}  // namespace
