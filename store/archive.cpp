// The archive's rows, where its whole rows end, and appending to it. The
// archive only grows, so it is appended to in place rather than replaced: a
// crash leaves every earlier row whole, and at worst a last row cut short.
#include "store/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <vector>

#include "store/datafile.h"
#include "store/record.h"
#include "store/record_csv.h"
#include "store/safe_file.h"

namespace {

bool write_text(FileSystem& fs, int fd, std::string_view bytes) {
    return write_all(fs, fd, bytes.data(), bytes.size());
}

// Counts how many times each of the rows it was given stands in the archive
// as a whole row, fed the file's bytes in order.
class RowCounter {
public:
    explicit RowCounter(const std::vector<std::string>& rows) {
        for (const std::string& r : rows) {
            held_[r] = 0;
            longest_ = std::max(longest_, r.size());
        }
    }

    void feed(const char* bytes, std::size_t size) {
        for (std::size_t k = 0; k < size; k++) {
            char c = bytes[k];
            if (c == '"') quoted_ = !quoted_;
            if (c == '\n' && !quoted_) {
                if (!row_.empty() && row_.back() == '\r') row_.pop_back();
                auto h = held_.find(row_);
                if (h != held_.end() && !too_long_) h->second++;
                row_.clear();
                too_long_ = false;
            } else if (row_.size() <= longest_) {
                row_ += c;  // a row longer than every one given matches none
            } else {
                too_long_ = true;
            }
        }
    }

