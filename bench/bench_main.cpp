// The benchmark program: Google Benchmark's main, with the data files removed
// at the end. Started with --read-and-decode FILE it is instead the floor
// program of the start-up benchmark, with --pass-and-sum FILE that of the
// one-pass commands.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>

#include "bench_data.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kReadAndDecode) == 0) {
        groceryItem* block = nullptr;
        int fd = open_or_die(argv[2]);
        std::size_t n = read_and_decode(fd, block);
        benchmark::DoNotOptimize(block);
        ::close(fd);
        return n > 0 ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], kPassAndSum) == 0) {
        int fd = open_or_die(argv[2]);
        benchmark::DoNotOptimize(pass_and_sum(fd));
        ::close(fd);
        return 0;
    }
    start_launcher();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    remove_bench_dir();
    return 0;
}
