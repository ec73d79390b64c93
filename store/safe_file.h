// Replacing a file safely: every file the program and pantrovo-data write is
// written to a private temporary file beside it, synced, given the old file's
// mode and owner, and renamed over it, so the old file stays whole until the
// new one is complete.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

#include "store/file_system.h"

// What a symlink standing at the target's name gets.
enum class Links {
    kFollow,   // the file it points to is replaced, and the link stays
    kReplace,  // the link itself is replaced by the new file
};

// The part of a temporary file's name that follows the target's name.
constexpr const char* kTempMarker = ".pantrovo-tmp-";

// The mode open() gives a new file: 0666 less the umask.
mode_t default_file_mode();

// The permission bits of the file `path` names (links followed), or
// default_file_mode() when there is no such file.
mode_t file_mode_or_default(FileSystem& fs, const char* path);

// `path` with every symlink along its last part followed, so that a dangling
// link gives the file it would point to. A relative link is read from the
// folder the link stands in. Empty when the links loop.
std::string follow_links(FileSystem& fs, const std::string& path);

// The directory that holds `path`: "." for a plain name.
std::string directory_of(const std::string& path);

// Gives the open file `fd` the owner and group `uid`/`gid` where the process
// may (the owner only by privilege, the group when the user belongs to it),
// then the permission bits `mode`. A refusal leaves the file as it was: more
// private, never more open. Nothing is changed of an owner that is already ours.
void give_owner_and_mode(FileSystem& fs, int fd, uid_t uid, gid_t gid, mode_t mode);

// Syncs the directory that holds `path`, so that a rename or a new file there
// lasts. False when the sync fails, since the change may then be lost in a
// crash; a directory that cannot be opened for reading, or a file system that
// cannot sync directories, leaves nothing to do and is no failure.
bool sync_directory_of(FileSystem& fs, const std::string& path);

// One file being replaced through `fs`. The temporary file is removed when the
// object goes without commit() having worked, and also when SIGINT, SIGTERM,
// SIGHUP, SIGQUIT or SIGPIPE ends the program meanwhile (unless the program
// was started ignoring that signal: it stays ignored).
class SafeFile {
public:
    explicit SafeFile(FileSystem& fs) : fs_(fs) {}
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Creates the temporary file (mode 0600, a name no other file has) in the
    // directory of `target`. The new file will take the mode, owner and group
    // of the regular file `mode_from` when given and there, else of the
    // regular file at `target`, else `new_mode`. With Links::kFollow, a
    // target that is there but is not a regular file (a device, a FIFO, a
    // socket, a directory) is never replaced. False, with errno set, when it
    // cannot be created.
    bool create(const std::string& target, Links links, mode_t new_mode,
                const char* mode_from = nullptr);

    // Writes all `size` bytes; false when a write fails.
    bool write(const void* data, std::size_t size);

    // Gives the temporary file its final mode and owner, syncs and closes it.
    // Steps that must come between a complete new file and its replacing the
    // old one go after this.
    bool sync();

    // Syncs (when sync() has not run), renames the temporary file over the
    // target and syncs the target's directory. False, with the temporary file
    // removed and the target untouched, when a step before the rename fails;
    // false too when the directory sync after it fails, since the new file
    // may then not last: the caller says the save failed and may save again.
    bool commit();

    // Removes the temporary file; the target stays as it was.
    void abandon();

    // The file that commit() replaces: the target, its links followed when asked.
    const std::string& target() const { return target_; }

private:
    void take_mode_of(const struct stat& st);
    bool make_temporary();

    FileSystem& fs_;
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    int slot_ = -1;  // the signal handler's record of the temporary file
    bool failed_ = false;
    bool synced_ = false;
    mode_t mode_ = 0;
    bool has_owner_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

// Removes every temporary file that exists now. Safe to call from a signal
// handler that is about to end the program, which is why it calls unlink()
// itself rather than through a FileSystem.
void remove_temporaries_now();

// Removes the temporary files that a killed run left in `dir`: the regular
// files named "." + name + kTempMarker + anything for which wanted(name) holds.
void remove_leftovers(FileSystem& fs, const std::string& dir,
                      const std::function<bool(const std::string& name)>& wanted);

// Removes the leftover temporary files of `target` (links followed), in the
// directory where a save of it makes them.
void remove_leftovers_of(FileSystem& fs, const std::string& target);
