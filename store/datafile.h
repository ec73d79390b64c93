// The data file "grocdat3" and its copy "grocdat3.bak": saving the list safely
// and loading it back in the list's order.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "store/file_system.h"
#include "store/item.h"
#include "store/record.h"
#include "store/safe_file.h"

constexpr const char* kDataFile = "grocdat3";
constexpr const char* kBackupSuffix = ".bak";  // the backup of any data file
constexpr const char* kBackupFile = "grocdat3.bak";
// The most records a load holds: list positions leave the top bit free.
constexpr std::size_t kMaxLoadRecords = 0x80000000u;

// Records encoded one after another, kRecordSize bytes each, in one block of
// memory freed when the holder goes. It grows in place where the system can
// move its pages rather than copy them, so that growing costs no second copy.
class RecordBlock {
public:
    RecordBlock() = default;
    ~RecordBlock();
    RecordBlock(RecordBlock&& other) noexcept;
    RecordBlock& operator=(RecordBlock&& other) noexcept;

    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    unsigned char* record(std::size_t k) { return data_ + k * kRecordSize; }
    const unsigned char* record(std::size_t k) const { return data_ + k * kRecordSize; }
    // The name of the k-th record, NUL-terminated within its field.
    const char* name(std::size_t k) const { return reinterpret_cast<const char*>(record(k)); }
    // The k-th record decoded, its links null.
    groceryItem operator[](std::size_t k) const;

    // Makes the block hold `n` records, the first of them as they were and
    // any new ones for the caller to fill (untouched, so that their pages
    // are faulted in only once, by the filling); false, with the block as it
    // was, when memory ran out.
    bool resize(std::size_t n);
    // Room for one more record at the end, for the caller to fill; null when
    // memory ran out.
    unsigned char* add();
    void clear();

private:
    unsigned char* data_ = nullptr;
    std::size_t n_ = 0, capacity_ = 0;
};

// The order a load would give the records of `block`: by name, equal names
// in the reverse of their place in the block. Element k is the place in the
// block of the record that stands k-th. Throws std::bad_alloc when memory
// runs out.
std::vector<uint32_t> list_order(const RecordBlock& block);

// Writes every record from `start` to `out`, one 179-byte record each, in list
// order. False when a write fails or memory runs out.
bool write_records(SafeFile& out, const groceryItem* start);

// Creates the safe file of `path` (links followed), writes every record from
// `start` to it and syncs it, ready for out.commit(). The file takes the
// mode, owner and group of the regular file `mode_from` when given, else of
// the file it replaces; a new file gets `new_mode`. False when a step fails;
// `path` is untouched.
bool prepare_data_file(SafeFile& out, const char* path, const groceryItem* start, mode_t new_mode,
                       const char* mode_from = nullptr);

// prepare_data_file, then the commit: `path` holds the records, or is
// untouched and false is returned.
bool write_data_file(FileSystem& fs, const char* path, const groceryItem* start,
                     mode_t new_mode = default_file_mode(), const char* mode_from = nullptr);

// How a save of the records and their backup ended.
enum class SaveResult {
    kSaved,         // the data file and then its backup hold the records
    kDataFileOnly,  // the data file holds them; the backup is as it was
    kNothingSaved,  // both are as they were
};

// Why a save did not complete: the file it could not write, and the system's
// reason (an errno).
struct SaveFailure {
    std::string file;
    int error = 0;
};

// The one save of a list: the data file `path` replaced safely, then its
// backup `path`.bak, which takes the data file's mode, owner and group.
// `before_replace`, when given, runs once the new data file is complete and
// synced and before it replaces the old one: what must last before the old
// records go (the archive's append); false from it fails the save, and it
// then says in its argument what failed. `failure` says what failed, unless
// kSaved is returned.
SaveResult save_records(FileSystem& fs, const std::string& path, const groceryItem* start,
                        SaveFailure& failure,
                        const std::function<bool(SaveFailure&)>& before_replace = nullptr);

// The same save of records already encoded in list order: the same bytes
// go to both files.
SaveResult save_records(FileSystem& fs, const std::string& path, const RecordBlock& records,
                        SaveFailure& failure,
                        const std::function<bool(SaveFailure&)>& before_replace = nullptr);

// How a load of the data file ended.
enum class LoadResult {
    kLoaded,       // the list holds the file's records
    kMissing,      // there is no such file (a dangling link included)
    kCannotOpen,   // it exists but cannot be opened, or is not a regular file
    kOutOfMemory,  // memory ran out; the list is empty
};

// Replaces the list by the records of the data file `path`. The open never
// blocks, and only a regular file is read.
LoadResult load_data_file(FileSystem& fs, const char* path, groceryItem*& start,
                          groceryItem*& last);

// Reads the whole records of the open file `fd`, from its file position on,
// into a list in the list's order: by name, records of equal name in the
// reverse of their file order, laid out one after another in that order. A
// partial last record is dropped. The file is read once; the order is worked
// out from the names as decoded, so it holds whatever the file does meanwhile.
// Returns false when memory ran out; the list is then empty.
bool read_data_file(FileSystem& fs, int fd, groceryItem*& start, groceryItem*& last);

// Places the `n` records of `items` (in file order) in list order, one after
// another in the same block, and links them.
void order_and_link(groceryItem* items, std::size_t n, groceryItem*& start, groceryItem*& last);
