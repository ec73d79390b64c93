// The words a shell offers when completing a command line of pantrovo-data:
// the item names, city areas or removal dates that a data file and its
// archive hold.
#pragma once

#include <string>
#include <vector>

#include "store/file_system.h"

// The values of `kind` ("names", "cities" or "dates") in the records of the
// data file `file` and the rows of its archive, each once, in byte order.
// Names and cities come from both, dates (the days the sweep removed records
// on) from the archive. The records "000000" and "zzzzzz" and any value that
// is not one printable word are left out. A file or an archive that is
// missing or cannot be read gives nothing, and a damaged archive row is passed
// over: a shell completing a line has no place to say so.
std::vector<std::string> completion_values(FileSystem& fs, const std::string& file,
                                           const std::string& kind);
