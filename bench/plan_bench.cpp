// The trip planner as a whole process: pantrovo-data plan over the household
// of 10^6 purchases, 24 wanted names and K = 3, beside the program's start-up
// on the same file.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_data.h"
#include "household.h"
#include "per_record.h"

namespace {

// Times two child processes, one run per iteration, in the same household folder and with the same
// input, so that their per-record figures can be set side by side.
constexpr std::size_t kRecords = 1000000, kWanted = 24;

void plan(benchmark::State& state) {
    // Fetched before the loop, so preparing the household is not part of the measured time.
    const Household& h = household(kRecords);
    std::vector<std::string> args = {PANTROVO_DATA_PROGRAM,
                                     "plan",
                                     "--city",
                                     "Eastside",
                                     "--stores",
                                     "3",
                                     "--today",
                                     "20251231"};
    // Names 7, 27, 47 and so on up to 467 (23 * 20 + 7) follow the options as the wanted items.
    for (std::size_t k = 0; k < kWanted; k++) args.push_back(household_name(k * 20 + 7));
    for (auto _ : state) {
        if (!run_process(h.dir, h.input, args)) state.SkipWithError("pantrovo-data plan failed");
    }
    report_per_record(state, kRecords);
}

void plan_startup(benchmark::State& state) {
    const Household& h = household(kRecords);
    for (auto _ : state) {
        if (!run_process(h.dir, h.input, {PANTROVO_PROGRAM})) {
            state.SkipWithError("the program failed");
        }
    }
    report_per_record(state, kRecords);
}

// Initialising this constant registers both benchmarks before main runs.
const int registered = [] {
    // Wall time is used because the work happens in a child, whose CPU time this process's own
    // clock would miss.
    benchmark::RegisterBenchmark("plan/1000000", plan)
        ->UseRealTime()
        ->MinWarmUpTime(1.0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("plan_startup/1000000", plan_startup)
        ->UseRealTime()
        ->MinWarmUpTime(1.0)
        ->Unit(benchmark::kMillisecond);
    return 0;
}();

}  // namespace
