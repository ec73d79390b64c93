// What the tests share: a fresh temporary directory, records made in one line,
// data files written and read back, and running the built program.
#pragma once

#include <sys/resource.h>

#include <string>
#include <vector>

#include "store/item.h"

// A fresh directory that is the current directory while the object lives;
// removed with everything in it afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    // The path of `name` inside the directory.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::string old_cwd_;
};

struct Item {
    std::string name, store = "StoreA", date = "20250101", city = "Eastside";
    int days = 30;
    float cost = 0.5f, paid = 1.0f;
    std::string comments = "per-oz", brand = "BrandX";
    int quality = 3;
};

// A record with the given fields, links null.
groceryItem make_item(const Item& fields);

// The bytes of a data file holding these records in this order.
std::string file_bytes(const std::vector<Item>& items);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
// The names in the directory, sorted.
std::vector<std::string> list_dir(const std::string& dir);

// The item names of a list from `start`, in list order.
std::vector<std::string> names_of(const groceryItem* start);

struct RunResult {
    std::string out;
    std::string err;
    int status = -1;  // exit status, or 128 + signal
};

// Runs the built program in `dir` with `input` as its standard input (a file,
// so not a terminal) and returns what it wrote and its status. Kills it after
// `timeout_seconds`.
RunResult run_program(const std::string& dir, const std::string& input, int timeout_seconds = 20);

// The same for any program: `argv[0]` is its path, the rest its arguments.
RunResult run_command(const std::vector<std::string>& argv, const std::string& dir,
                      const std::string& input, int timeout_seconds = 20);

// Runs the built program in `dir` with no file allowed to grow past
// `max_file_size` bytes, and SIGXFSZ ignored so that a write past it fails
// with EFBIG (or comes up short) as on a full disk. Standard output and error
// go to a pipe, which the limit does not touch; returns them (both in `out`)
// and the status.
RunResult run_with_file_limit(const std::string& dir, const std::string& input,
                              rlim_t max_file_size);

// False when the tests run under AddressSanitizer or valgrind, whose own
// mappings leave no room under a small limit on the address space.
bool address_space_limits_work();
