// The test file system: each call noted, matched against the failures asked
// for, and then made on the real file system or failed.
#include "fault_file_system.h"

#include <cerrno>

#include "store/safe_file.h"

namespace {

// `path` with a temporary file's unique part left out: ".NAME.tmp".
std::string shown(const std::string& path) {
    // The cut is made at the first marker and the folder in front of it stays, so "sync/.records"
    // followed by the marker and "5-0" is shown as "sync/.records.tmp". Tests can then expect
    // fixed names although the unique part differs from run to run.
    std::size_t marker = path.find(kTempMarker);
    if (marker == std::string::npos) return path;
    return path.substr(0, marker) + ".tmp";
}

}  // namespace

void FaultFileSystem::fail(const std::string& call, int error, const std::string& part, int nth,
                           int times) {
    // The count of calls seen is left at its initial 0, so `nth` counts from the moment the rule
    // is added, not from the first call on this object.
    rules_.push_back({call, part, error, nth, times});
}

std::vector<std::string> FaultFileSystem::log(const std::vector<std::string>& calls) const {
    std::vector<std::string> lines;
    for (const Step& s : steps) {
        bool wanted = calls.empty();
        for (const std::string& c : calls) wanted = wanted || c == s.call;
        if (wanted) lines.push_back(s.call + " " + s.path);
    }
    return lines;
}

bool FaultFileSystem::fails(const std::string& call, const std::string& path, int* error, int fd) {
    // The step is noted before its outcome is known, so failed calls stand in the log too.
    // `before` runs ahead of the rules, which lets a hook add a rule that already applies to this
    // call.
    Step step{call, shown(path), fd, path};
    steps.push_back(step);
    if (before) before(step);
    const Rule* failing = nullptr;
    for (Rule& r : rules_) {
        // The part is looked for in the shortened path, so a rule can name ".grocdat3.tmp". An
        // empty part matches every path, and "grocdat3" also matches "grocdat3.bak".
        if (r.call != call || step.path.find(r.part) == std::string::npos) continue;
        // Each matching rule counts the call, even when an earlier rule has already failed it.
        // With `nth` 2 and `times` 3 the 2nd, 3rd and 4th calls fail; where windows overlap, the
        // rule added first gives the error.
        r.seen++;
        if (failing == nullptr && r.seen >= r.nth && r.seen < r.nth + r.times) failing = &r;
    }
    if (failing == nullptr) return false;
    if (error != nullptr) *error = failing->error;
    // kShortWrite is no errno value, so it reaches the caller through `error` alone.
    if (failing->error != kShortWrite) errno = failing->error;
    return true;
}

bool FaultFileSystem::fails_on(const std::string& call, int fd, int* error) {
    auto at = opened_.find(fd);
    // A descriptor not opened through this object has no known path and is named by its number, as
    // in "fd 7".
    return fails(call, at == opened_.end() ? "fd " + std::to_string(fd) : at->second, error, fd);
}

int FaultFileSystem::open(const char* path, int flags, mode_t mode) {
    if (fails("open", path)) return -1;
    int fd = real_.open(path, flags, mode);
    if (fd >= 0) opened_[fd] = path;
    return fd;
}

ssize_t FaultFileSystem::read(int fd, void* data, std::size_t size) {
    return fails_on("read", fd) ? -1 : real_.read(fd, data, size);
}

ssize_t FaultFileSystem::pread(int fd, void* data, std::size_t size, off_t at) {
    return fails_on("pread", fd) ? -1 : real_.pread(fd, data, size, at);
}

ssize_t FaultFileSystem::write(int fd, const void* data, std::size_t size) {
    int error = 0;
    if (!fails_on("write", fd, &error)) return real_.write(fd, data, size);
    if (error != kShortWrite) return -1;
    // A short write of 10 bytes passes on 5 and reports what was really written, so the caller has
    // to continue with the rest. Halving a single byte would give a write of nothing, hence ENOSPC
    // at sizes 0 and 1.
    if (size > 1) return real_.write(fd, data, size / 2);
    errno = ENOSPC;
    return -1;
}

int FaultFileSystem::fsync(int fd) {
    return fails_on("fsync", fd) ? -1 : real_.fsync(fd);
}

int FaultFileSystem::ftruncate(int fd, off_t size) {
    return fails_on("ftruncate", fd) ? -1 : real_.ftruncate(fd, size);
}

int FaultFileSystem::fchmod(int fd, mode_t mode) {
    return fails_on("fchmod", fd) ? -1 : real_.fchmod(fd, mode);
}

int FaultFileSystem::fchown(int fd, uid_t owner, gid_t group) {
    return fails_on("fchown", fd) ? -1 : real_.fchown(fd, owner, group);
}

int FaultFileSystem::fstat(int fd, struct stat* st) {
    return fails_on("fstat", fd) ? -1 : real_.fstat(fd, st);
}

int FaultFileSystem::flock(int fd, int operation) {
    return fails_on("flock", fd) ? -1 : real_.flock(fd, operation);
}

int FaultFileSystem::close(int fd) {
    // The path must be looked up before the entry is erased, or the step would be named by number.
    bool failing = fails_on("close", fd);
    opened_.erase(fd);
    int rc = real_.close(fd);  // a close that fails still releases the descriptor
    if (failing) return -1;
    return rc;
}

int FaultFileSystem::rename(const char* from, const char* to) {
    // Only the target is noted and matched, so a rule meant for the temporary source name does not
    // catch its rename.
    return fails("rename", to) ? -1 : real_.rename(from, to);
}

int FaultFileSystem::unlink(const char* path) {
    return fails("unlink", path) ? -1 : real_.unlink(path);
}

int FaultFileSystem::stat(const char* path, struct stat* st) {
    return fails("stat", path) ? -1 : real_.stat(path, st);
}

int FaultFileSystem::lstat(const char* path, struct stat* st) {
    return fails("lstat", path) ? -1 : real_.lstat(path, st);
}

ssize_t FaultFileSystem::readlink(const char* path, char* to, std::size_t size) {
    return fails("readlink", path) ? -1 : real_.readlink(path, to, size);
}

int FaultFileSystem::sync_directory(const std::string& dir) {
    return fails("sync_directory", dir) ? -1 : real_.sync_directory(dir);
}

bool FaultFileSystem::list_directory(const std::string& dir, std::vector<std::string>& names) {
    return fails("list_directory", dir) ? false : real_.list_directory(dir, names);
}
