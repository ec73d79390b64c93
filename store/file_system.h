// The one door to the file system. Every open, read, write, sync, truncate,
// rename and directory sync of the program and of pantrovo-data goes through
// the FileSystem handed down to it, so that a test can watch each step and
// make any of them fail with any errno. The real one is posix_file_system().
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Each of these is the POSIX call of the same name: its result, and
    // errno set when it fails.
    virtual int open(const char* path, int flags, mode_t mode) = 0;
    virtual ssize_t read(int fd, void* data, std::size_t size) = 0;
    virtual ssize_t pread(int fd, void* data, std::size_t size, off_t at) = 0;
    virtual ssize_t write(int fd, const void* data, std::size_t size) = 0;
    virtual int fsync(int fd) = 0;
    virtual int ftruncate(int fd, off_t size) = 0;
    virtual int fchmod(int fd, mode_t mode) = 0;
    virtual int fchown(int fd, uid_t owner, gid_t group) = 0;
    virtual int fstat(int fd, struct stat* st) = 0;
    virtual int flock(int fd, int operation) = 0;
    virtual int close(int fd) = 0;
    virtual int rename(const char* from, const char* to) = 0;
    virtual int unlink(const char* path) = 0;
    virtual int stat(const char* path, struct stat* st) = 0;
    virtual int lstat(const char* path, struct stat* st) = 0;
    virtual ssize_t readlink(const char* path, char* to, std::size_t size) = 0;

    // Syncs the directory `dir`, so that a rename or a new file in it lasts:
    // 0, or -1 with errno when the sync failed (EINVAL or ENOTSUP where the
    // file system cannot sync a directory). A directory that cannot be opened
    // for reading leaves nothing to do: 0.
    virtual int sync_directory(const std::string& dir) = 0;

    // The names in the directory `dir`, "." and ".." left out; false when it
    // cannot be read.
    virtual bool list_directory(const std::string& dir, std::vector<std::string>& names) = 0;
};

// The real file system, the same object on every call.
FileSystem& posix_file_system();

// Writes all `size` bytes to `fd`, a write cut short by a signal (EINTR)
// tried again; false, with errno set, when a write fails (ENOSPC when one
// writes nothing).
bool write_all(FileSystem& fs, int fd, const void* data, std::size_t size);

// An open descriptor, closed through its file system when it goes.
class OpenFile {
public:
    OpenFile(FileSystem& fs, int fd) : fs_(fs), fd_(fd) {}
    ~OpenFile() { reset(-1); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }
    // Closes the descriptor held, keeping errno, and holds `fd` instead.
    void reset(int fd);

private:
    FileSystem& fs_;
    int fd_;
};
