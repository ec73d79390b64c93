// Export in list order. A load orders records by name and turns each run of
// equal names round, so a file whose names never fall is in list order but
// for those runs: its rows are written as the records come, each run held
// and written backwards once its name ends. A run too long to hold is read
// again from the file, backwards. Output cannot be taken back, so the order
// is checked in a pass of its own before the first row; a file out of order
// costs that pass and a load.
#include "data/export.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/files.h"
#include "store/datafile.h"
#include "store/list_order.h"
#include "store/record.h"

namespace {

constexpr std::size_t kPieceRecords = 366;         // the whole records of a piece of 64 KiB
constexpr std::size_t kNameBytes = kTextSize - 1;  // what decoding keeps of a name

// Reads the records first .. first + n - 1 of `fd` into `to`; returns how
// many whole ones came, fewer at the end of the file or at a failed read.
std::size_t read_records_at(FileSystem& fs, int fd, std::size_t first, std::size_t n,
                            unsigned char* to) {
    const std::size_t want = n * kRecordSize;
    std::size_t have = 0;
    while (have < want) {
        ssize_t got =
            fs.pread(fd, to + have, want - have, static_cast<off_t>(first * kRecordSize + have));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        have += static_cast<std::size_t>(got);
    }
    return have / kRecordSize;
}

// name_key of the bytes of a name that decoding keeps: a record's name may
// have no NUL in its field, and from byte 29 on it counts for nothing.
uint64_t kept_name_key(const unsigned char* record, std::size_t at) {
    const uint64_t key = name_key(record + kOffName, at);
    return at + 8 <= kNameBytes ? key : key & ~(~uint64_t{0} >> (8 * (kNameBytes - at)));
}

// How the names of two encoded records compare: below 0, 0 or above 0.
int compare_names(const unsigned char* a, const unsigned char* b) {
    static_assert(kOffName + 32 <= kRecordSize, "four words of the name lie within the record");
    for (std::size_t at = 0; at < kNameBytes; at += 8) {
        const uint64_t x = kept_name_key(a, at), y = kept_name_key(b, at);
        if (x != y) return x < y ? -1 : 1;
        if ((x & 0xFF) == 0) return 0;  // the name ends within these bytes
    }
    return 0;
}

// A piece of the file, with the record before it kept in front of it, so
// that every record of the piece has the one before at hand.
struct Piece {
    Piece() : bytes((kPieceRecords + 1) * kRecordSize) {}
    unsigned char* record(std::size_t k) { return bytes.data() + (k + 1) * kRecordSize; }
    // The record before record k: the last of the piece before for record 0.
    unsigned char* before(std::size_t k) { return bytes.data() + k * kRecordSize; }
    // Keeps the last of the `n` records read as the one before the next piece.
    void keep_last(std::size_t n) { std::memcpy(bytes.data(), record(n - 1), kRecordSize); }
    std::vector<unsigned char> bytes;
};

// Takes records in file order, their names never falling, and writes their
// rows in list order: each run of equal names backwards once the next name
// differs. The last kPieceRecords records of a run are held; the rest of a
// longer run is read again from the file.
class RunWriter {
public:
    RunWriter(FileSystem& fs, int fd, CsvWriter& csv)
        : fs_(fs), fd_(fd), csv_(csv), held_(kPieceRecords) {}

    // Takes the next record, `before` being the one taken last (null for the
    // first). False when its name sorts before that one's or a run cannot be
    // read again.
    bool take(const unsigned char* record, const unsigned char* before) {
        if (run_ > 0) {
            const int cmp = compare_names(before, record);
            if (cmp > 0) return false;
            if (cmp < 0 && !write_run()) return false;
        }
        if (run_ == 0) run_first_ = taken_;
        head_ = head_ + 1 == held_.size() ? 0 : head_ + 1;
        decode_record(record, held_[head_]);
        held_count_ = std::min(held_count_ + 1, held_.size());
        run_++;
        taken_++;
        return true;
    }

