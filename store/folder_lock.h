// One Pantrovo per folder: an exclusive lock on the folder that holds the data
// file, held for as long as the lock object lives (the kernel drops it when the
// process dies). No lock file is made.
#pragma once

#include <string>

#include "store/file_system.h"

// What a process that finds the folder locked writes before it leaves.
constexpr const char* kInUseMessage = "grocdat3 is in use by another Pantrovo - leaving";

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock on the directory `dir` without waiting. False only when
    // another process holds it; a folder that cannot be locked at all (one
    // that cannot be opened, a file system without locks) is used unlocked.
    bool take(FileSystem& fs, const std::string& dir);

private:
    FileSystem* fs_ = nullptr;  // the one the lock was taken through
    int fd_ = -1;
};
