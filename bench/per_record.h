// The per-record cost every benchmark reports beside its time.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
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

// One run of what a paired benchmark measures; true when it went well.
using Step = std::function<bool()>;

// Runs `command` and `floor` once an iteration each, in turn first, each
// timed on its own, and reports their mean times and "ratio", the command's
// whole time over the floor's: a machine slowed for a while slows both alike.
inline void time_pair(benchmark::State& state, const Step& command, const Step& floor) {
    using Clock = std::chrono::steady_clock;
    double command_s = 0, floor_s = 0;
    bool command_first = true;
    for (auto _ : state) {
        for (int k = 0; k < 2; k++) {
            const bool is_command = (k == 0) == command_first;
            const Clock::time_point start = Clock::now();
            if (!(is_command ? command() : floor())) state.SkipWithError("a run failed");
            const double s = std::chrono::duration<double>(Clock::now() - start).count();
            (is_command ? command_s : floor_s) += s;
        }
        command_first = !command_first;
    }
    state.counters["command_ms"] =
        benchmark::Counter(command_s * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["floor_ms"] =
        benchmark::Counter(floor_s * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = floor_s > 0 ? command_s / floor_s : 0;
}
