// The folder lock: flock on the directory itself.
#include "store/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

FolderLock::~FolderLock() {
    if (fd_ >= 0) fs_->close(fd_);
}

bool FolderLock::take(FileSystem& fs, const std::string& dir) {
    if (fd_ >= 0) return true;
    int fd = fs.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return true;
    int rc;
    do {
        rc = fs.flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        bool busy = errno == EWOULDBLOCK;
        fs.close(fd);
        return !busy;
    }
    fs_ = &fs;
    fd_ = fd;
    return true;
}
