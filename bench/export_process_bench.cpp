// pantrovo-data export as a whole process on data files of 10^5, 10^6 and
// 10^7 records: export_sorted on a file already in list order, which is
// written as it is read, beside export_floor, the process that only reads,
// decodes and writes the rows (export_floor.cpp); and export_random on the
// same names shuffled, which is checked, found out of order and loaded.
// Each reports the peak resident size of its process.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_data.h"
#include "per_record.h"

namespace {

// Runs `program` with `args` and then the data file of `n` records of `shape`.
void export_process(benchmark::State& state, const char* program, std::vector<std::string> args,
                    Shape shape, std::size_t n) {
    std::string why;
    if (!room_for(n, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    args.insert(args.begin(), program);
    args.push_back(data_file(shape, n));
    long peak = 0;
    for (auto _ : state) {
        if (!run_process(bench_path(""), "/dev/null", args, &peak)) {
            state.SkipWithError("the export failed");
        }
    }
    report_per_record(state, n);
    report_peak(state, peak);
}

// The export of a file in list order and its floor in turn, for their ratio.
void export_paired(benchmark::State& state, std::size_t n) {
    const std::string& file = data_file(Shape::kNameOrder, n);
    const std::vector<std::string> command = {PANTROVO_DATA_PROGRAM, "export", file};
    const std::vector<std::string> floor = {PANTROVO_EXPORT_FLOOR, file};
    time_pair(
        state, [&] { return run_process(bench_path(""), "/dev/null", command); },
        [&] { return run_process(bench_path(""), "/dev/null", floor); });
}

const int registered = [] {
    benchmark::RegisterBenchmark("export_sorted_paired/1000000", export_paired, 1000000)
        ->UseRealTime()
        ->MinWarmUpTime(1.0)
        ->MinTime(2.0)
        ->Unit(benchmark::kMillisecond);
    for (std::size_t n : {100000, 1000000, 10000000}) {
        const std::string size = "/" + std::to_string(n);
        benchmark::RegisterBenchmark(("export_sorted" + size).c_str(), export_process,
                                     PANTROVO_DATA_PROGRAM, std::vector<std::string>{"export"},
                                     Shape::kNameOrder, n)
            ->UseRealTime()
            ->MinWarmUpTime(1.0)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("export_floor" + size).c_str(), export_process,
                                     PANTROVO_EXPORT_FLOOR, std::vector<std::string>{},
                                     Shape::kNameOrder, n)
            ->UseRealTime()
            ->MinWarmUpTime(1.0)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("export_random" + size).c_str(), export_process,
                                     PANTROVO_DATA_PROGRAM, std::vector<std::string>{"export"},
                                     Shape::kRandomOrder, n)
            ->UseRealTime()
            ->MinWarmUpTime(1.0)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

}  // namespace
