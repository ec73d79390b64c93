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

// Reads `path` ("-" for standard input) once, as read_in_pieces does, and
// hands each whole record of kRecordSize bytes to `on_record` as soon as it
// is complete, a record cut between two pieces put together first; `rest`
// gets the bytes of a partial last record. False, with `error` set, when it
// cannot be read.
bool read_record_bytes(FileSystem& fs, const std::string& path,
                       const std::function<void(const unsigned char*)>& on_record,
                       std::size_t& rest, std::string& error);

// Reads all of `path` ("-" for standard input) into `bytes`. False, with
// `error` set, when it cannot be read.
bool read_whole_file(FileSystem& fs, const std::string& path, std::string& bytes,
                     std::string& error);

// Replaces the list by the records of the data file `path`, in the order the
// program holds them after loading. A missing file gives the empty list when
// `missing_ok`. False, with `error` set, when the file cannot be read.
bool load_list(FileSystem& fs, const std::string& path, bool missing_ok, HeldList& list,
               std::string& error);

// Replaces the list by the records of the data file `path` open in `in`,
// read from the file position on, as load_list reads them. False, with
// `error` set as load_list sets it, when memory runs out.
bool load_open_list(FileSystem& fs, const OpenFile& in, const std::string& path, HeldList& list,
                    std::string& error);

// Opens the data file `path` for reading as load_list opens it, into `in`. A
// missing file leaves `in` closed and is no failure when `missing_ok`. False,
// with `error` set as load_list sets it, when it cannot be opened or is not a
// regular file.
bool open_data_file(FileSystem& fs, const std::string& path, bool missing_ok, OpenFile& in,
                    std::string& error);

// Reads the data file open in `in` once, front to back in pieces of 64 KiB,
// and hands each whole record to `on_record` as soon as it is decoded, in file
// order, its links null. The records are those load_list would hold: no more
// than the file's size said at the start, a partial last one left out, a
// failed read ending the records. Nothing grows with the file. False, with
// `error` set, only where load_list fails too.
bool pass_over_records(FileSystem& fs, const OpenFile& in, const std::string& path,
                       const std::function<void(const groceryItem&)>& on_record,
                       std::string& error);

// The same pass with the records left encoded: each piece's `n` whole
// records, 179 bytes each from `records` on, handed to `on_records` at once.
bool pass_over_record_bytes(
    FileSystem& fs, const OpenFile& in, const std::string& path,
    const std::function<void(const unsigned char* records, std::size_t n)>& on_records,
    std::string& error);

// Writes `text` to `path` through a new temporary file beside it, synced and
// renamed over `path`; a symlink at `path` is replaced, not followed. False,
// with `error` set, the temporary file removed and `path` untouched, when any
// step fails.
bool write_file_safely(FileSystem& fs, const std::string& path, std::string_view text,
                       std::string& error);
