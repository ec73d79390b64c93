// Loading: the real read_data_file beside the floor of reading and decoding
// alone and, for small files, beside loading by one-by-one ordered insertion.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "bench_data.h"
#include "per_record.h"
#include "store/datafile.h"
#include "store/list.h"

namespace {

constexpr std::size_t kLargestInsertion = 20000;

struct OpenFile {
    explicit OpenFile(const std::string& path) : fd(open_or_die(path)) {}
    ~OpenFile() { ::close(fd); }
    void rewind() const { lseek(fd, 0, SEEK_SET); }
    int fd;
};

// Times `load_list` reading the file into a list, the list released between runs.
template <typename LoadList>
void time_list_loads(benchmark::State& state, Shape shape, std::size_t n, LoadList load_list) {
    OpenFile file(data_file(shape, n));
    groceryItem* start = nullptr;
    groceryItem* last = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        release_list(start, last);
        file.rewind();
        state.ResumeTiming();
        load_list(file.fd, start, last);
        benchmark::DoNotOptimize(start);
    }
    release_list(start, last);
    report_per_record(state, n);
}

void load(benchmark::State& state, Shape shape, std::size_t n) {
    time_list_loads(state, shape, n, [&state](int fd, groceryItem*& start, groceryItem*& last) {
        if (!read_data_file(fd, start, last)) state.SkipWithError("out of memory");
    });
}

void floor(benchmark::State& state, Shape shape, std::size_t n) {
    OpenFile file(data_file(shape, n));
    groceryItem* block = nullptr;
    std::size_t got = 0;
    for (auto _ : state) {
        state.PauseTiming();
        release_block(block, got);
        file.rewind();
        state.ResumeTiming();
        got = read_and_decode(file.fd, block);
        benchmark::DoNotOptimize(block);
    }
    release_block(block, got);
    report_per_record(state, n);
}

void insertion(benchmark::State& state, Shape shape, std::size_t n) {
    time_list_loads(state, shape, n, load_by_insertion);
}

const struct {
    Shape shape;
    const char* name;
} kShapes[] = {
    {Shape::kNameOrder, "sorted"}, {Shape::kRandomOrder, "random"}, {Shape::kFewNames, "few"}};

const std::size_t kSizes[] = {1000, 10000, 20000, 100000, 1000000};

int register_all() {
    for (const auto& s : kShapes) {
        for (std::size_t n : kSizes) {
            std::string suffix = std::string("/") + s.name + "/" + std::to_string(n);
            benchmark::RegisterBenchmark(("load" + suffix).c_str(), load, s.shape, n)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("load_floor" + suffix).c_str(), floor, s.shape, n)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
            if (n > kLargestInsertion) continue;
            benchmark::RegisterBenchmark(("load_insertion" + suffix).c_str(), insertion, s.shape, n)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    return 0;
}

const int registered = register_all();

}  // namespace
