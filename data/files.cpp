// Whole-file reads, the data file's load, and safe writes of text files.
#include "data/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "store/datafile.h"
#include "store/list.h"
#include "store/record.h"
#include "store/safe_file.h"

namespace {

// A piece is not a whole number of records: 65536 bytes hold 366 records of 179 bytes and 22 bytes
// more, so each reader here must carry a cut record over to the next piece.
constexpr std::size_t kPiece = 65536;  // bytes of the data file read at a time

// The reason comes from errno, so call this straight after the step that failed, before another
// call can change it.
std::string failure(const std::string& what, const std::string& path) {
    return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

// Hands each piece read from the open file `fd` to `on_piece`.
bool read_pieces(FileSystem& fs, int fd, const std::string& path,
                 const std::function<bool(std::string_view)>& on_piece, std::string& error) {
    char buf[65536];
    for (;;) {
        ssize_t n = fs.read(fd, buf, sizeof buf);
        // A signal came before any byte was read; nothing is lost by asking again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = failure("read", path);
            return false;
        }
        // The end of the file and a callback that wants no more both count as success. The test
        // for 0 comes first, so `on_piece` is never handed an empty piece.
        if (n == 0 || !on_piece(std::string_view(buf, static_cast<std::size_t>(n)))) return true;
    }
}

}  // namespace

HeldList::~HeldList() {
    release_list(start, last);
}

bool read_in_pieces(FileSystem& fs, const std::string& path,
                    const std::function<bool(std::string_view)>& on_piece, std::string& error) {
    // Only the exact name "-" means standard input; a file of that name can still be reached as
    // "./-".
    if (path == "-") return read_pieces(fs, 0, path, on_piece, error);
    OpenFile in(fs, fs.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0));
    if (!in.is_open()) {
        error = failure("open", path);
        return false;
    }
    return read_pieces(fs, in.fd(), path, on_piece, error);
}

bool read_record_bytes(FileSystem& fs, const std::string& path,
                       const std::function<void(const unsigned char*)>& on_record,
                       std::size_t& rest, std::string& error) {
    unsigned char cut[kRecordSize];  // the start of a record the last piece ended in
    rest = 0;
    // With full pieces, the first leaves 22 bytes in `cut`. The second gives 157 to complete that
    // record, then 365 whole ones, and leaves 44. Once the reading is over, `rest` is the length
    // of the partial last record.
    auto take = [&](std::string_view piece) {
        auto bytes = reinterpret_cast<const unsigned char*>(piece.data());
        std::size_t at = 0;
        if (rest > 0) {
            // A short piece may not complete the record: with 100 bytes held and 30 new ones,
            // `rest` becomes 130 and the next piece goes on from there.
            at = std::min(kRecordSize - rest, piece.size());
            std::memcpy(cut + rest, bytes, at);
            rest += at;
            if (rest < kRecordSize) return true;
            on_record(cut);
            rest = 0;
        }
        // These records are handed over where they lie in the read buffer, which the next read
        // overwrites, so `on_record` must copy what it wants to keep.
        for (; piece.size() - at >= kRecordSize; at += kRecordSize) on_record(bytes + at);
        rest = piece.size() - at;
        // The loop above stops with less than one record left, so the bytes fit in `cut`.
        std::memcpy(cut, bytes + at, rest);
        return true;
    };
    return read_in_pieces(fs, path, take, error);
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

bool open_data_file(FileSystem& fs, const std::string& path, bool missing_ok, OpenFile& in,
                    std::string& error) {
    // Without O_NONBLOCK a FIFO would hold the open until a writer came.
    in.reset(fs.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0));
    if (!in.is_open()) {
        // This success leaves `in` closed, so a caller that allows a missing file must ask
        // is_open() before reading.
        if (errno == ENOENT && missing_ok) return true;
        error = failure("open", path);
        return false;
    }
    struct stat st;
    // A directory can be opened for reading, so the open alone does not refuse it. The message
    // gives no errno text, as a file of the wrong kind sets none.
    if (fs.fstat(in.fd(), &st) != 0 || !S_ISREG(st.st_mode)) {
        in.reset(-1);
        error = path + " is not a data file";
        return false;
    }
    return true;
}

bool pass_over_record_bytes(
    FileSystem& fs, const OpenFile& in, const std::string& path,
    const std::function<void(const unsigned char* records, std::size_t n)>& on_records,
    std::string& error) {
    // The load sizes its block by the file at the start and reads no more
    // records than that, whatever is appended meanwhile.
    struct stat st;
    if (fs.fstat(in.fd(), &st) != 0) return true;
    // The division drops a partial last record: 179100 bytes give 1000 records, and the last 100
    // bytes are not counted.
    std::size_t left = static_cast<std::size_t>(st.st_size) / kRecordSize;
    if (left >= kMaxLoadRecords) {
        error = "out of memory reading " + path;
        return false;
    }
    // Room for a piece after the start of a record the last piece cut.
    std::vector<unsigned char> buf(kRecordSize + kPiece);
    std::size_t have = 0;
    while (left > 0) {
        // Whenever the loop comes back here, `have` is less than one record, so a full piece still
        // fits behind it.
        ssize_t got = fs.read(in.fd(), buf.data() + have, kPiece);
        if (got < 0 && errno == EINTR) continue;
        // An early end and a failed read both stop the pass without an error; the records already
        // handed over stand.
        if (got <= 0) break;
        have += static_cast<std::size_t>(got);
        // The file may have grown since its size was taken, so `left` caps what is handed over.
        const std::size_t whole = std::min(have / kRecordSize, left);
        if (whole > 0) on_records(buf.data(), whole);
        left -= whole;
        const std::size_t at = whole * kRecordSize;
        // When no record is complete yet, `at` is 0 and the bytes are moved onto themselves, which
        // memmove allows and memcpy does not.
        std::memmove(buf.data(), buf.data() + at, have - at);
        have -= at;
    }
    return true;
}

bool pass_over_records(FileSystem& fs, const OpenFile& in, const std::string& path,
                       const std::function<void(const groceryItem&)>& on_record,
                       std::string& error) {
    // One item serves for all the records, each decoded over the one before, so `on_record` must
    // copy what it keeps.
    groceryItem item = {};
    auto decode_each = [&item, &on_record](const unsigned char* records, std::size_t n) {
        for (std::size_t k = 0; k < n; k++) {
            decode_record(records + k * kRecordSize, item);
            on_record(item);
        }
    };
    return pass_over_record_bytes(fs, in, path, decode_each, error);
}

bool load_list(FileSystem& fs, const std::string& path, bool missing_ok, HeldList& list,
               std::string& error) {
    // The old records go before the open is tried, so a failed load does not keep them.
    release_list(list.start, list.last);
    OpenFile in(fs, -1);
    if (!open_data_file(fs, path, missing_ok, in, error)) return false;
    if (!in.is_open()) return true;
    return load_open_list(fs, in, path, list, error);
}

bool load_open_list(FileSystem& fs, const OpenFile& in, const std::string& path, HeldList& list,
                    std::string& error) {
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
    // The commit is tried only after the write has succeeded, so an incomplete text never takes
    // the place of `path`.
    if (out.write(text.data(), text.size()) && out.commit()) return true;
    error = failure("write", path);
    return false;
}
