// Peak memory of a load: writes a data file of 10^6 records (or of the count
// given) of each shape, loads it in a fresh process with read_data_file, and
// reports that process's peak resident size against the file's size.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_data.h"

namespace {

constexpr double kLimit = 1.2;

// Loads `path` in a fresh run of this program, so that writing the file does
// not count, and returns that process's peak resident size in bytes.
long peak_of_load(const std::string& path) {
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (pid == 0) {
        execl("/proc/self/exe", "pantrovo_peak_memory", "--load", path.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the loading process failed\n");
        std::exit(1);
    }
    return usage.ru_maxrss * 1024L;  // Linux reports kilobytes
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0) {
        groceryItem* start = nullptr;
        groceryItem* last = nullptr;
        load_file(argv[2], start, last);
        return count_of(start) > 0 ? 0 : 1;
    }
    std::size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    const Shape shapes[] = {Shape::kNameOrder, Shape::kRandomOrder, Shape::kFewNames,
                            Shape::kLongPrefixes};
    bool within = true;
    for (Shape shape : shapes) {
        const std::string& path = data_file(shape, n);
        struct stat st;
        if (stat(path.c_str(), &st) != 0) return 1;
        long peak = peak_of_load(path);
        double ratio = static_cast<double>(peak) / static_cast<double>(st.st_size);
        std::printf("%-8s %zu records: file %.1f MB, peak resident %.1f MB, ratio %.3f\n",
                    shape_name(shape), n, st.st_size / 1e6, peak / 1e6, ratio);
        within = within && ratio <= kLimit;
    }
    remove_bench_dir();
    std::printf("%s (limit %.1f)\n", within ? "within the limit" : "OVER the limit", kLimit);
    return within ? 0 : 1;
}
