// The per-record cost every benchmark reports beside its time.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>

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
