// The data file: records written through a safe file, so a full disk or a
// failed write never leaves a half-written "grocdat3", and read back in the
// list's order.
#include "store/datafile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "store/list.h"
#include "store/list_order.h"
#include "store/record.h"

namespace {

constexpr std::size_t kChunkRecords = 366;  // about 64 KiB of records per read
// About 1 MiB of records per write: fewer, larger writes cost the kernel less.
constexpr std::size_t kWriteChunkRecords = 5858;

// The number of records from `start` on, counted up to `most`.
std::size_t records_up_to(const groceryItem* start, std::size_t most) {
    std::size_t n = 0;
    for (const groceryItem* item = start; item != nullptr && n < most; item = item->next) n++;
    return n;
}

// Decodes each whole record of `fd`, at most `capacity`, from the file
// position on, into items[0], items[1], ... and hands its name to `names` at
// once, while the record is still in the cache. Each position is linked to its
// neighbours as it is filled: the records are later moved, their links not.
// Returns how many there were.
std::size_t read_records(FileSystem& fs, int fd, std::size_t capacity, groceryItem* items,
                         LoadOrder& names) {
    std::vector<unsigned char> chunk(kChunkRecords * kRecordSize);
    std::size_t n = 0;
    std::size_t have = 0;  // bytes of a record begun at the end of the last read
    while (n < capacity) {
        ssize_t got;
        do {
            got = fs.read(fd, chunk.data() + have, chunk.size() - have);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) break;
        have += static_cast<std::size_t>(got);
        std::size_t whole = have / kRecordSize;
        for (std::size_t r = 0; r < whole && n < capacity; r++, n++) {
            decode_record(chunk.data() + r * kRecordSize, items[n]);
            link_at(items, n, capacity);
            names.add();
        }
        std::size_t rest = have - whole * kRecordSize;
        std::memmove(chunk.data(), chunk.data() + whole * kRecordSize, rest);
        have = rest;
    }
    if (n > 0) items[n - 1].next = nullptr;
    return n;
}

// Moves the n records of a block, their positions already linked, into list
// order.
void order_block(groceryItem* items, std::size_t n, LoadOrder& names, groceryItem*& start,
                 groceryItem*& last) {
    std::vector<uint32_t> order = names.finish();
    place_in_order(items, order);
    std::vector<uint32_t>().swap(order);
    start = n > 0 ? &items[0] : nullptr;
    last = n > 0 ? &items[n - 1] : nullptr;
}

// Writes `size` bytes from `bytes` in pieces of about 1 MiB, which cost the
// kernel less than one huge write or many small ones.
bool write_bytes(SafeFile& out, const unsigned char* bytes, std::size_t size) {
    constexpr std::size_t kPiece = kWriteChunkRecords * kRecordSize;
    for (std::size_t at = 0; at < size; at += kPiece) {
        if (!out.write(bytes + at, std::min(kPiece, size - at))) return false;
    }
    return true;
}

// prepare_data_file of records already encoded.
bool prepare_bytes(SafeFile& out, const char* path, const unsigned char* bytes, std::size_t size,
                   mode_t new_mode, const char* mode_from = nullptr) {
    return out.create(path, Links::kFollow, new_mode, mode_from) && write_bytes(out, bytes, size) &&
           out.sync();
}

}  // namespace

RecordBlock::~RecordBlock() {
    std::free(data_);
}

RecordBlock::RecordBlock(RecordBlock&& other) noexcept
    : data_(other.data_), n_(other.n_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.n_ = other.capacity_ = 0;
}

RecordBlock& RecordBlock::operator=(RecordBlock&& other) noexcept {
    if (this != &other) {
        std::free(data_);
        data_ = other.data_;
        n_ = other.n_;
        capacity_ = other.capacity_;
        other.data_ = nullptr;
        other.n_ = other.capacity_ = 0;
    }
    return *this;
}

groceryItem RecordBlock::operator[](std::size_t k) const {
    groceryItem item = {};
    decode_record(record(k), item);
    return item;
}

bool RecordBlock::resize(std::size_t n) {
    if (n > capacity_) {
        // realloc moves a large block's pages rather than copying them.
        std::size_t grown = std::max(n, capacity_ + capacity_ / 2);
        if (grown > SIZE_MAX / kRecordSize) return false;
        void* bigger = std::realloc(data_, grown * kRecordSize);
        if (bigger == nullptr) return false;
        data_ = static_cast<unsigned char*>(bigger);
        capacity_ = grown;
    }
    n_ = n;
    return true;
}

unsigned char* RecordBlock::add() {
    return resize(n_ + 1) ? record(n_ - 1) : nullptr;
}

void RecordBlock::clear() {
    std::free(data_);
    data_ = nullptr;
    n_ = capacity_ = 0;
}

std::vector<uint32_t> list_order(const RecordBlock& block) {
    const std::size_t n = block.size();
    LoadOrder names(RecordNames{block.record(0) + kOffName, kRecordSize}, n);
    for (std::size_t k = 0; k < n; k++) names.add();
    return names.finish();
}

