// A text file written in pieces and put in place safely: the program's
// reports and pantrovo-data's charts.
#pragma once

#include <cstddef>
#include <string>

#include "store/file_system.h"
#include "store/safe_file.h"

// A report being written. Its text goes to a temporary file that replaces the
// report's name only when finish() finds every write good, so a report cut
// short leaves the earlier one whole, and a symlink at the name is replaced,
// never followed.
class ReportFile {
public:
    explicit ReportFile(FileSystem& fs) : file_(fs) {}
    ReportFile(FileSystem& fs, const std::string& name) : file_(fs) { open(name); }
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Starts the report `name`, to be given the mode, owner and group of the
    // data file "grocdat3" beside it (0666 less the umask when there is
    // none); false when it cannot be created, and then nothing is written.
    bool open(const std::string& name);
    explicit operator bool() const { return open_; }

    // Adds text as printf() formats it. Nothing happens when the report is
    // not open; a write that fails makes finish() fail.
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Puts the report in place. False, with the name left as it was, when the
    // report was never opened or a write, the sync or the rename failed.
    bool finish();

    // The system's reason (an errno) when open() or finish() failed.
    int error() const { return error_; }

private:
    void write_out();

    SafeFile file_;
    std::string pending_;  // text not yet written to the temporary file
    bool open_ = false;
    bool failed_ = false;
    int error_ = 0;
};
