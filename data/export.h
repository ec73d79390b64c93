// pantrovo-data export of the data file: every record as a CSV row in the
// order a load holds them, a file whose names already come in that order
// written as it is read, without a list.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "store/file_system.h"
#include "store/record_csv.h"

// True when no record's name, as decoded, sorts after the next one's among
// the first `capacity` records of the data file open in `fd`, read from its
// start in pieces of 64 KiB; `count` gets how many records there are, a read
// that fails or comes short ending them as it ends a load. Names compare as
// the list compares them: bytes as unsigned, a name that is the start of
// another first. The file position is left where it was.
bool names_in_list_order(FileSystem& fs, int fd, std::size_t capacity, std::size_t& count);

// Writes the header and a row for each record of the data file `path` to
// `out`, in the order load_list would hold them: by name, equal names in the
// reverse of their file order. A file whose names come in order is read
// twice in pieces of 64 KiB, first for its order alone, then for its rows,
// and what is held does not grow with it; any other file is loaded and
// ordered. Writing stops once `out` fails. False, with `error` set, where
// load_list fails, and when a file read in order is found changed or cannot
// be read again.
bool export_data_file(FileSystem& fs, const std::string& path, const CsvFormat& format,
                      std::ostream& out, std::string& error);