bool write_records(SafeFile& out, const groceryItem* start) {
    const std::size_t chunk_size = records_up_to(start, kWriteChunkRecords) * kRecordSize;
    std::unique_ptr<unsigned char[]> chunk(new (std::nothrow) unsigned char[chunk_size]);
    if (!chunk) {
        errno = ENOMEM;  // a failed save like any other
        return false;
    }
    std::size_t used = 0;
    for (const groceryItem* item = start; item != nullptr; item = item->next) {
        encode_record(*item, chunk.get() + used);
        used += kRecordSize;
        if (used == chunk_size) {
            if (!out.write(chunk.get(), used)) return false;
            used = 0;
        }
    }
    return out.write(chunk.get(), used);
}

bool prepare_data_file(SafeFile& out, const char* path, const groceryItem* start, mode_t new_mode,
                       const char* mode_from) {
    return out.create(path, Links::kFollow, new_mode, mode_from) && write_records(out, start) &&
           out.sync();
}

bool write_data_file(FileSystem& fs, const char* path, const groceryItem* start, mode_t new_mode,
                     const char* mode_from) {
    SafeFile out(fs);
    return prepare_data_file(out, path, start, new_mode, mode_from) && out.commit();
}

namespace {

// Makes the safe file of a path ready to commit, with the mode of the regular
// file `mode_from` when given: the records written and synced.
using Prepare = std::function<bool(SafeFile& out, const char* path, const char* mode_from)>;

SaveResult save_with(FileSystem& fs, const std::string& path, const Prepare& prepare,
                     SaveFailure& failure,
                     const std::function<bool(SaveFailure&)>& before_replace) {
    // The new file is complete and synced before anything else changes, and
    // what must last before the old file goes has lasted before the rename.
    SafeFile out(fs);
    failure = {path, 0};
    if (!prepare(out, path.c_str(), nullptr)) {
        failure.error = errno;
        return SaveResult::kNothingSaved;
    }
    if (before_replace && !before_replace(failure)) return SaveResult::kNothingSaved;
    if (!out.commit()) {
        failure = {path, errno};
        return SaveResult::kNothingSaved;
    }
    // The backup takes the data file's mode, owner and group at every save,
    // so that the copy is never more open than the records.
    failure = {path + kBackupSuffix, 0};
    SafeFile backup(fs);
    if (!prepare(backup, failure.file.c_str(), path.c_str()) || !backup.commit()) {
        failure.error = errno;
        return SaveResult::kDataFileOnly;
    }
    failure = {};
    return SaveResult::kSaved;
}

}  // namespace

SaveResult save_records(FileSystem& fs, const std::string& path, const groceryItem* start,
                        SaveFailure& failure,
                        const std::function<bool(SaveFailure&)>& before_replace) {
    // Each file is encoded as it is written, a piece at a time in memory the
    // cache holds: that costs less than one block of every record, whose
    // pages would all be fresh.
    auto prepare = [start](SafeFile& out, const char* file, const char* mode_from) {
        return prepare_data_file(out, file, start, default_file_mode(), mode_from);
    };
    return save_with(fs, path, prepare, failure, before_replace);
}

SaveResult save_records(FileSystem& fs, const std::string& path, const RecordBlock& records,
                        SaveFailure& failure,
                        const std::function<bool(SaveFailure&)>& before_replace) {
    const std::size_t size = records.size() * kRecordSize;
    auto prepare = [&records, size](SafeFile& out, const char* file, const char* mode_from) {
        return prepare_bytes(out, file, records.record(0), size, default_file_mode(), mode_from);
    };
    return save_with(fs, path, prepare, failure, before_replace);
}

LoadResult load_data_file(FileSystem& fs, const char* path, groceryItem*& start,
                          groceryItem*& last) {
    // Without O_NONBLOCK a FIFO would hold the open until a writer came.
    OpenFile in(fs, fs.open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0));
    if (!in.is_open()) return errno == ENOENT ? LoadResult::kMissing : LoadResult::kCannotOpen;
    struct stat st;
    if (fs.fstat(in.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return LoadResult::kCannotOpen;
    return read_data_file(fs, in.fd(), start, last) ? LoadResult::kLoaded
                                                    : LoadResult::kOutOfMemory;
}

void order_and_link(groceryItem* items, std::size_t n, groceryItem*& start, groceryItem*& last) {
    LoadOrder names(items, n);
    for (std::size_t k = 0; k < n; k++) {
        names.add();
        link_at(items, k, n);
    }
    order_block(items, n, names, start, last);
}

bool read_data_file(FileSystem& fs, int fd, groceryItem*& start, groceryItem*& last) {
    release_list(start, last);
    struct stat st;
    if (fs.fstat(fd, &st) != 0) return true;
    std::size_t capacity = static_cast<std::size_t>(st.st_size) / kRecordSize;
    if (capacity == 0) return true;
    if (capacity >= kMaxLoadRecords) return false;
    groceryItem* items = allocate_items(capacity);
    if (items == nullptr) return false;
    std::size_t n = 0;
    try {
        // The order comes from the very names decoded, in the one read of the
        // file, so a file rewritten meanwhile still gives a list in order.
        LoadOrder names(items, capacity);
        n = read_records(fs, fd, capacity, items, names);
        order_block(items, n, names, start, last);
    } catch (const std::bad_alloc&) {
        start = last = nullptr;
        for (std::size_t k = 0; k < capacity; k++) release_item(&items[k]);
        return false;
    }
    for (std::size_t k = n; k < capacity; k++) release_item(&items[k]);
    return true;
}
