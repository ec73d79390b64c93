// One Pantrovo per set of records: an exclusive lock on the file
// ".pantrovo.lock" in the folder that holds the data file (on the folder
// itself where the folder cannot be written), held for as long as the lock
// object lives; the kernel drops it when the process dies.
#pragma once

#include <string>

#include "store/file_system.h"

// What a process that finds the records locked writes before it leaves.
constexpr const char* kInUseMessage = "grocdat3 is in use by another Pantrovo - leaving";

// The lock file's name, in the folder of the records.
constexpr const char* kLockFile = ".pantrovo.lock";

// What an attempt to take the lock came to.
struct LockResult {
    enum State { kTaken, kInUse, kFailed };
    State state = kFailed;
    int error = 0;  // the errno of kFailed

    bool taken() const { return state == kTaken; }
};

// The line to write on standard error when the lock was not taken:
// kInUseMessage, or "cannot lock the records: REASON - leaving".
std::string lock_refusal(const LockResult& result);

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock of the directory `dir` without waiting: on its lock
    // file, created 0600 and never through a link, or on `dir` itself when
    // the lock file cannot be made there (EACCES, and it does not exist yet;
    // EROFS).
    LockResult take(FileSystem& fs, const std::string& dir);

    // Takes the lock of the folder that holds `data_file`, its links followed
    // (the folder of `data_file` itself when they loop).
    LockResult take_for(FileSystem& fs, const std::string& data_file);

private:
    int open_lock_file(FileSystem& fs, const std::string& dir);

    FileSystem* fs_ = nullptr;  // the one the lock was taken through
    int fd_ = -1;
};
