// The records' lock: flock on the lock file, or on the folder where no lock
// file can be made.
#include "store/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/safe_file.h"

namespace {

LockResult failed(int error) {
    return {LockResult::kFailed, error};
}

}  // namespace

std::string lock_refusal(const LockResult& result) {
    switch (result.state) {
        case LockResult::kTaken: return "";
        case LockResult::kInUse: return kInUseMessage;
        case LockResult::kFailed: break;
    }
    return std::string("cannot lock the records: ") + std::strerror(result.error) + " - leaving";
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) fs_->close(fd_);
}

// The lock file of `dir` opened, or the folder itself when the lock file
// can be neither made nor opened for want of write access; -1 with errno set
// otherwise.
int FolderLock::open_lock_file(FileSystem& fs, const std::string& dir) {
    std::string path = dir == "." ? kLockFile : dir + "/" + kLockFile;
    // O_RDWR: where flock is made of record locks (NFS), an exclusive lock
    // needs a file open for writing. O_NOFOLLOW: a link planted at the name
    // is refused, never written through. O_NONBLOCK: a FIFO planted there
    // cannot hang the start-up.
    int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = fs.open(path.c_str(), flags, 0600);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        int error = errno;
        struct stat st;
        // A lock file that exists but cannot be opened may be held by
        // another: locking the folder instead would not keep that one out.
        // On a read-only file system every process locks the folder.
        if (error == EACCES && (fs.lstat(path.c_str(), &st) == 0 || errno != ENOENT)) {
            errno = error;
            return -1;
        }
        return fs.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    }
    if (fd < 0) return -1;
    struct stat st;
    int error = fs.fstat(fd, &st) != 0 ? errno : 0;
    if (error == 0 && !S_ISREG(st.st_mode)) error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (error != 0) {
        fs.close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

LockResult FolderLock::take(FileSystem& fs, const std::string& dir) {
    if (fd_ >= 0) return {LockResult::kTaken, 0};
    int fd = open_lock_file(fs, dir);
    if (fd < 0) return failed(errno);
    int rc;
    do {
        rc = fs.flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        int error = errno;
        fs.close(fd);
        if (error == EWOULDBLOCK) return {LockResult::kInUse, 0};
        return failed(error);
    }
    fs_ = &fs;
    fd_ = fd;
    return {LockResult::kTaken, 0};
}

LockResult FolderLock::take_for(FileSystem& fs, const std::string& data_file) {
    std::string target = follow_links(fs, data_file);
    // Links in a loop lead to no file, which the load then refuses; until
    // then the folder of the first link stands for the records' folder.
    if (target.empty()) target = data_file;
    return take(fs, directory_of(target));
}
