// The data file: records written through a safe file, so a full disk or a
// failed write never leaves a half-written "grocdat3", and read back in the
// list's order.
#include "store/datafile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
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

constexpr std::size_t kMaxRecords = 0x80000000u;  // list positions leave the top bit free
constexpr std::size_t kWriteAhead = 16;  // records whose place is fetched ahead of decoding

// The name field of a record as decode_record gives it.
void record_name(const unsigned char* record, char (&name)[kTextSize]) {
    const char* field = reinterpret_cast<const char*>(record + kOffName);
    std::size_t n = strnlen(field, kTextSize - 1);
    std::memcpy(name, field, n);
    std::memset(name + n, 0, kTextSize - n);
}

// Hands each whole record of `fd`, at most `limit`, to use(record, position)
// and returns how many there were. Reads from `offset` on with pread, leaving
// the file position alone, or from the file position when `offset` is -1.
template <typename Use>
std::size_t read_records(int fd, off_t offset, std::size_t limit, Use use) {
    std::vector<unsigned char> chunk(kChunkRecords * kRecordSize);
    std::size_t n = 0;
    std::size_t have = 0;  // bytes of a record begun at the end of the last read
    while (n < limit) {
        ssize_t got;
        do {
            std::size_t room = chunk.size() - have;
            got = offset < 0 ? ::read(fd, chunk.data() + have, room)
                             : ::pread(fd, chunk.data() + have, room,
                                       offset + static_cast<off_t>(n * kRecordSize + have));
        } while (got < 0 && errno == EINTR);
        if (got <= 0) break;
        have += static_cast<std::size_t>(got);
        std::size_t whole = have / kRecordSize;
        for (std::size_t r = 0; r < whole && n < limit; r++, n++) {
            use(chunk.data() + r * kRecordSize, n);
        }
        std::size_t rest = have - whole * kRecordSize;
        std::memmove(chunk.data(), chunk.data() + whole * kRecordSize, rest);
        have = rest;
    }
    return n;
}

enum class Loaded { kDone, kOutOfMemory, kChanged };

// The load of a regular file: a first read takes only the names and works out
// the list order, a second decodes each record straight into its place in one
// block, so no record is ever moved and no second block is needed. kChanged,
// with nothing loaded, when the second read finds fewer records.
Loaded read_twice(int fd, off_t at, std::size_t capacity, groceryItem*& start, groceryItem*& last) {
    LoadOrder names(capacity);
    char name[kTextSize];
    std::size_t n = read_records(fd, at, capacity, [&](const unsigned char* record, std::size_t) {
        record_name(record, name);
        names.add(name);
    });
    ListOrder list = names.finish();
    std::vector<uint32_t> place(n);  // the list position of each record of the file
    for (std::size_t k = 0; k < n; k++) place[list.order[k]] = static_cast<uint32_t>(k);
    std::vector<uint32_t>().swap(list.order);
    if (n == 0) return Loaded::kDone;

    groceryItem* items = allocate_items(n);
    if (items == nullptr) return Loaded::kOutOfMemory;
    try {
        std::size_t got = read_records(fd, at, n, [&](const unsigned char* record, std::size_t f) {
            if (f + kWriteAhead < n) {
                const char* ahead = reinterpret_cast<const char*>(&items[place[f + kWriteAhead]]);
                for (std::size_t off = 0; off < sizeof(groceryItem); off += 64) {
                    __builtin_prefetch(ahead + off, 1);
                }
            }
            decode_record(record, items[place[f]]);
            link_at(items, place[f], n);
        });
        if (got != n) {
            for (std::size_t k = 0; k < n; k++) release_item(&items[k]);
            return Loaded::kChanged;
        }
        sort_ties(items, n, list.ties);
    } catch (const std::bad_alloc&) {
        for (std::size_t k = 0; k < n; k++) release_item(&items[k]);
        throw;
    }
    start = &items[0];
    last = &items[n - 1];
    return Loaded::kDone;
}

// The load of any other file: one read in file order, then the records are
// moved into list order within their block.
bool read_once(int fd, std::size_t capacity, groceryItem*& start, groceryItem*& last) {
    groceryItem* items = allocate_items(capacity);
    if (items == nullptr) return false;
    std::size_t n = read_records(fd, -1, capacity, [&](const unsigned char* record, std::size_t k) {
        decode_record(record, items[k]);
    });
    try {
        order_and_link(items, n, start, last);
    } catch (const std::bad_alloc&) {
        for (std::size_t k = 0; k < capacity; k++) release_item(&items[k]);
        return false;
    }
    for (std::size_t k = n; k < capacity; k++) release_item(&items[k]);
    return true;
}

}  // namespace

bool write_records(SafeFile& out, const groceryItem* start) {
    const std::size_t chunk_size = records_up_to(start, kWriteChunkRecords) * kRecordSize;
    std::unique_ptr<unsigned char[]> chunk(new (std::nothrow) unsigned char[chunk_size]);
    if (!chunk) return false;  // out of memory: a failed save like any other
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

bool prepare_data_file(SafeFile& out, const char* path, const groceryItem* start, mode_t new_mode) {
    return out.create(path, Links::kFollow, new_mode) && write_records(out, start) && out.sync();
}

bool write_data_file(const char* path, const groceryItem* start, mode_t new_mode) {
    SafeFile out;
    return prepare_data_file(out, path, start, new_mode) && out.commit();
}

LoadResult load_data_file(const char* path, groceryItem*& start, groceryItem*& last) {
    // Without O_NONBLOCK a FIFO would hold the open until a writer came.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? LoadResult::kMissing : LoadResult::kCannotOpen;
    struct stat st;
    LoadResult result = LoadResult::kCannotOpen;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        result = read_data_file(fd, start, last) ? LoadResult::kLoaded : LoadResult::kOutOfMemory;
    }
    ::close(fd);
    return result;
}

void order_and_link(groceryItem* items, std::size_t n, groceryItem*& start, groceryItem*& last) {
    LoadOrder names(n);
    for (std::size_t k = 0; k < n; k++) names.add(items[k].item_Name);
    ListOrder list = names.finish();
    place_in_order(items, list.order);
    for (std::size_t k = 0; k < n; k++) link_at(items, k, n);
    sort_ties(items, n, list.ties);
    start = n > 0 ? &items[0] : nullptr;
    last = n > 0 ? &items[n - 1] : nullptr;
}

bool read_data_file(int fd, groceryItem*& start, groceryItem*& last) {
    release_list(start, last);
    struct stat st;
    if (fstat(fd, &st) != 0) return true;
    std::size_t capacity = static_cast<std::size_t>(st.st_size) / kRecordSize;
    if (capacity >= kMaxRecords) return false;
    try {
        off_t at = lseek(fd, 0, SEEK_CUR);
        if (at >= 0 && S_ISREG(st.st_mode)) {
            Loaded loaded = read_twice(fd, at, capacity, start, last);
            if (loaded != Loaded::kChanged) return loaded == Loaded::kDone;
        }
        return read_once(fd, capacity, start, last);
    } catch (const std::bad_alloc&) {
        return false;
    }
}
