// The one place where a temporary file is made and renamed over a file.
//
// A signal that ends the program while a temporary file exists must not leave
// it behind, so each one is noted in a small table that the signal handler
// reads; the killing signals are blocked while the table and the file system
// disagree (around the creation and the rename).
#include "store/safe_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// SIGPIPE too: a listing shown to a reader that went away ends the program
// while its report is being written.
const int kKillingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
constexpr int kSignals = sizeof kKillingSignals / sizeof kKillingSignals[0];

// The temporary files that exist now, for the signal handler.
struct Slot {
    volatile sig_atomic_t used;
    char path[PATH_MAX];
};
constexpr int kSlots = 8;
Slot slots[kSlots];
int slots_used = 0;
struct sigaction previous[kSignals];
bool caught[kSignals];

void remove_all() {
    for (Slot& s : slots) {
        if (s.used) ::unlink(s.path);
    }
}

extern "C" void remove_temporaries_and_die(int sig) {
    int saved_errno = errno;
    remove_all();
    for (int i = 0; i < kSignals; i++) {
        if (kKillingSignals[i] == sig) sigaction(sig, &previous[i], nullptr);
    }
    // Blocked until this handler returns; then the signal's own action ends
    // the program, so whoever started it sees it killed by the signal.
    raise(sig);
    errno = saved_errno;
}

// Holds the killing signals back for as long as it lives.
class BlockSignals {
public:
    BlockSignals() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : kKillingSignals) sigaddset(&set, sig);
        sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~BlockSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    BlockSignals(const BlockSignals&) = delete;
    BlockSignals& operator=(const BlockSignals&) = delete;

private:
    sigset_t old_;
};

// Notes `path` for the handler; -1 when the table is full or the path too long,
// and the file is then only removed by the next start-up. Signals blocked.
// It allocates nothing, so it cannot fail between a file's creation and its
// noting.
int take_slot(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int k = 0; k < kSlots; k++) {
        if (slots[k].used) continue;
        std::memcpy(slots[k].path, path.c_str(), path.size() + 1);
        slots[k].used = 1;
        if (slots_used++ == 0) {
            struct sigaction action = {};
            action.sa_handler = remove_temporaries_and_die;
            sigemptyset(&action.sa_mask);
            for (int i = 0; i < kSignals; i++) {
                struct sigaction now;
                sigaction(kKillingSignals[i], nullptr, &now);
                // A signal the program was started to ignore stays ignored.
                caught[i] = now.sa_handler != SIG_IGN || (now.sa_flags & SA_SIGINFO) != 0;
                if (caught[i]) sigaction(kKillingSignals[i], &action, &previous[i]);
            }
        }
        return k;
    }
    return -1;
}

// Signals blocked.
void release_slot(int k) {
    if (k < 0) return;
    slots[k].used = 0;
    if (--slots_used == 0) {
        for (int i = 0; i < kSignals; i++) {
            if (caught[i]) sigaction(kKillingSignals[i], &previous[i], nullptr);
        }
    }
}

}  // namespace

std::string directory_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void give_owner_and_mode(FileSystem& fs, int fd, uid_t uid, gid_t gid, mode_t mode) {
    if ((uid != geteuid() || gid != getegid()) && fs.fchown(fd, uid, gid) != 0) {
        (void)fs.fchown(fd, static_cast<uid_t>(-1), gid);
    }
    // A file system without modes refuses this; the records matter more, and
    // the file then stays private rather than becoming more open.
    (void)fs.fchmod(fd, mode);
}

bool sync_directory_of(FileSystem& fs, const std::string& path) {
    return fs.sync_directory(directory_of(path)) == 0 || errno == EINVAL || errno == ENOTSUP;
}

namespace {

// A name for the temporary file of `target` that no other file has yet.
std::string temporary_name(const std::string& target, int attempt) {
    static unsigned long made = 0;
    std::size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    return dir + "." + base + kTempMarker + std::to_string(getpid()) + "-" +
           std::to_string(made++) + (attempt > 0 ? "-" + std::to_string(attempt) : "");
}

}  // namespace

mode_t default_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

