// Loading: the real read_data_file beside the floor of reading and decoding
// alone and, for small files, beside loading by one-by-one ordered insertion.
// 10^7 records in random order are loaded too when the machine has room.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "bench_data.h"
#include "per_record.h"
#include "store/datafile.h"
#include "store/list.h"

namespace {

constexpr std::size_t kLargestInsertion = 20000;
constexpr std::size_t kHuge = 10000000;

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

// False, with the benchmark skipped and the reason given, when a file of n
// records does not fit on this machine now.
bool has_room(benchmark::State& state, std::size_t n) {
    std::string why;
    if (room_for(n, why)) return true;
    state.SkipWithError(why.c_str());
    return false;
}

void load(benchmark::State& state, Shape shape, std::size_t n) {
    if (!has_room(state, n)) return;
    time_list_loads(state, shape, n, [&state](int fd, groceryItem*& start, groceryItem*& last) {
        if (!read_data_file(posix_file_system(), fd, start, last))
            state.SkipWithError("out of memory");
    });
}

void floor(benchmark::State& state, Shape shape, std::size_t n) {
    if (!has_room(state, n)) return;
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

// The physical limit under both: filling a freshly allocated block of n nodes,
// each page of it faulted in and zeroed by the system on first touch.
void fill(benchmark::State& state, std::size_t n) {
    if (!has_room(state, n)) return;
    for (auto _ : state) {
        groceryItem* block = allocate_items(n);
        if (block == nullptr) {
            state.SkipWithError("out of memory");
            break;
        }
        std::memset(static_cast<void*>(block), 0xA5, n * sizeof *block);
        benchmark::DoNotOptimize(block);
        benchmark::ClobberMemory();
        state.PauseTiming();
        release_block(block, n);
        state.ResumeTiming();
    }
    report_per_record(state, n);
}

void insertion(benchmark::State& state, Shape shape, std::size_t n) {
    time_list_loads(state, shape, n, load_by_insertion);
}

const Shape kShapes[] = {Shape::kNameOrder, Shape::kRandomOrder, Shape::kFewNames,
                         Shape::kLongPrefixes};

const std::size_t kSizes[] = {1000, 10000, 20000, 100000, 1000000, kHuge};

int register_all() {
    for (std::size_t n : {std::size_t{1000000}, kHuge}) {
        benchmark::RegisterBenchmark(("fill_fresh_memory/" + std::to_string(n)).c_str(), fill, n)
            ->UseRealTime()
            ->MinWarmUpTime(1.0)
            ->Unit(benchmark::kMicrosecond);
    }
    for (Shape shape : kShapes) {
        for (std::size_t n : kSizes) {
            if (n == kHuge && shape != Shape::kRandomOrder) continue;
            std::string suffix = std::string("/") + shape_name(shape) + "/" + std::to_string(n);
            // The first runs of a large load take memory the system has not
            // handed out lately, which can come slowly on a virtual machine;
            // the warm-up keeps that out of the figures.
            const double warm_up = n >= 1000000 ? 1.0 : 0.0;
            for (auto* b :
                 {benchmark::RegisterBenchmark(("load" + suffix).c_str(), load, shape, n),
                  benchmark::RegisterBenchmark(("load_floor" + suffix).c_str(), floor, shape, n)}) {
                b->UseRealTime()->MinWarmUpTime(warm_up)->Unit(benchmark::kMicrosecond);
                // A single run of 10^7 records now and then takes two or three
                // times as long, the system slow to hand out memory; several
                // runs are averaged.
                if (n == kHuge) b->MinTime(10.0);
            }
            if (n > kLargestInsertion) continue;
            benchmark::RegisterBenchmark(("load_insertion" + suffix).c_str(), insertion, shape, n)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    return 0;
}

const int registered = register_all();

}  // namespace
