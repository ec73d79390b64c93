// The benchmark program: Google Benchmark's main, with the data files removed
// at the end.
#include <benchmark/benchmark.h>

#include "bench_data.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    remove_bench_dir();
    return 0;
}
