// pantrovo-data's command line: export, import, check and history.
#pragma once

#include <ostream>

#include "store/file_system.h"

// Runs the subcommand that `argv` names, reading and writing files through
// `fs`, its output to `out` and its errors to `err`. Returns the exit status: 0 on success, 1 when
// the command failed (for check: found a fault), 2 for a wrong command line (for check: also a file
// that cannot be read).
int run_data_tool(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                  FileSystem& fs);
