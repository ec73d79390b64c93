// What the fuzzers share beside the tests' helpers (tests/test_support.h): a
// scratch directory to run in and the test of a data file that a save wrote
// completely.
#pragma once

#include <string>
#include <vector>

// Makes the fuzzer's own fresh directory (on tmpfs when there is one, so syncs
// cost little) the current directory while it lives; the first one made also
// makes the directory. libFuzzer's own files (corpus, crash reports) stay
// relative to the directory the fuzzer was started in.
class InScratchDirectory {
public:
    InScratchDirectory();
    ~InScratchDirectory();
    InScratchDirectory(const InScratchDirectory&) = delete;
    InScratchDirectory& operator=(const InScratchDirectory&) = delete;

private:
    int home_;
};

// Removes every file of the current directory.
void clear_directory();

// True when `bytes` is what a save writes: whole 179-byte records, each
// exactly as the encoder writes it (every text NUL-ended and zero after it,
// zero link bytes), in the list's order by name.
bool is_complete_save(const std::string& bytes);

// Ends the process with a message: what a fuzzer found.
[[noreturn]] void finding(const char* what);
