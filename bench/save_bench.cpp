// Saving: the real write_data_file of a loaded list beside the floor of
// writing the same bytes with one buffered write and one sync.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <utility>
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
        if (!write_data_file(posix_file_system(), path.c_str(), start))
            state.SkipWithError("write_data_file failed");
    }
    unlink(path.c_str());
    release_list(start, last);
    report_per_record(state, n);
}

// The bytes a save of the random-order file of n records writes.
std::vector<unsigned char> encoded_file(std::size_t n) {
    groceryItem* start = nullptr;
    groceryItem* last = nullptr;
    load_file(data_file(Shape::kRandomOrder, n), start, last);
    std::vector<unsigned char> bytes(n * kRecordSize);
    std::size_t at = 0;
    for (const groceryItem* i = start; i != nullptr; i = i->next, at += kRecordSize) {
        encode_record(*i, bytes.data() + at);
    }
    release_list(start, last);
    return bytes;
}

// Writes all of `bytes` to a file opened with `flags` and syncs it.
bool write_and_sync(const std::string& path, int flags, const std::vector<unsigned char>& bytes) {
    int fd = ::open(path.c_str(), flags | O_WRONLY | O_CLOEXEC, 0644);
    bool ok =
        fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = ok && fsync(fd) == 0;
    return fd >= 0 && ::close(fd) == 0 && ok;
}

void save_floor(benchmark::State& state, std::size_t n) {
    std::vector<unsigned char> bytes = encoded_file(n);
    std::string path = bench_path("written");
    for (auto _ : state) {
        if (!write_and_sync(path, O_CREAT | O_TRUNC, bytes)) state.SkipWithError("writing failed");
    }
    unlink(path.c_str());
    report_per_record(state, n);
}

// The floor with the steps a safe save adds: a new file, a rename over the old
// one and a sync of the directory. Shows what those steps cost on their own.
void save_floor_renamed(benchmark::State& state, std::size_t n) {
    std::vector<unsigned char> bytes = encoded_file(n);
    std::string path = bench_path("written");
    std::string temporary = path + ".tmp";
    std::string dir = path.substr(0, path.rfind('/'));
    for (auto _ : state) {
        bool ok = write_and_sync(temporary, O_CREAT | O_EXCL, bytes) &&
                  ::rename(temporary.c_str(), path.c_str()) == 0;
        int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = ok && dir_fd >= 0 && fsync(dir_fd) == 0;
        if (dir_fd >= 0) ::close(dir_fd);
        if (!ok) state.SkipWithError("writing failed");
    }
    unlink(path.c_str());
    report_per_record(state, n);
}

int register_all() {
    using Benchmark = void (*)(benchmark::State&, std::size_t);
    const std::pair<const char*, Benchmark> benchmarks[] = {
        {"save", save}, {"save_floor", save_floor}, {"save_floor_renamed", save_floor_renamed}};
    for (std::size_t n : {1000, 10000, 100000, 1000000}) {
        for (const auto& [name, run] : benchmarks) {
            std::string full = std::string(name) + "/" + std::to_string(n);
            benchmark::RegisterBenchmark(full.c_str(), run, n)
                ->UseRealTime()
                ->Repetitions(kRepetitions)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    return 0;
}

const int registered = register_all();

}  // namespace
