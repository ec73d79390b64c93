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

// An open descriptor, closed when it goes.
struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads the whole file through `ends`; false when a read fails.
bool scan(int fd, RowEnds& ends) {
    std::vector<char> chunk(64 * 1024);
    off_t at = 0;
    for (;;) {
        ssize_t n = ::pread(fd, chunk.data(), chunk.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        ends.feed(chunk.data(), static_cast<std::size_t>(n));
        at += n;
    }
}

// Appends to the open archive `fd`; on failure the caller puts it back.
bool append(int fd, off_t& kept, std::string_view rows) {
    RowEnds ends;
    if (!scan(fd, ends)) return false;
    kept = static_cast<off_t>(ends.kept_length());
    if (ftruncate(fd, kept) != 0) return false;
    std::string lead;
    if (kept == 0) lead = archive_header() + "\r\n";
    if (!ends.kept_ends_line()) lead = "\r\n";  // damage kept whole: the rows start a line
    return write_all(fd, lead) && write_all(fd, rows) && fsync(fd) == 0;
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

bool append_to_archive(const char* path, std::string_view rows, mode_t new_mode) {
    bool created = false;
    // Non-blocking, so that a FIFO in the archive's place cannot hang the save.
    const int flags = O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK;
    Fd f(::open(path, flags));
    if (f.fd < 0 && errno == ENOENT) {
        // Under the folder lock nobody else creates it meanwhile; a dangling
        // link gets its target created.
        f.fd = ::open(path, flags | O_CREAT, 0600);
        created = f.fd >= 0;
        if (created) (void)fchmod(f.fd, new_mode);  // if refused, it stays private
    }
    if (f.fd < 0) return false;
    struct stat st;
    if (fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    off_t kept = st.st_size;
    // A new archive lasts only once its directory is synced.
    if (append(f.fd, kept, rows) && (!created || sync_directory(path))) return true;
    struct stat link;
    if (created && lstat(path, &link) == 0 && !S_ISLNK(link.st_mode)) {
        ::unlink(path);
    } else if (ftruncate(f.fd, created ? 0 : kept) == 0) {
        fsync(f.fd);  // best effort: the rows cut short are ignored by readers anyway
    }
    return false;
}
