// What the benchmarks share: data files of four shapes written into a
// temporary directory on first use, the floor of reading them, and the
// straightforward loading by ordered insertion.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "store/item.h"

enum class Shape {
    kNameOrder,     // distinct names, already in list order
    kRandomOrder,   // the same names shuffled
    kFewNames,      // 500 distinct names, many purchases each, shuffled
    kLongPrefixes,  // distinct names sharing their first 8 to 16 bytes, shuffled
};

// The name of a shape in benchmark names: "sorted", "random", "few", "prefixes".
const char* shape_name(Shape shape);

// True when the temporary directory's disk and the free memory have room for
// a data file of `n` records, its page cache and a load of it; otherwise
// `why` says what is short.
bool room_for(std::size_t n, std::string& why);

// The path of a data file of `n` records of `shape`, written on first use
// into a temporary directory that remove_bench_dir() removes.
const std::string& data_file(Shape shape, std::size_t n);

// A fresh path inside the temporary directory for files the benchmarks write.
std::string bench_path(const std::string& name);

void remove_bench_dir();

// Closes a file the benchmarks wrote once it is on the disk, so that its
// writing back is not measured with what comes next; aborts when it cannot.
void close_synced(std::FILE* f);

// Opens `path` for reading; aborts the run when it cannot.
int open_or_die(const std::string& path);

// Reads and decodes every whole record of `fd` into one block of nodes in file
// order, with no ordering and no linking; returns the count. The floor a load
// is measured against.
std::size_t read_and_decode(int fd, groceryItem*& block);

// The option that makes the benchmark program the floor program: read and
// decode the data file named next, then end.
constexpr const char* kReadAndDecode = "--read-and-decode";

// Reads `fd` once in 64 KiB pieces, decoding each record as it comes and
// summing its price in cents by month and store; returns the whole sum. The
// floor of the one-pass commands.
long long pass_and_sum(int fd);

// The option that makes the benchmark program the one-pass floor program:
// read the data file named next with pass_and_sum, then end.
constexpr const char* kPassAndSum = "--pass-and-sum";

// Gives the `n` unlinked records of a block back to the pool.
void release_block(groceryItem* block, std::size_t n);

// Loads `fd` by decoding each record into its own node and inserting it with
// Make_Linked_List, walking from `start`: the straightforward load.
void load_by_insertion(int fd, groceryItem*& start, groceryItem*& last);

// Loads the data file at `path` with read_data_file; aborts when it fails.
void load_file(const std::string& path, groceryItem*& start, groceryItem*& last);

// The number of records in the list from `start`.
std::size_t count_of(const groceryItem* start);

// Starts the launcher: a copy of this process, made while it is still small,
// that starts the processes run_process asks for. A process started straight
// from a large one would count that one's pages in its peak.
void start_launcher();

// Runs the program `args` (its path first) in `dir` with standard input from
// the file `input` and the output thrown away, through the launcher once it
// is started; true when it ended with status 0. `peak_bytes`, when given,
// gets the process's peak resident size.
bool run_process(const std::string& dir, const std::string& input,
                 const std::vector<std::string>& args, long* peak_bytes = nullptr);
