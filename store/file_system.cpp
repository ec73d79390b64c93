// The real file system: the system calls themselves.
#include "store/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Passes each file operation straight to the kernel, so results and errno reach the caller
// unchanged; only the directory sync and listing take several calls. The helpers below work
// through the FileSystem interface, not the system calls, so they serve any other implementation
// too. Errno is the shared state: code that closes a descriptor after a failure saves and restores
// it.
class PosixFileSystem : public FileSystem {
public:
    int open(const char* path, int flags, mode_t mode) override {
        return ::open(path, flags, mode);
    }
    ssize_t read(int fd, void* data, std::size_t size) override { return ::read(fd, data, size); }
    ssize_t pread(int fd, void* data, std::size_t size, off_t at) override {
        return ::pread(fd, data, size, at);
    }
    ssize_t write(int fd, const void* data, std::size_t size) override {
        return ::write(fd, data, size);
    }
    int fsync(int fd) override { return ::fsync(fd); }
    int ftruncate(int fd, off_t size) override { return ::ftruncate(fd, size); }
    int fchmod(int fd, mode_t mode) override { return ::fchmod(fd, mode); }
    int fchown(int fd, uid_t owner, gid_t group) override { return ::fchown(fd, owner, group); }
    int fstat(int fd, struct stat* st) override { return ::fstat(fd, st); }
    int flock(int fd, int operation) override { return ::flock(fd, operation); }
    int close(int fd) override { return ::close(fd); }
    int rename(const char* from, const char* to) override { return ::rename(from, to); }
    int unlink(const char* path) override { return ::unlink(path); }
    int stat(const char* path, struct stat* st) override { return ::stat(path, st); }
    int lstat(const char* path, struct stat* st) override { return ::lstat(path, st); }
    ssize_t readlink(const char* path, char* to, std::size_t size) override {
        return ::readlink(path, to, size);
    }

    int sync_directory(const std::string& dir) override {
        int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return 0;
        int rc = ::fsync(fd);
        // close may overwrite errno, so the value fsync left is kept across it for a caller that
        // sees -1.
        int error = errno;
        ::close(fd);
        errno = error;
        return rc;
    }

    bool list_directory(const std::string& dir, std::vector<std::string>& names) override {
        // Cleared before the open, so a failed listing leaves no names from an earlier call.
        names.clear();
        DIR* d = opendir(dir.c_str());
        if (d == nullptr) return false;
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
        return true;
    }
};

}  // namespace

FileSystem& posix_file_system() {
    static PosixFileSystem fs;
    return fs;
}

// Loops because a write may take only part of the data: with 10 bytes and a first write of 4, p
// moves on 4 and 6 remain. A size of 0 returns true without any write.
bool write_all(FileSystem& fs, int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = fs.write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A zero return sets no errno, and retrying it could loop forever.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The destructor comes here with -1. Passing the descriptor already held would close it and keep
// its dead number.
void OpenFile::reset(int fd) {
    if (fd_ >= 0) {
        int error = errno;
        fs_.close(fd_);
        errno = error;
    }
    fd_ = fd;
}
