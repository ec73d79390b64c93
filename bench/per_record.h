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
