// Import as a whole process: pantrovo-data import --replace of a CSV of N
// random rows, beside the floor of reading the same CSV in pieces of 64 KiB
// and writing as many bytes as the data file takes to two files safely
// (temporary file, write, sync, rename, directory sync), each with its peak
// resident size. Beside them the program's save of both files, and its
// floor: the same bytes, encoded beforehand, written to both safely.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_data.h"
#include "per_record.h"
#include "store/datafile.h"
#include "store/file_system.h"
#include "store/list.h"
#include "store/record.h"

namespace {

// A CSV of `n` random purchases: a third as many names as rows, so names
// repeat, each of 3 to 20 letters, with prices, dates and the other fields
// varied.
std::string write_csv(std::size_t n) {
    static std::map<std::size_t, std::string> written;
    auto found = written.find(n);
    if (found != written.end()) return found->second;
    std::string path = bench_path("import-" + std::to_string(n) + ".csv");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    std::mt19937_64 rng(n);
    std::fputs(
        "name,unit_cost,store,date_purchased,city,days_until_expiration,comments,"
        "quality_rating,brand,price_paid\r\n",
        f);
    const std::size_t names = n / 3 + 1;
    for (std::size_t k = 0; k < n; k++) {
        std::mt19937_64 name_rng(rng() % names);
        char name[24];
        std::size_t length = 3 + name_rng() % 18;
        for (std::size_t c = 0; c < length; c++) name[c] = static_cast<char>('a' + name_rng() % 26);
        name[length] = '\0';
        std::fprintf(f, "%s,%u.%02u,Store%u,2025%02u%02u,Area%u,%u,per-oz,%u,Brand%u,%u.%02u\r\n",
                     name, static_cast<unsigned>(rng() % 20), static_cast<unsigned>(rng() % 100),
                     static_cast<unsigned>(rng() % 50), static_cast<unsigned>(1 + rng() % 12),
                     static_cast<unsigned>(1 + rng() % 28), static_cast<unsigned>(rng() % 5),
                     static_cast<unsigned>(rng() % 400), static_cast<unsigned>(1 + rng() % 5),
                     static_cast<unsigned>(rng() % 10), static_cast<unsigned>(rng() % 90),
                     static_cast<unsigned>(rng() % 100));
    }
    close_synced(f);
    return written[n] = path;
}

bool skip_without_room(benchmark::State& state, std::size_t n) {
    std::string why;
    // The CSV and the two files take well over twice the data file's room.
    if (room_for(3 * n, why)) return false;
    state.SkipWithError(why.c_str());
    return true;
}

void import_replace(benchmark::State& state, std::size_t n) {
    if (skip_without_room(state, n)) return;
    const std::string csv = write_csv(n);
    const std::string dir = bench_path("import");
    mkdir(dir.c_str(), 0700);
    long peak = 0;
    for (auto _ : state) {
        long bytes = 0;
        if (!run_process(dir, "/dev/null", {PANTROVO_DATA_PROGRAM, "import", "--replace", csv},
                         &bytes)) {
            state.SkipWithError("import --replace failed");
        }
        peak = std::max(peak, bytes);
    }
    unlink((dir + "/grocdat3").c_str());
    unlink((dir + "/grocdat3.bak").c_str());
    unlink((dir + "/.pantrovo.lock").c_str());
    rmdir(dir.c_str());
    report_per_record(state, n);
    report_peak(state, peak);
}

// Writes `size` bytes of `bytes` to `name` in `dir` as a safe save does.
bool write_safely(const std::string& dir, const std::string& name, const char* bytes,
                  std::size_t size) {
    const std::string path = dir + "/" + name, temporary = dir + "/." + name + ".tmp";
    int fd = ::open(temporary.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = true;
    constexpr std::size_t kPiece = 5858 * kRecordSize;  // as a save writes
    for (std::size_t at = 0; ok && at < size; at += kPiece) {
        std::size_t piece = std::min(kPiece, size - at);
        ok = ::write(fd, bytes + at, piece) == static_cast<ssize_t>(piece);
    }
    ok = fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ok && dir_fd >= 0 && fsync(dir_fd) == 0;
    if (dir_fd >= 0) ::close(dir_fd);
    return ok;
}

// The floor in a process of its own: the CSV read, the block of n records
// filled once, both files written.
bool floor_process(const std::string& csv, const std::string& dir, std::size_t n, long& peak) {
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        int fd = ::open(csv.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) _exit(1);
        std::vector<char> piece(65536);
        unsigned char seen = 0;
        for (ssize_t got; (got = ::read(fd, piece.data(), piece.size())) > 0;) {
            seen ^= static_cast<unsigned char>(piece[static_cast<std::size_t>(got) - 1]);
        }
        ::close(fd);
        const std::size_t size = n * kRecordSize;
        char* block = static_cast<char*>(std::malloc(size));
        if (block == nullptr) _exit(1);
        for (std::size_t at = 0; at < size; at++) block[at] = static_cast<char>(seen + at);
        bool ok = write_safely(dir, "grocdat3", block, size) &&
                  write_safely(dir, "grocdat3.bak", block, size);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    peak = usage.ru_maxrss * 1024L;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void import_floor(benchmark::State& state, std::size_t n) {
    if (skip_without_room(state, n)) return;
    const std::string csv = write_csv(n);
    const std::string dir = bench_path("import-floor");
    mkdir(dir.c_str(), 0700);
    long peak = 0;
    for (auto _ : state) {
        long bytes = 0;
        if (!floor_process(csv, dir, n, bytes)) state.SkipWithError("the floor failed");
        peak = std::max(peak, bytes);
    }
    unlink((dir + "/grocdat3").c_str());
    unlink((dir + "/grocdat3.bak").c_str());
    rmdir(dir.c_str());
    report_per_record(state, n);
    report_peak(state, peak);
}

// The program's save of a loaded list of n records, the data file and then
// its backup, beside the floor of writing its bytes, encoded once beforehand,
// to both files safely.
void save_both(benchmark::State& state, std::size_t n) {
    groceryItem *start = nullptr, *last = nullptr;
    load_file(data_file(Shape::kRandomOrder, n), start, last);
    const std::string dir = bench_path("save-both");
    mkdir(dir.c_str(), 0700);
    const std::string path = dir + "/grocdat3";
    for (auto _ : state) {
        SaveFailure failure;
        if (save_records(posix_file_system(), path, start, failure) != SaveResult::kSaved) {
            state.SkipWithError("save_records failed");
        }
    }
    release_list(start, last);
    unlink(path.c_str());
    unlink((path + ".bak").c_str());
    rmdir(dir.c_str());
    report_per_record(state, n);
}

// The records of the list from `start`, encoded one after another, as a save
// writes them.
std::vector<char> encoded(const groceryItem* start) {
    std::vector<char> bytes;
    for (const groceryItem* item = start; item != nullptr; item = item->next) {
        bytes.resize(bytes.size() + kRecordSize);
        encode_record(*item, reinterpret_cast<unsigned char*>(&bytes[bytes.size() - kRecordSize]));
    }
    return bytes;
}

void save_both_floor(benchmark::State& state, std::size_t n) {
    groceryItem *start = nullptr, *last = nullptr;
    load_file(data_file(Shape::kRandomOrder, n), start, last);
    const std::vector<char> records = encoded(start);
    release_list(start, last);
    const std::string dir = bench_path("save-both-floor");
    mkdir(dir.c_str(), 0700);
    const char* bytes = records.data();
    for (auto _ : state) {
        if (!write_safely(dir, "grocdat3", bytes, n * kRecordSize) ||
            !write_safely(dir, "grocdat3.bak", bytes, n * kRecordSize)) {
            state.SkipWithError("writing failed");
        }
    }
    unlink((dir + "/grocdat3").c_str());
    unlink((dir + "/grocdat3.bak").c_str());
    rmdir(dir.c_str());
    report_per_record(state, n);
}

// The import and its floor in turn, for their ratio.
void import_paired(benchmark::State& state, std::size_t n) {
    if (skip_without_room(state, n)) return;
    const std::string csv = write_csv(n);
    const std::string dir = bench_path("import-paired"), floor_dir = bench_path("floor-paired");
    mkdir(dir.c_str(), 0700);
    mkdir(floor_dir.c_str(), 0700);
    const std::vector<std::string> command = {PANTROVO_DATA_PROGRAM, "import", "--replace", csv};
    long peak = 0;
    time_pair(
        state, [&] { return run_process(dir, "/dev/null", command); },
        [&] { return floor_process(csv, floor_dir, n, peak); });
    for (const std::string& d : {dir, floor_dir}) {
        for (const char* name : {"/grocdat3", "/grocdat3.bak", "/.pantrovo.lock"}) {
            unlink((d + name).c_str());
        }
        rmdir(d.c_str());
    }
}

// The program's save and its floor in turn, for their ratio.
void save_paired(benchmark::State& state, std::size_t n) {
    groceryItem *start = nullptr, *last = nullptr;
    load_file(data_file(Shape::kRandomOrder, n), start, last);
    const std::vector<char> records = encoded(start);
    const std::string dir = bench_path("save-paired"), path = dir + "/grocdat3";
    mkdir(dir.c_str(), 0700);
    const char* bytes = records.data();
    time_pair(
        state,
        [&] {
            SaveFailure failure;
            return save_records(posix_file_system(), path, start, failure) == SaveResult::kSaved;
        },
        [&] {
            return write_safely(dir, "floor", bytes, n * kRecordSize) &&
                   write_safely(dir, "floor.bak", bytes, n * kRecordSize);
        });
    release_list(start, last);
    for (const char* name : {"/grocdat3", "/grocdat3.bak", "/floor", "/floor.bak"}) {
        unlink((dir + name).c_str());
    }
    rmdir(dir.c_str());
}

int register_all() {
    benchmark::RegisterBenchmark("import_replace_paired/1000000", import_paired, 1000000)
        ->UseRealTime()
        ->MinTime(2.0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("save_both_paired/1000000", save_paired, 1000000)
        ->UseRealTime()
        ->MinTime(2.0)
        ->Unit(benchmark::kMillisecond);
    for (std::size_t n : {100000, 1000000, 10000000}) {
        for (auto [name, run] : {std::make_pair("import_replace", import_replace),
                                 std::make_pair("import_floor", import_floor)}) {
            std::string full = std::string(name) + "/" + std::to_string(n);
            benchmark::RegisterBenchmark(full.c_str(), run, n)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (auto [name, run] : {std::make_pair("save_both", save_both),
                             std::make_pair("save_both_floor", save_both_floor)}) {
        benchmark::RegisterBenchmark((std::string(name) + "/1000000").c_str(), run, 1000000)
            ->UseRealTime()
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}

const int registered = register_all();

}  // namespace
