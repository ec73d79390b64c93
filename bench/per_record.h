// The per-record cost every benchmark reports beside its time.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "bench_data.h"

// Reports "per_record": the time of one iteration divided by `n`.
inline void report_per_record(benchmark::State& state, std::size_t n) {
    state.counters["per_record"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

// Reports "peak_MB": the largest peak resident size, in MB, of the processes
// an iteration ran.
inline void report_peak(benchmark::State& state, long peak_bytes) {
    state.counters["peak_MB"] = static_cast<double>(peak_bytes) / 1e6;
}

// Runs the process `args` in `dir` with `input` as its standard input once an
// iteration, reporting per_record for `n` records and the largest peak.
inline void time_process(benchmark::State& state, std::size_t n, const std::string& dir,
                         const std::string& input, const std::vector<std::string>& args) {
    long peak = 0, most = 0;
    for (auto _ : state) {
        if (!run_process(dir, input, args, &peak)) state.SkipWithError("the process failed");
        most = std::max(most, peak);
    }
    report_per_record(state, n);
    report_peak(state, most);
}
