// Start-up as a whole process: the built program loading 10^5, 10^6 and
// 10^7 records in random order and sweeping them (nothing removed) before
// leaving at the menu, beside the floor program, a process that only reads
// the same file and decodes every record into its node.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_data.h"
#include "per_record.h"

namespace {

// The load's key wait, today's date twice (every record of the benchmark files
// keeps), the sweep's key wait, then choice 12: leave without saving.
const char kSession[] = "\n20251231 20251231\n12\n";

// A folder holding a link named "grocdat3" to the data file of n random
// records, and the session's input beside it.
struct StartUpDir {
    explicit StartUpDir(std::size_t n)
        : dir(bench_path("startup_" + std::to_string(n))), input(dir + ".in") {
        const std::string& data = data_file(Shape::kRandomOrder, n);
        mkdir(dir.c_str(), 0700);
        symlink(data.c_str(), (dir + "/grocdat3").c_str());
        if (FILE* f = std::fopen(input.c_str(), "w")) {
            std::fputs(kSession, f);
            std::fclose(f);
        }
    }
    ~StartUpDir() {
        unlink((dir + "/grocdat3").c_str());
        rmdir(dir.c_str());
        unlink(input.c_str());
    }
    std::string dir, input;
};

// Runs `argv` in the folder of the data file of `n` records, as often as the
// benchmark asks, reporting the time per record and the peak resident size.
void run_on_file(benchmark::State& state, std::size_t n, bool floor) {
    std::string why;
    if (!room_for(n, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    StartUpDir d(n);
    const std::vector<std::string> argv =
        floor ? std::vector<std::string>{"/proc/self/exe", kReadAndDecode, d.dir + "/grocdat3"}
              : std::vector<std::string>{PANTROVO_PROGRAM};
    time_process(state, n, d.dir, d.input, argv);
}

void startup(benchmark::State& state, std::size_t n) {
    run_on_file(state, n, false);
}

void startup_floor(benchmark::State& state, std::size_t n) {
    run_on_file(state, n, true);
}

// The start-up and its floor in turn, for their ratio.
void startup_paired(benchmark::State& state, std::size_t n) {
    StartUpDir d(n);
    const std::vector<std::string> program = {PANTROVO_PROGRAM};
    const std::vector<std::string> floor = {"/proc/self/exe", kReadAndDecode, d.dir + "/grocdat3"};
    time_pair(
        state, [&] { return run_process(d.dir, d.input, program); },
        [&] { return run_process(d.dir, d.input, floor); });
}

int register_all() {
    benchmark::RegisterBenchmark("startup_paired/random/1000000", startup_paired, 1000000)
        ->UseRealTime()
        ->MinWarmUpTime(1.0)
        ->MinTime(2.0)
        ->Unit(benchmark::kMillisecond);
    for (std::size_t n : {100000, 1000000, 10000000}) {
        std::string suffix = "/random/" + std::to_string(n);
        benchmark::RegisterBenchmark(("startup" + suffix).c_str(), startup, n)
            ->UseRealTime()
            ->MinWarmUpTime(1.0)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("startup_floor" + suffix).c_str(), startup_floor, n)
            ->UseRealTime()
            ->MinWarmUpTime(1.0)
            ->Unit(benchmark::kMicrosecond);
    }
    return 0;
}

const int registered = register_all();

}  // namespace