    // Writes the run taken last. False when it cannot be read again.
    bool write_run() {
        for (std::size_t k = 0, at = head_; k < held_count_; k++) {
            csv_.row(held_[at]);
            at = at == 0 ? held_.size() - 1 : at - 1;
        }
        const bool read = run_ == held_count_ || write_again(run_first_, run_ - held_count_);
        run_ = held_count_ = 0;
        head_ = held_.size() - 1;  // a run starts at the first place, which stays in the cache
        return read;
    }

private:
    // Reads the `n` records from `first` on again and writes them last first.
    bool write_again(std::size_t first, std::size_t n) {
        groceryItem item = {};
        for (std::size_t end = first + n; end > first;) {
            const std::size_t from = end - std::min(kPieceRecords, end - first);
            if (read_records_at(fs_, fd_, from, end - from, again_.record(0)) != end - from) {
                return false;
            }
            for (std::size_t k = end - from; k-- > 0;) {
                decode_record(again_.record(k), item);
                csv_.row(item);
            }
            end = from;
        }
        return true;
    }

    FileSystem& fs_;
    int fd_;
    CsvWriter& csv_;
    std::vector<groceryItem> held_;  // the run's last records, a ring
    std::size_t head_ = kPieceRecords - 1, held_count_ = 0;
    std::size_t run_ = 0, run_first_ = 0;  // the run's length and its first record's place
    std::size_t taken_ = 0;
    Piece again_;
};

// Writes the rows of the `count` records of `fd`, whose names come in order,
// in list order. False, with `error` set, when the file has changed or cannot
// be read again.
bool write_in_order(FileSystem& fs, int fd, std::size_t count, const std::string& path,
                    CsvWriter& csv, std::ostream& out, std::string& error) {
    Piece piece;
    RunWriter runs(fs, fd, csv);
    std::size_t at = 0;
    bool read = true;
    while (read && at < count && out) {
        const std::size_t want = std::min(kPieceRecords, count - at);
        const std::size_t got = read_records_at(fs, fd, at, want, piece.record(0));
        for (std::size_t k = 0; k < got && read; k++) {
            read = runs.take(piece.record(k), at + k > 0 ? piece.before(k) : nullptr);
        }
        if (got < want) break;
        piece.keep_last(got);
        at += got;
    }
    read = read && runs.write_run();
    csv.flush();
    if (!read) error = path + " changed while it was written, or could not be read again";
    return read;
}

}  // namespace

bool names_in_list_order(FileSystem& fs, int fd, std::size_t capacity, std::size_t& count) {
    Piece piece;
    count = 0;
    while (count < capacity) {
        const std::size_t want = std::min(kPieceRecords, capacity - count);
        const std::size_t got = read_records_at(fs, fd, count, want, piece.record(0));
        for (std::size_t k = count == 0 ? 1 : 0; k < got; k++) {
            if (compare_names(piece.before(k), piece.record(k)) > 0) return false;
        }
        count += got;
        if (got < want) break;
        piece.keep_last(got);
    }
    return true;
}

bool export_data_file(FileSystem& fs, const std::string& path, const CsvFormat& format,
                      std::ostream& out, std::string& error) {
    OpenFile in(fs, -1);
    if (!open_data_file(fs, path, false, in, error)) return false;
    struct stat st;
    const std::size_t capacity =
        fs.fstat(in.fd(), &st) == 0 ? static_cast<std::size_t>(st.st_size) / kRecordSize : 0;
    if (capacity >= kMaxLoadRecords) {
        error = "out of memory reading " + path;
        return false;
    }
    std::size_t count = 0;
    if (!names_in_list_order(fs, in.fd(), capacity, count)) {
        // The check read with pread, so the load starts at the file's start.
        HeldList list;
        if (!load_open_list(fs, in, path, list, error)) return false;
        write_csv(list.start, out, format);
        return true;
    }
    CsvWriter csv(out, format);
    csv.header();
    return write_in_order(fs, in.fd(), count, path, csv, out, error);
}
