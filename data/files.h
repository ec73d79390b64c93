// The files pantrovo-data reads and writes: whole files, the data file loaded
// as the program loads it, and text files saved safely.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "store/file_system.h"
#include "store/item.h"

// The records of a list, given back to the pool when the holder goes.
struct HeldList {
    groceryItem* start = nullptr;
    groceryItem* last = nullptr;
    HeldList() = default;
    HeldList(const HeldList&) = delete;
    HeldList& operator=(const HeldList&) = delete;
    ~HeldList();
};

// Reads `path` ("-" for standard input) from its start, handing each piece
// read to `on_piece` in order, until the end or until `on_piece` returns
// false. False, with `error` set, when it cannot be read.
bool read_in_pieces(FileSystem& fs, const std::string& path,
                    const std::function<bool(std::string_view)>& on_piece, std::string& error);

// Reads all of `path` ("-" for standard input) into `bytes`. False, with
// `error` set, when it cannot be read.
bool read_whole_file(FileSystem& fs, const std::string& path, std::string& bytes,
                     std::string& error);

// Replaces the list by the records of the data file `path`, in the order the
// program holds them after loading. A missing file gives the empty list when
// `missing_ok`. False, with `error` set, when the file cannot be read.
bool load_list(FileSystem& fs, const std::string& path, bool missing_ok, HeldList& list,
               std::string& error);

// Writes `text` to `path` through a new temporary file beside it, synced and
// renamed over `path`; a symlink at `path` is replaced, not followed. False,
// with `error` set, the temporary file removed and `path` untouched, when any
// step fails.
bool write_file_safely(FileSystem& fs, const std::string& path, std::string_view text,
                       std::string& error);
