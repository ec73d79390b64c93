// What the tests of pantrovo-data share: running the tool in the process and
// comparing lists record by record.
#pragma once

#include <string>
#include <vector>

#include "store/file_system.h"
#include "store/item.h"

struct ToolRun {
    std::string out;
    std::string err;
    int status = -1;
};

// Runs pantrovo-data in this process with `args` after the program name, its
// files read and written through `fs`.
ToolRun tool(const std::vector<std::string>& args, FileSystem& fs = posix_file_system());

// Import's messages as they are written for the CSV file `file`: each line
// of `messages` after "FILE:" when it begins with its line number, else
// after "FILE: ".
std::string placed(const std::string& file, const std::string& messages);

// The records of the data file at `path` in the order the program holds them
// after loading, each as its 179 encoded bytes.
std::vector<std::string> loaded_records(const std::string& path);
