// The data file "grocdat3" and its copy "grocdat3.bak": saving the list safely
// and loading it back in the list's order.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "console/pantry.h"

constexpr const char* kDataFile = "grocdat3";
constexpr const char* kBackupFile = "grocdat3.bak";

// Writes the list to "grocdat3" and prints "\n           saved grocdat3...".
// On failure the old file stays whole; "cannot open file\n" is printed, a key
// awaited, and false returned.
bool save(Pantry& p);

// The same for "grocdat3.bak", whose message waits for a key.
bool saveDataBackup(Pantry& p);

// Replaces the list by the records of "grocdat3" and prints the loading
// message and waits for a key. Returns false after printing
// "cannot open file\n" when the file cannot be opened.
bool load(Pantry& p);

// Writes every record from `start` to `path` through a new temporary file
// beside it, synced and renamed over `path`. Returns false, with
// the temporary file removed and `path` untouched, when any step fails.
bool write_data_file(const char* path, const groceryItem* start);

// Reads the whole records of the open file `fd`, from its file position on,
// into a list in the list's order: by name, records of equal name in the
// reverse of their file order, laid out one after another in that order. A
// partial last record is dropped. A regular file is read twice, first for the
// names only. Returns false when memory ran out; the list is then empty.
bool read_data_file(int fd, groceryItem*& start, groceryItem*& last);

// Places the `n` records of `items` (in file order) in list order, one after
// another in the same block, and links them.
void order_and_link(groceryItem* items, std::size_t n, groceryItem*& start, groceryItem*& last);

// The system calls a save makes. Tests replace them to make a step fail.
struct SaveSteps {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* data, std::size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
};
extern SaveSteps save_steps;