mode_t file_mode_or_default(FileSystem& fs, const char* path) {
    struct stat st;
    if (fs.stat(path, &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 0777;
    return default_file_mode();
}

std::string follow_links(FileSystem& fs, const std::string& path) {
    std::string p = path;
    for (int hop = 0; hop < 40; hop++) {
        struct stat st;
        if (fs.lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        char link[PATH_MAX];
        ssize_t n = fs.readlink(p.c_str(), link, sizeof link);
        if (n <= 0 || static_cast<std::size_t>(n) == sizeof link) return "";
        std::string to(link, static_cast<std::size_t>(n));
        std::size_t slash = p.rfind('/');
        if (to[0] != '/' && slash != std::string::npos) to = p.substr(0, slash + 1) + to;
        p = to;
    }
    return "";
}

SafeFile::~SafeFile() {
    abandon();
}

void SafeFile::take_mode_of(const struct stat& st) {
    mode_ = st.st_mode & 07777;
    has_owner_ = true;
    uid_ = st.st_uid;
    gid_ = st.st_gid;
}

bool SafeFile::create(const std::string& target, Links links, mode_t new_mode,
                      const char* mode_from) {
    abandon();
    failed_ = synced_ = false;
    target_ = links == Links::kFollow ? follow_links(fs_, target) : target;
    if (target_.empty()) {
        errno = ELOOP;
        return false;
    }
    mode_ = new_mode & 07777;
    has_owner_ = false;
    struct stat st;
    if (fs_.lstat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        // What a link leads to is replaced only when it is a file: a device,
        // a FIFO or a socket stays, and the save fails.
        if (links == Links::kFollow && !S_ISREG(st.st_mode)) {
            errno = EINVAL;
            return false;
        }
        if (S_ISREG(st.st_mode)) take_mode_of(st);
    }
    if (mode_from != nullptr && fs_.stat(mode_from, &st) == 0 && S_ISREG(st.st_mode)) {
        take_mode_of(st);
    }
    return make_temporary();
}

bool SafeFile::make_temporary() {
    for (int attempt = 0; attempt < 100; attempt++) {
        // Named and noted for the signal handler and for abandon() before the
        // file exists, so that from its creation on, whatever happens (a
        // signal, memory running out), it is removed.
        temp_ = temporary_name(target_, attempt);
        BlockSignals block;
        slot_ = take_slot(temp_);
        // Exclusive: never through a name that something, a link say, already has.
        fd_ = fs_.open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ >= 0) return true;
        int error = errno;
        release_slot(slot_);  // the name is not ours
        slot_ = -1;
        temp_.clear();
        if (error != EEXIST) {
            errno = error;
            return false;
        }
    }
    return false;
}

bool SafeFile::write(const void* data, std::size_t size) {
    if (fd_ < 0 || failed_) return false;
    if (write_all(fs_, fd_, data, size)) return true;
    failed_ = true;
    return false;
}

bool SafeFile::sync() {
    if (synced_) return true;
    if (fd_ < 0 || failed_) {
        failed_ = true;
        return false;
    }
    if (has_owner_) {
        give_owner_and_mode(fs_, fd_, uid_, gid_, mode_);
    } else {
        (void)fs_.fchmod(fd_, mode_);
    }
    bool ok = fs_.fsync(fd_) == 0;
    int fd = fd_;
    fd_ = -1;
    ok = fs_.close(fd) == 0 && ok;
    if (!ok) {
        failed_ = true;
        return false;
    }
    synced_ = true;
    return true;
}

bool SafeFile::commit() {
    if (temp_.empty() || !sync()) {
        int error = errno;
        abandon();
        errno = error;
        return false;
    }
    {
        BlockSignals block;
        if (fs_.rename(temp_.c_str(), target_.c_str()) == 0) {
            release_slot(slot_);
            slot_ = -1;
            temp_.clear();
        }
    }
    if (!temp_.empty()) {
        int error = errno;
        abandon();
        errno = error;
        return false;
    }
    return sync_directory_of(fs_, target_);
}

void SafeFile::abandon() {
    int error = errno;
    if (fd_ >= 0) fs_.close(fd_);
    fd_ = -1;
    if (!temp_.empty()) {
        BlockSignals block;
        fs_.unlink(temp_.c_str());
        release_slot(slot_);
        slot_ = -1;
        temp_.clear();
    }
    errno = error;
}

void remove_temporaries_now() {
    int saved_errno = errno;
    remove_all();
    errno = saved_errno;
}

void remove_leftovers(FileSystem& fs, const std::string& dir,
                      const std::function<bool(const std::string& name)>& wanted) {
    std::vector<std::string> names;
    if (!fs.list_directory(dir, names)) return;
    const std::size_t marker = std::strlen(kTempMarker);
    for (const std::string& name : names) {
        std::size_t at = name.find(kTempMarker, 1);
        if (name[0] != '.' || at == std::string::npos || at == 1 || at + marker == name.size()) {
            continue;
        }
        if (!wanted(name.substr(1, at - 1))) continue;
        std::string path = dir == "." ? name : dir + "/" + name;
        struct stat st;
        if (fs.lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) fs.unlink(path.c_str());
    }
}

void remove_leftovers_of(FileSystem& fs, const std::string& target) {
    std::string file = follow_links(fs, target);
    if (file.empty()) return;
    std::size_t slash = file.rfind('/');
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    remove_leftovers(fs, directory_of(file), [&](const std::string& name) { return name == base; });
}
