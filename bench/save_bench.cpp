// Saving: the real write_data_file of a loaded list beside the floor of
// writing the same bytes with one buffered write and one sync.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench_data.h"
#include "per_record.h"
#include "store/datafile.h"
#include "store/list.h"
#include "store/record.h"

namespace {

// A sync's time varies from one to the next; medians of a few runs compare.
constexpr int kRepetitions = 5;

void save(benchmark::State& state, std::size_t n) {
    groceryItem* start = nullptr;
    groceryItem* last = nullptr;
    load_file(data_file(Shape::kRandomOrder, n), start, last);
    std::string path = bench_path("saved");
    for (auto _ : state) {
        if (!write_data_file(path.c_str(), start)) state.SkipWithError("write_data_file failed");
    }
    unlink(path.c_str());
    release_list(start, last);
    report_per_record(state, n);
}

void save_floor(benchmark::State& state, std::size_t n) {
    groceryItem* start = nullptr;
    groceryItem* last = nullptr;
    load_file(data_file(Shape::kRandomOrder, n), start, last);
    std::vector<unsigned char> bytes(n * kRecordSize);
    std::size_t at = 0;
    for (const groceryItem* i = start; i != nullptr; i = i->next, at += kRecordSize) {
        encode_record(*i, bytes.data() + at);
    }
    release_list(start, last);
    std::string path = bench_path("written");
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool ok = fd >= 0 &&
                  ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ok = ok && fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
        if (!ok) state.SkipWithError("writing failed");
    }
    unlink(path.c_str());
    report_per_record(state, n);
}

int register_all() {
    for (std::size_t n : {1000, 10000, 100000, 1000000}) {
        std::string suffix = "/" + std::to_string(n);
        benchmark::RegisterBenchmark(("save" + suffix).c_str(), save, n)
            ->UseRealTime()
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("save_floor" + suffix).c_str(), save_floor, n)
            ->UseRealTime()
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMicrosecond);
    }
    return 0;
}

const int registered = register_all();

}  // namespace
