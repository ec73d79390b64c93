// Whole-file reads, the data file's load, and safe writes of text files.
#include "data/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/datafile.h"
#include "store/list.h"

namespace {

// An open descriptor, closed when it goes.
struct Fd {
    int fd;
    bool owned;
    explicit Fd(int f, bool own = true) : fd(f), owned(own) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (owned && fd >= 0) ::close(fd);
    }
};

std::string failure(const std::string& what, const std::string& path) {
    return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string directory_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

HeldList::~HeldList() {
    release_list(start, last);
}

bool read_whole_file(const std::string& path, std::string& bytes, std::string& error) {
    bool std_in = path == "-";
    Fd in(std_in ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC), !std_in);
    if (in.fd < 0) {
        error = failure("open", path);
        return false;
    }
    bytes.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(in.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = failure("read", path);
            return false;
        }
        if (n == 0) return true;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
}

bool load_list(const std::string& path, bool missing_ok, HeldList& list, std::string& error) {
    release_list(list.start, list.last);
    Fd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) {
        if (errno == ENOENT && missing_ok) return true;
        error = failure("open", path);
        return false;
    }
    struct stat st;
    if (fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + " is not a data file";
        return false;
    }
    if (!read_data_file(in.fd, list.start, list.last)) {
        error = "out of memory reading " + path;
        return false;
    }
    return true;
}

bool write_file_safely(const std::string& path, std::string_view text, std::string& error) {
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
        tmp = path + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(attempt);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = failure("create a file beside", path);
        return false;
    }
    bool ok = write_all(fd, text.data(), text.size()) && fsync(fd) == 0;
    if (!ok) error = failure("write", tmp);
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = failure("write", tmp);
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = failure("rename " + tmp + " to", path);
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    Fd dir(::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0) fsync(dir.fd);  // best effort: the new file is complete and in place
    return true;
}
