// What the tests and fuzzers share: a fresh temporary directory, records made
// in one line, data files written and read back, and running a program.
#pragma once

#include <sys/resource.h>

#include <string>
#include <utility>
#include <vector>

#include "console/pantry.h"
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

// The text of an archive of removed records: its header, then a row for each
// record with the date it was removed on.
std::string archive_text(const std::vector<std::pair<std::string, Item>>& rows);

std::string read_file(const std::string& path);
// False when the file cannot be written whole.
bool write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
// The names in the directory, sorted.
std::vector<std::string> list_dir(const std::string& dir);

// One command's run for the tests: a fresh directory (the current one while
// it lives), a string console with the answers, and the run state over them,
// today's date set.
struct CommandRun {
    explicit CommandRun(std::string input, const std::vector<Item>& items = {},
                        const char* date = "20250310");
    ~CommandRun();
    CommandRun(const CommandRun&) = delete;
    CommandRun& operator=(const CommandRun&) = delete;

    // Links a record of each of `items` into the list, as the program links
    // a new record: the list is in name order, and equal names stand in the
    // order given, ahead of the records of their name already there.
    void add(const std::vector<Item>& items);

    TempDir dir;  // reports and data files are written here
    StringConsole con;
    Pantry p;
};

// The item names of a list from `start`, in list order.
std::vector<std::string> names_of(const groceryItem* start);

// True for the names of the dated reports the program writes: a date of at
// most eight characters and ".rem", ".dat", ".itm" or ".shp".
bool is_report_name(const std::string& name);

// How a forked child becomes the program it runs.
struct ChildSetup {
    std::string dir;                           // the folder it runs in
    int in = -1, out = -1, err = -1;           // its standard input, output and error
    rlim_t max_file_size = RLIM_INFINITY;      // past it, a write fails as on a full disk
    rlim_t max_address_space = RLIM_INFINITY;  // past it, memory runs out
    bool no_core = false;                      // a signal that ends it leaves no core file
};

// In a child after fork(): sets the child up and runs `argv` (null-ended,
// argv[0] the path). Never returns: exit status 98 when the program cannot
// be run, 99 when the setup fails.
[[noreturn]] void become_program(char* const argv[], const ChildSetup& setup);

struct RunResult {
    std::string out;
    std::string err;
    int status = -1;  // exit status, or 128 + signal
};

struct RunOptions {
    int timeout_seconds = 20;  // then the program is killed
    // No file may grow past this; SIGXFSZ is ignored, so a write past it fails
    // with EFBIG (or comes up short) as on a full disk. Standard output and
    // error are pipes, which the limit does not touch.
    rlim_t max_file_size = RLIM_INFINITY;
    // Standard output is closed once this much of it is read, as a reader
    // that has seen enough (`head`) closes its end of a pipe.
    std::size_t read_at_most = static_cast<std::size_t>(-1);
    // The most address space the program may map (RLIMIT_AS): past it,
    // memory runs out. See address_space_limits_work().
    rlim_t max_address_space = RLIM_INFINITY;
};

// The options of a run on a disk with room for `max_file_size` bytes a file.
inline RunOptions with_file_limit(rlim_t max_file_size) {
    RunOptions o;
    o.max_file_size = max_file_size;
    return o;
}

// Runs a program in `dir` (`argv[0]` its path, the rest its arguments) with
// `input` as its standard input (a file, so not a terminal), and returns what
// it wrote to standard output and error and its status.
RunResult run_command(const std::vector<std::string>& argv, const std::string& dir,
                      const std::string& input, const RunOptions& options = {});

// The same for the built program.
RunResult run_program(const std::string& dir, const std::string& input,
                      const RunOptions& options = {});

// False when the tests run under AddressSanitizer or valgrind, whose own
// mappings leave no room under a small limit on the address space.
bool address_space_limits_work();