    // True, once for each copy, while the archive holds copies of `row` that
    // no earlier call took.
    bool take(const std::string& row) {
        auto h = held_.find(row);
        if (h == held_.end() || h->second == 0) return false;
        h->second--;
        return true;
    }

private:
    std::map<std::string, std::size_t> held_;
    std::size_t longest_ = 0;
    std::string row_;
    bool quoted_ = false;
    bool too_long_ = false;
};

// Reads the whole file through `ends` and `counter`; false when a read fails.
bool scan(FileSystem& fs, int fd, RowEnds& ends, RowCounter& counter) {
    std::vector<char> chunk(64 * 1024);
    off_t at = 0;
    for (;;) {
        ssize_t n = fs.pread(fd, chunk.data(), chunk.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        ends.feed(chunk.data(), static_cast<std::size_t>(n));
        counter.feed(chunk.data(), static_cast<std::size_t>(n));
        at += n;
    }
}

// Appends to the open archive `fd` each row of `rows` that the archive does
// not already hold as often; on failure the caller puts it back.
bool append(FileSystem& fs, int fd, off_t& kept, const std::vector<std::string>& rows) {
    RowEnds ends;
    RowCounter held(rows);
    if (!scan(fs, fd, ends, held)) return false;
    kept = static_cast<off_t>(ends.kept_length());
    if (fs.ftruncate(fd, kept) != 0) return false;
    std::string text;
    if (kept == 0) text = archive_header() + "\r\n";
    if (!ends.kept_ends_line()) text = "\r\n";  // damage kept whole: the rows start a line
    for (const std::string& row : rows) {
        // Removed on that date and already there: a run killed after its
        // append, or the same records swept again after a restore.
        if (!held.take(row)) text += row + "\r\n";
    }
    return write_text(fs, fd, text) && fs.fsync(fd) == 0;
}

// True when `st` is the file at `path`.
bool same_file(FileSystem& fs, const struct stat& st, const std::string& path) {
    struct stat other;
    return fs.stat(path.c_str(), &other) == 0 && other.st_dev == st.st_dev &&
           other.st_ino == st.st_ino;
}

// Gives the archive the mode, and where the process may the owner and group,
// of the data file, so that it is never more open than the records.
void take_mode_of(FileSystem& fs, int fd, const std::string& data_file) {
    struct stat data;
    if (fs.stat(data_file.c_str(), &data) != 0 || !S_ISREG(data.st_mode)) return;
    give_owner_and_mode(fs, fd, data.st_uid, data.st_gid, data.st_mode & 07777);
}

}  // namespace

std::string archive_header(const CsvFormat& format) {
    return "removed_on" + (format.separator + csv_header(format));
}

std::string archive_row(std::string_view removed_on, const groceryItem& item,
                        const CsvFormat& format) {
    return csv_field(removed_on, format) + format.separator + csv_row(item, format);
}

std::size_t next_quote_or_line_end(const char* bytes, std::size_t from, std::size_t size) {
    constexpr uint64_t kEach = 0x0101010101010101u, kHigh = 0x80 * kEach;
    std::size_t k = from;
    // Eight bytes at a time: a byte equal to c is a zero byte of word ^ c, and
    // the lowest zero byte a word flags is always a true one.
    for (; k + 8 <= size; k += 8) {
        const uint64_t word = load_little_endian64(bytes + k);  // the first byte lowest
        const uint64_t quotes = word ^ ('"' * kEach), feeds = word ^ ('\n' * kEach);
        const uint64_t flags =
            ((quotes - kEach) & ~quotes & kHigh) | ((feeds - kEach) & ~feeds & kHigh);
        if (flags != 0) return k + static_cast<std::size_t>(__builtin_ctzll(flags)) / 8;
    }
    for (; k < size; k++) {
        if (bytes[k] == '"' || bytes[k] == '\n') return k;
    }
    return size;
}

void RowEnds::feed(const char* bytes, std::size_t size) {
    // A doubled quote inside a quoted field turns quoting off and on again,
    // so counting quotes is enough to know whether a line end is inside one.
    for (std::size_t k = next_quote_or_line_end(bytes, 0, size); k < size;
         k = next_quote_or_line_end(bytes, k + 1, size)) {
        if (bytes[k] == '"') {
            quoted_ = !quoted_;
        } else {
            last_line_end_ = seen_ + k + 1;
            if (!quoted_) whole_ = last_line_end_;
        }
    }
    seen_ += size;
}

std::size_t kept_length(std::string_view text) {
    RowEnds ends;
    ends.feed(text.data(), text.size());
    return ends.kept_length();
}

bool append_to_archive(FileSystem& fs, const char* path, const std::vector<std::string>& rows,
                       const std::string& data_file) {
    const mode_t new_mode = file_mode_or_default(fs, data_file.c_str());
    bool created = false;
    // Non-blocking, so that a FIFO in the archive's place cannot hang the save.
    const int flags = O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK;
    OpenFile f(fs, fs.open(path, flags, 0));
    if (!f.is_open() && errno == ENOENT) {
        // Under the folder lock nobody else creates it meanwhile; a dangling
        // link gets its target created.
        f.reset(fs.open(path, flags | O_CREAT, 0600));
        created = f.is_open();
        if (created) (void)fs.fchmod(f.fd(), new_mode);  // if refused, it stays private
    }
    if (!f.is_open()) return false;
    struct stat st;
    if (fs.fstat(f.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Rows appended into the data file or its backup would be lost with the
    // rename that replaces it, and damage it meanwhile.
    if (same_file(fs, st, data_file) || same_file(fs, st, data_file + kBackupSuffix)) {
        errno = EINVAL;
        return false;
    }
    take_mode_of(fs, f.fd(), data_file);
    off_t kept = st.st_size;
    // A new archive lasts only once its directory is synced.
    std::string file = follow_links(fs, path);
    if (append(fs, f.fd(), kept, rows) && (!created || sync_directory_of(fs, file))) return true;
    struct stat link;
    if (created && fs.lstat(path, &link) == 0 && !S_ISLNK(link.st_mode)) {
        fs.unlink(path);
    } else if (fs.ftruncate(f.fd(), created ? 0 : kept) == 0) {
        fs.fsync(f.fd());  // best effort: the rows cut short are ignored by readers anyway
    }
    return false;
}
