// A file system for tests over the real one: it writes down every call made
// through it and makes the chosen ones fail with a chosen errno.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "store/file_system.h"

class FaultFileSystem : public FileSystem {
public:
    // One call as it reached the file system: its name ("open", "write",
    // "fsync", "ftruncate", "close", "rename", "sync_directory", ...) and the
    // path it names. A call on a descriptor names the path the descriptor was
    // opened by, a rename its target. Temporary files are named ".NAME.tmp".
    struct Step {
        std::string call;
        std::string path;
        int fd = -1;       // the descriptor of a call on one
        std::string name;  // the path exactly as the call gave it
    };

    // A write that fails this way writes half of its bytes instead, as a disk
    // filling up does; the last byte then fails with ENOSPC.
    static constexpr int kShortWrite = -1;

    // Makes calls named `call` whose path holds `part` fail with `error`: the
    // `nth` of them (counting from 1) and the `times` - 1 after it.
    void fail(const std::string& call, int error, const std::string& part = "", int nth = 1,
              int times = 1);

    // Runs before each call is made, with its step: a test plants something
    // there (a link at a name about to be created) or looks at the process.
    std::function<void(const Step&)> before;

    // Every call so far, in order.
    std::vector<Step> steps;

    // The steps as "call path" lines, only those of the calls named (all when
    // none is).
    std::vector<std::string> log(const std::vector<std::string>& calls = {}) const;

    int open(const char* path, int flags, mode_t mode) override;
    ssize_t read(int fd, void* data, std::size_t size) override;
    ssize_t pread(int fd, void* data, std::size_t size, off_t at) override;
    ssize_t write(int fd, const void* data, std::size_t size) override;
    int fsync(int fd) override;
    int ftruncate(int fd, off_t size) override;
    int fchmod(int fd, mode_t mode) override;
    int fchown(int fd, uid_t owner, gid_t group) override;
    int fstat(int fd, struct stat* st) override;
    int flock(int fd, int operation) override;
    int close(int fd) override;
    int rename(const char* from, const char* to) override;
    int unlink(const char* path) override;
    int stat(const char* path, struct stat* st) override;
    int lstat(const char* path, struct stat* st) override;
    ssize_t readlink(const char* path, char* to, std::size_t size) override;
    int sync_directory(const std::string& dir) override;
    bool list_directory(const std::string& dir, std::vector<std::string>& names) override;

private:
    struct Rule {
        std::string call, part;
        int error, nth, times;
        int seen = 0;
    };
    // Notes the call; true, with errno set, when it is to fail.
    bool fails(const std::string& call, const std::string& path, int* error = nullptr, int fd = -1);
    bool fails_on(const std::string& call, int fd, int* error = nullptr);

    FileSystem& real_ = posix_file_system();
    std::vector<Rule> rules_;
    std::map<int, std::string> opened_;  // the path each open descriptor was opened by
};
