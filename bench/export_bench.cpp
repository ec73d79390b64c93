// Export: pantrovo-data export's work, loading the data file and writing every
// record as CSV to a file, beside the program's start-up load of the same
// file (load/... in load_bench.cpp); and the CSV writing alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "bench_data.h"
#include "per_record.h"
#include "store/datafile.h"
#include "store/list.h"
#include "store/record_csv.h"

namespace {

// Loads the file and writes it as CSV to `csv_path`, as export does.
void export_file(benchmark::State& state, Shape shape, std::size_t n) {
    int fd = open_or_die(data_file(shape, n));
    std::string csv_path = bench_path("export.csv");
    groceryItem* start = nullptr;
    groceryItem* last = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        release_list(start, last);
        lseek(fd, 0, SEEK_SET);
        std::ofstream out(csv_path, std::ios::binary | std::ios::trunc);
        state.ResumeTiming();
        if (!read_data_file(posix_file_system(), fd, start, last))
            state.SkipWithError("out of memory");
        write_csv(start, out);
        out.flush();
        if (!out) state.SkipWithError("cannot write the CSV file");
    }
    release_list(start, last);
    ::close(fd);
    report_per_record(state, n);
}

// The CSV writing alone, of a list already loaded.
void write_only(benchmark::State& state, Shape shape, std::size_t n) {
    groceryItem* start = nullptr;
    groceryItem* last = nullptr;
    load_file(data_file(shape, n), start, last);
    std::string csv_path = bench_path("write.csv");
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream out(csv_path, std::ios::binary | std::ios::trunc);
        state.ResumeTiming();
        write_csv(start, out);
        out.flush();
    }
    release_list(start, last);
    report_per_record(state, n);
}

int register_all() {
    for (std::size_t n : {100000, 1000000}) {
        std::string suffix = "/random/" + std::to_string(n);
        benchmark::RegisterBenchmark(("export" + suffix).c_str(), export_file, Shape::kRandomOrder,
                                     n)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("export_write_csv" + suffix).c_str(), write_only,
                                     Shape::kRandomOrder, n)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}

const int registered = register_all();

}  // namespace
