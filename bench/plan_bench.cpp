// The trip planner as a whole process: pantrovo-data plan over 10^6 records
// of 500 names at 50 stores in 5 city areas, with an archive of 10^4 rows,
// 24 wanted names and K = 3, beside the program's start-up on the same file.
// On the same files, spending and history, which read the data file in one
// pass, beside the floor process that only reads and decodes it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_data.h"
#include "per_record.h"
#include "store/archive.h"
#include "store/record.h"

namespace {

constexpr std::size_t kRecords = 1000000;
constexpr std::size_t kNames = 500, kStores = 50, kWanted = 24;
const char* const kCities[] = {"Eastside", "Westside", "Downtown", "Harbor", "Hillcrest"};
// The bases of one name's purchases, as a household notes them.
const char* const kNotes[][3] = {{"per-each", "per-dozen", "each"},
                                 {"per-oz", "per-lb", "per-kg"},
                                 {"per-l", "per-gal", "per-qt"},
                                 {"per-bag", "per-Bag", "per-bag"}};

std::string name_of(std::size_t k) {
    char name[16];
    std::snprintf(name, sizeof name, "item%03zu", k);
    return name;
}

groceryItem purchase(std::mt19937_64& rng) {
    groceryItem item{};
    std::size_t name = rng() % kNames;
    set_text(item.item_Name, name_of(name));
    set_text(item.item_storeName, "Store" + std::to_string(rng() % kStores));
    char date[kDateSize];
    std::snprintf(date, sizeof date, "202%d%02d%02d", static_cast<int>(4 + rng() % 2),
                  static_cast<int>(1 + rng() % 12), static_cast<int>(1 + rng() % 28));
    set_text(item.item_DatePurchased, date);
    set_text(item.item_City, kCities[rng() % 5]);
    set_text(item.item_Comments, kNotes[name % 4][rng() % 3]);
    set_text(item.item_Brand, "BrandX");
    item.item_days_until_expiration = static_cast<int16_t>(1000 + rng() % 60);
    item.item_quality_rating = 3;
    item.item_UnitCost = static_cast<float>(1 + rng() % 1000) / 100.0f;
    item.item_actualprice_paid = static_cast<float>(rng() % 5000) / 100.0f;
    return item;
}

// A folder holding grocdat3 and its archive, and the program's session input
// beside it: the load's key, today's date twice, the sweep's key, choice 12.
struct PlanDir {
    PlanDir() : dir(bench_path("plan")), input(dir + ".in") {
        mkdir(dir.c_str(), 0700);
        std::mt19937_64 rng(2025);
        FILE* data = std::fopen((dir + "/grocdat3").c_str(), "wb");
        FILE* archive = std::fopen((dir + "/grocdat3.removed.csv").c_str(), "wb");
        FILE* session = std::fopen(input.c_str(), "w");
        if (data == nullptr || archive == nullptr || session == nullptr) std::abort();
        unsigned char record[kRecordSize];
        for (std::size_t k = 0; k < kRecords; k++) {
            encode_record(purchase(rng), record);
            std::fwrite(record, 1, sizeof record, data);
        }
        std::fprintf(archive, "%s\r\n", archive_header().c_str());
        for (std::size_t k = 0; k < 10000; k++) {
            std::fprintf(archive, "%s\r\n", archive_row("20251001", purchase(rng)).c_str());
        }
        std::fputs("\n20251231 20251231\n12\n", session);
        if (std::fclose(data) != 0 || std::fclose(archive) != 0 || std::fclose(session) != 0) {
            std::abort();
        }
    }
    ~PlanDir() {
        unlink((dir + "/grocdat3").c_str());
        unlink((dir + "/grocdat3.removed.csv").c_str());
        unlink((dir + "/.pantrovo.lock").c_str());
        rmdir(dir.c_str());
        unlink(input.c_str());
    }
    std::string dir, input;
};

const PlanDir& plan_dir() {
    static PlanDir d;
    return d;
}

void plan(benchmark::State& state) {
    const PlanDir& d = plan_dir();
    std::vector<std::string> args = {PANTROVO_DATA_PROGRAM,
                                     "plan",
                                     "--city",
                                     "Eastside",
                                     "--stores",
                                     "3",
                                     "--today",
                                     "20251231"};
    for (std::size_t k = 0; k < kWanted; k++) args.push_back(name_of(k * 20 + 7));
    for (auto _ : state) {
        if (!run_process(d.dir, d.input, args)) state.SkipWithError("pantrovo-data plan failed");
    }
    report_per_record(state, kRecords);
}

void plan_startup(benchmark::State& state) {
    const PlanDir& d = plan_dir();
    for (auto _ : state) {
        if (!run_process(d.dir, d.input, {PANTROVO_PROGRAM})) {
            state.SkipWithError("the program failed");
        }
    }
    report_per_record(state, kRecords);
}

// pantrovo-data with `args` after its name, on the plan's files.
void data_command(benchmark::State& state, std::vector<std::string> args) {
    const PlanDir& d = plan_dir();
    args.insert(args.begin(), PANTROVO_DATA_PROGRAM);
    long peak = 0;
    for (auto _ : state) {
        if (!run_process(d.dir, d.input, args, &peak)) state.SkipWithError("pantrovo-data failed");
    }
    report_per_record(state, kRecords);
    report_peak(state, peak);
}

void read_floor(benchmark::State& state) {
    const PlanDir& d = plan_dir();
    const std::vector<std::string> argv = {"/proc/self/exe", kReadAndDecode, d.dir + "/grocdat3"};
    long peak = 0;
    for (auto _ : state) {
        if (!run_process(d.dir, d.input, argv, &peak)) {
            state.SkipWithError("the floor program failed");
        }
    }
    report_per_record(state, kRecords);
    report_peak(state, peak);
}

const int registered = [] {
    benchmark::RegisterBenchmark("plan/1000000", plan)
        ->UseRealTime()
        ->MinWarmUpTime(1.0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("plan_startup/1000000", plan_startup)
        ->UseRealTime()
        ->MinWarmUpTime(1.0)
        ->Unit(benchmark::kMillisecond);
    const std::vector<std::pair<const char*, std::vector<std::string>>> commands = {
        {"spending/1000000", {"spending"}},
        {"spending_by_store/1000000", {"spending", "--by", "store", "--city", "Eastside"}},
        {"history/1000000", {"history", name_of(7)}},
        {"check/1000000", {"check"}},
    };
    for (const auto& [name, args] : commands) {
        benchmark::RegisterBenchmark(name, data_command, args)
            ->UseRealTime()
            ->MinWarmUpTime(1.0)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("read_floor/1000000", read_floor)
        ->UseRealTime()
        ->MinWarmUpTime(1.0)
        ->Unit(benchmark::kMillisecond);
    return 0;
}();

}  // namespace
