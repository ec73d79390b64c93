// Helpers of the fuzzers.
#include "fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "store/record.h"
#include "tests/test_support.h"

namespace {

// Prints the text of the current errno, so call it straight after the failing call, before
// anything else can change errno.
[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::abort();
}

// libFuzzer leaves with _Exit, so nothing removes this directory: run the
// fuzzers with TMPDIR set to a directory that is removed afterwards.
const std::string& scratch_path() {
    // The initializer runs once per process, so each later input reuses the same directory and
    // finds the files that the one before left there.
    static const std::string path = [] {
        const char* base = std::getenv("TMPDIR");
        if (base == nullptr) base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string tmpl = std::string(base) + "/pantrovo-fuzz-XXXXXX";
        // mkdtemp overwrites the six X's in place, so tmpl holds the real path afterwards.
        if (mkdtemp(tmpl.data()) == nullptr) fail("scratch directory");
        return tmpl;
    }();
    return path;
}

}  // namespace

// home_ is opened before the chdir, while "." still means the starting directory; the destructor
// returns through that descriptor.
InScratchDirectory::InScratchDirectory() : home_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (home_ < 0 || chdir(scratch_path().c_str()) != 0) fail("scratch directory");
}

InScratchDirectory::~InScratchDirectory() {
    if (fchdir(home_) != 0) fail("the fuzzer's own directory");
    close(home_);
}

void clear_directory() {
    for (const std::string& name : list_dir(".")) unlink(name.c_str());
}

// Decodes and re-encodes each record, so a stray byte after a text's NUL shows up as a difference.
// Empty input passes, and so do neighbours with equal names.
bool is_complete_save(const std::string& bytes) {
    if (bytes.size() % kRecordSize != 0) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    unsigned char again[kRecordSize];
    groceryItem previous = {};
    for (std::size_t at = 0; at < bytes.size(); at += kRecordSize) {
        groceryItem item = {};
        decode_record(data + at, item);
        encode_record(item, again);
        if (std::memcmp(again, data + at, kRecordSize) != 0) return false;
        if (at > 0 && std::strcmp(previous.item_Name, item.item_Name) > 0) return false;
        previous = item;
    }
    return true;
}

void finding(const char* what) {
    std::fprintf(stderr, "FINDING: %s\n", what);
    std::abort();
}
