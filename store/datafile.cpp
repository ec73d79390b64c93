// Saving writes a temporary file beside the data file and renames it over the
// old one only when every byte has been written and synced, so a full disk or
// a failed write never leaves a half-written "grocdat3".
#include "store/datafile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "store/list.h"
#include "store/record.h"

namespace {

int open_file(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

constexpr std::size_t kChunkRecords = 366;  // about 64 KiB of records per write

// The temporary file of one save: removed unless it was renamed into place.
class TempFile {
public:
    explicit TempFile(const char* target) {
        for (int attempt = 0; attempt < 100 && fd_ < 0; attempt++) {
            name_ = std::string(target) + ".tmp" + std::to_string(getpid()) + "_" +
                    std::to_string(attempt);
            fd_ = save_steps.open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd_ < 0 && errno != EEXIST) break;
        }
        created_ = fd_ >= 0;
    }
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (created_ && !renamed_) ::unlink(name_.c_str());
    }
    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return save_steps.close(fd) == 0;
    }
    bool rename_to(const char* target) {
        renamed_ = save_steps.rename(name_.c_str(), target) == 0;
        return renamed_;
    }

private:
    std::string name_;
    int fd_ = -1;
    bool created_ = false;
    bool renamed_ = false;
};

bool write_all(int fd, const unsigned char* data, std::size_t size) {
    if (size == 0) return true;
    ssize_t n = save_steps.write(fd, data, size);
    return n >= 0 && static_cast<std::size_t>(n) == size;
}

// Syncs the directory that holds `path`, where the rename took place.
void sync_directory(const char* path) {
    std::string dir(path);
    std::size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);  // best effort: the new file is already complete and in place
    ::close(fd);
}

bool save_to(Pantry& p, const char* path) {
    if (write_data_file(path, p.start)) return true;
    p.con.write("cannot open file\n");
    p.con.wait_key();
    return false;
}

}  // namespace

SaveSteps save_steps = {open_file, ::write, ::fsync, ::close, ::rename};

bool write_data_file(const char* path, const groceryItem* start) {
    TempFile tmp(path);
    if (!tmp.ok()) return false;
    std::vector<unsigned char> chunk(kChunkRecords * kRecordSize);
    std::size_t used = 0;
    for (const groceryItem* item = start; item != nullptr; item = item->next) {
        encode_record(*item, chunk.data() + used);
        used += kRecordSize;
        if (used == chunk.size()) {
            if (!write_all(tmp.fd(), chunk.data(), used)) return false;
            used = 0;
        }
    }
    if (!write_all(tmp.fd(), chunk.data(), used)) return false;
    if (save_steps.fsync(tmp.fd()) != 0) return false;
    if (!tmp.close()) return false;
    if (!tmp.rename_to(path)) return false;
    sync_directory(path);
    return true;
}

void order_and_link(groceryItem* items, std::size_t n, groceryItem*& start, groceryItem*& last) {
    // order[k] is the file position of the record that stands k-th in the list.
    // Starting from reverse file order, a stable sort by name puts equal names
    // in the reverse of their file order, as inserting one by one would.
    std::vector<uint32_t> order(n);
    for (std::size_t k = 0; k < n; k++) order[k] = static_cast<uint32_t>(n - 1 - k);
    std::stable_sort(order.begin(), order.end(), [items](uint32_t a, uint32_t b) {
        return std::strcmp(items[a].item_Name, items[b].item_Name) < 0;
    });
    // Move the records into place by following the permutation's cycles.
    for (std::size_t k = 0; k < n; k++) {
        if (order[k] == k) continue;
        groceryItem held = items[k];
        std::size_t j = k;
        while (order[j] != k) {
            std::size_t from = order[j];
            items[j] = items[from];
            order[j] = static_cast<uint32_t>(j);
            j = from;
        }
        items[j] = held;
        order[j] = static_cast<uint32_t>(j);
    }
    for (std::size_t k = 0; k < n; k++) {
        items[k].prior = k > 0 ? &items[k - 1] : nullptr;
        items[k].next = k + 1 < n ? &items[k + 1] : nullptr;
    }
    start = n > 0 ? &items[0] : nullptr;
    last = n > 0 ? &items[n - 1] : nullptr;
}

bool read_data_file(int fd, groceryItem*& start, groceryItem*& last) {
    release_list(start, last);
    struct stat st;
    if (fstat(fd, &st) != 0) return true;
    std::size_t capacity = static_cast<std::size_t>(st.st_size) / kRecordSize;
    groceryItem* items = allocate_items(capacity);
    if (items == nullptr) return false;
    std::vector<unsigned char> chunk(kChunkRecords * kRecordSize);
    std::size_t n = 0;
    std::size_t have = 0;  // bytes of a record begun at the end of the last read
    while (n < capacity) {
        ssize_t got;
        do {
            got = ::read(fd, chunk.data() + have, chunk.size() - have);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) break;
        have += static_cast<std::size_t>(got);
        std::size_t whole = have / kRecordSize;
        for (std::size_t r = 0; r < whole && n < capacity; r++) {
            decode_record(chunk.data() + r * kRecordSize, items[n++]);
        }
        std::size_t rest = have - whole * kRecordSize;
        std::memmove(chunk.data(), chunk.data() + whole * kRecordSize, rest);
        have = rest;
    }
    order_and_link(items, n, start, last);
    return true;
}

bool save(Pantry& p) {
    if (!save_to(p, kDataFile)) return false;
    p.con.write("\n           saved grocdat3...");
    return true;
}

bool saveDataBackup(Pantry& p) {
    if (!save_to(p, kBackupFile)) return false;
    p.con.write("\n           saved grocdat3.bak - press a key to continue");
    p.con.wait_key();
    return true;
}

bool load(Pantry& p) {
    int fd = ::open(kDataFile, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        p.con.write("cannot open file\n");
        return false;
    }
    bool enough_memory = read_data_file(fd, p.start, p.last);
    ::close(fd);
    if (!enough_memory) {
        p.con.write("out of memory");
        return true;
    }
    p.con.write("                loaded file - press a key to continue");
    p.con.wait_key();
    return true;
}
