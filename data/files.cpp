// Whole-file reads, the data file's load, and safe writes of text files.
#include "data/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/datafile.h"
#include "store/list.h"
#include "store/safe_file.h"

namespace {

std::string failure(const std::string& what, const std::string& path) {
    return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

// Hands each piece read from the open file `fd` to `on_piece`.
bool read_pieces(FileSystem& fs, int fd, const std::string& path,
                 const std::function<bool(std::string_view)>& on_piece, std::string& error) {
    char buf[65536];
    for (;;) {
        ssize_t n = fs.read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = failure("read", path);
            return false;
        }
        if (n == 0 || !on_piece(std::string_view(buf, static_cast<std::size_t>(n)))) return true;
    }
}

}  // namespace

HeldList::~HeldList() {
    release_list(start, last);
}

bool read_in_pieces(FileSystem& fs, const std::string& path,
                    const std::function<bool(std::string_view)>& on_piece, std::string& error) {
    if (path == "-") return read_pieces(fs, 0, path, on_piece, error);
    OpenFile in(fs, fs.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0));
    if (!in.is_open()) {
        error = failure("open", path);
        return false;
    }
    return read_pieces(fs, in.fd(), path, on_piece, error);
}

bool read_whole_file(FileSystem& fs, const std::string& path, std::string& bytes,
                     std::string& error) {
    bytes.clear();
    return read_in_pieces(
        fs, path,
        [&bytes](std::string_view piece) {
            bytes.append(piece);
            return true;
        },
        error);
}

bool load_list(FileSystem& fs, const std::string& path, bool missing_ok, HeldList& list,
               std::string& error) {
    release_list(list.start, list.last);
    // Without O_NONBLOCK a FIFO would hold the open until a writer came.
    OpenFile in(fs, fs.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0));
    if (!in.is_open()) {
        if (errno == ENOENT && missing_ok) return true;
        error = failure("open", path);
        return false;
    }
    struct stat st;
    if (fs.fstat(in.fd(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + " is not a data file";
        return false;
    }
    if (!read_data_file(fs, in.fd(), list.start, list.last)) {
        error = "out of memory reading " + path;
        return false;
    }
    return true;
}

bool write_file_safely(FileSystem& fs, const std::string& path, std::string_view text,
                       std::string& error) {
    // A link at the name is replaced, never followed, as the program's reports are.
    SafeFile out(fs);
    if (!out.create(path, Links::kReplace, default_file_mode())) {
        error = failure("create a file beside", path);
        return false;
    }
    if (out.write(text.data(), text.size()) && out.commit()) return true;
    error = failure("write", path);
    return false;
}
