// The archive's rows, where its whole rows end, and appending to it. The
// archive only grows, so it is appended to in place rather than replaced: a
// crash leaves every earlier row whole, and at worst a last row cut short.
#include "store/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "store/record_csv.h"
#include "store/safe_file.h"

namespace {

bool write_text(FileSystem& fs, int fd, std::string_view bytes) {
    return write_all(fs, fd, bytes.data(), bytes.size());
}

// Reads the whole file through `ends`; false when a read fails.
bool scan(FileSystem& fs, int fd, RowEnds& ends) {
    std::vector<char> chunk(64 * 1024);
    off_t at = 0;
    for (;;) {
        ssize_t n = fs.pread(fd, chunk.data(), chunk.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        ends.feed(chunk.data(), static_cast<std::size_t>(n));
        at += n;
    }
}

// Appends to the open archive `fd`; on failure the caller puts it back.
bool append(FileSystem& fs, int fd, off_t& kept, std::string_view rows) {
    RowEnds ends;
    if (!scan(fs, fd, ends)) return false;
    kept = static_cast<off_t>(ends.kept_length());
    if (fs.ftruncate(fd, kept) != 0) return false;
    std::string lead;
    if (kept == 0) lead = archive_header() + "\r\n";
    if (!ends.kept_ends_line()) lead = "\r\n";  // damage kept whole: the rows start a line
    return write_text(fs, fd, lead) && write_text(fs, fd, rows) && fs.fsync(fd) == 0;
}

}  // namespace

std::string archive_header() {
    return "removed_on," + csv_header();
}

std::string archive_row(std::string_view removed_on, const groceryItem& item) {
    return csv_field(removed_on) + ',' + csv_row(item);
}

void RowEnds::feed(const char* bytes, std::size_t size) {
    // A doubled quote inside a quoted field turns quoting off and on again,
    // so counting quotes is enough to know whether a line end is inside one.
    for (std::size_t k = 0; k < size; k++) {
        if (bytes[k] == '"') {
            quoted_ = !quoted_;
        } else if (bytes[k] == '\n') {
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

bool append_to_archive(FileSystem& fs, const char* path, std::string_view rows, mode_t new_mode) {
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
