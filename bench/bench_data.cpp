// Benchmark data files and the two reference loads.
#include "bench_data.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "store/datafile.h"
#include "store/list.h"
#include "store/record.h"

namespace {

// Builds repeatable grocery files for the benchmarks, provides simple loads and passes to compare
// against, and runs other programs while measuring their memory. Files are generated from a seed,
// cached by shape and size, and kept in one temporary directory that lasts until remove_bench_dir.
// The reading floors share one chunked reader that hands over whole records. Child programs go
// through a small forked launcher once start_launcher has run, over two pipes whose ends are kept
// in file-level variables; before that, run_process starts them directly.
constexpr std::size_t kFewNames = 500;
// With 179-byte records, 366 of them take 65514 bytes, the most whole records that fit in 65536.
constexpr std::size_t kChunkRecords = 366;  // the same 64 KiB reads as the real load

const char* const kStores[] = {"Freshway",   "CornerMart", "BulkBarn",   "GreenGrocer",
                               "PennySaver", "MarketHall", "DailyFoods", "ValueStop"};
const char* const kCities[] = {"Eastside", "Westside", "Downtown", "Harbor", "Hillcrest"};
const char* const kComments[] = {"per-oz", "per-lb", "per-each", "per-pack"};
// Families of names that agree in their first 8 bytes or more, as numbered
// items and the kinds of one product do.
const char* const kPrefixes[] = {"item0000",         "milk-whole-",     "milk-skim-",
                                 "organic-apples-",  "chicken-breast-", "chicken-thighs-",
                                 "tomatoes-canned-", "yogurt-greek-"};
const char* const kBrands[] = {"BrandX", "HouseBrand", "Organica", "FarmFresh",
                               "Valley", "Sunrise",    "Northern", "Golden"};

// The message comes from errno, so call this right after the failing call, before anything else
// can change it.
[[noreturn]] void die(const char* what) {
    std::perror(what);
    std::exit(1);
}

// The directory is made on the first call and its path kept for the whole run. mkdtemp writes the
// final name over the X characters, so it needs the string's own buffer.
const std::string& bench_dir() {
    static std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base != nullptr ? base : "/tmp") + "/pantrovo-bench-XXXXXX";
        if (mkdtemp(tmpl.data()) == nullptr) die("mkdtemp");
        return tmpl;
    }();
    return dir;
}

// A lower-case word of 4 to 14 letters, like an item name typed as one word.
std::string random_name(std::mt19937_64& rng) {
    std::uniform_int_distribution<int> length(4, 14), letter('a', 'z');
    std::string name(length(rng), ' ');
    for (char& c : name) c = static_cast<char>(letter(rng));
    return name;
}

// N is deduced from the array, so a list can grow without a count to update beside it.
template <std::size_t N>
const char* pick(const char* const (&list)[N], std::mt19937_64& rng) {
    return list[rng() % N];
}

groceryItem random_item(const std::string& name, std::mt19937_64& rng) {
    groceryItem item{};
    set_text(item.item_Name, name);
    set_text(item.item_storeName, pick(kStores, rng));
    char date[kDateSize];
    // Years run from 2020 to 2025, and days stop at 28 so that each date exists in its month.
    // Remainders 3, 3 and 6 give 20230407.
    std::snprintf(date, sizeof date, "20%02d%02d%02d", static_cast<int>(20 + rng() % 6),
                  static_cast<int>(1 + rng() % 12), static_cast<int>(1 + rng() % 28));
    set_text(item.item_DatePurchased, date);
    set_text(item.item_City, pick(kCities, rng));
    set_text(item.item_Comments, pick(kComments, rng));
    set_text(item.item_Brand, pick(kBrands, rng));
    // Long enough that a sweep on the benchmarks' date removes nothing.
    item.item_days_until_expiration = static_cast<int16_t>(1000 + rng() % 60);
    item.item_quality_rating = static_cast<int16_t>(1 + rng() % 5);
    item.item_UnitCost = static_cast<float>(rng() % 1000) / 100.0f;
    item.item_actualprice_paid = static_cast<float>(rng() % 5000) / 100.0f;
    return item;
}

// A name of one of the families of kPrefixes with a suffix of 1 to 8 digits
// and letters.
std::string prefixed_name(std::mt19937_64& rng) {
    std::string name = pick(kPrefixes, rng);
    std::uniform_int_distribution<int> length(1, 8), symbol(0, 35);
    for (int k = length(rng); k > 0; k--) {
        // Values 0 to 9 become digits and 10 to 35 become letters: 10 gives 'a' and 35 gives 'z'.
        int c = symbol(rng);
        name += static_cast<char>(c < 10 ? '0' + c : 'a' + c - 10);
    }
    return name;
}

std::vector<std::string> names_of_shape(Shape shape, std::size_t n, std::mt19937_64& rng) {
    std::vector<std::string> names;
    names.reserve(n);
    if (shape == Shape::kLongPrefixes) {
        for (std::size_t k = 0; k < n; k++) names.push_back(prefixed_name(rng));
        return names;
    }
    if (shape == Shape::kFewNames) {
        std::vector<std::string> distinct;
        // The pool is drawn first and the purchases then pick from it, so 100000 records use each
        // name about 200 times.
        for (std::size_t k = 0; k < kFewNames; k++) distinct.push_back(random_name(rng));
        for (std::size_t k = 0; k < n; k++) names.push_back(distinct[rng() % kFewNames]);
        return names;
    }
    for (std::size_t k = 0; k < n; k++) names.push_back(random_name(rng));
    // Both remaining shapes are sorted here; only kRandomOrder is then shuffled.
    std::sort(names.begin(), names.end());  // bytewise, as the list orders them
    if (shape == Shape::kRandomOrder) std::shuffle(names.begin(), names.end(), rng);
    return names;
}

void write_shape(const std::string& path, Shape shape, std::size_t n) {
    // The seed depends only on size and shape, so the same build draws the same names again: 1000
    // records of kRandomOrder use seed 3001.
    std::mt19937_64 rng(n * 3 + static_cast<std::size_t>(shape));
    std::vector<std::string> names = names_of_shape(shape, n, rng);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) die(path.c_str());
    unsigned char record[kRecordSize];
    for (const std::string& name : names) {
        encode_record(random_item(name, rng), record);
        // With an element size of 1, fwrite returns bytes, so a partly written record is noticed
        // as well.
        if (std::fwrite(record, 1, sizeof record, f) != sizeof record) die(path.c_str());
    }
    close_synced(f);
}

// Calls `use` with each whole record of `fd`, read in 64 KiB chunks.
template <typename Use>
void for_each_record(int fd, Use use) {
    std::vector<unsigned char> chunk(kChunkRecords * kRecordSize);
    std::size_t have = 0;
    for (;;) {
        // New bytes go behind the part of a record carried over from the last read. That part is
        // shorter than one record, so there is room left and a result of 0 means end of file.
        ssize_t got = ::read(fd, chunk.data() + have, chunk.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        have += static_cast<std::size_t>(got);
        std::size_t whole = have / kRecordSize;
        for (std::size_t r = 0; r < whole; r++) use(chunk.data() + r * kRecordSize);
        // A read may stop inside a record. After 400 bytes, two records (358 bytes) are used and
        // 42 move to the front for the next read. When no record is whole, source and destination
        // coincide, which memmove allows.
        have -= whole * kRecordSize;
        std::memmove(chunk.data(), chunk.data() + whole * kRecordSize, have);
    }
}

// The value of `field` (in kB) in /proc/meminfo, or 0.
std::size_t meminfo_bytes(const std::string& field) {
    std::ifstream in("/proc/meminfo");
    std::string name;
    std::size_t kb = 0;
    while (in >> name >> kb) {
        if (name == field + ":") return kb * 1024;
        // Skips the rest of the line, such as the unit, so that the next extraction starts at a
        // field name.
        in.ignore(256, '\n');
    }
    // With 0 as the available memory, room_for turns down any file that has records.
    return 0;
}

}  // namespace

const char* shape_name(Shape shape) {
    switch (shape) {
        case Shape::kNameOrder: return "sorted";
        case Shape::kRandomOrder: return "random";
        case Shape::kFewNames: return "few";
        case Shape::kLongPrefixes: return "prefixes";
    }
    return "";
}

bool room_for(std::size_t n, std::string& why) {
    // Sizes are kept as double so that a very large n cannot overflow the products below.
    const double file = static_cast<double>(n) * kRecordSize;
    const double margin = 1.25;  // the order arrays of a load and some to spare
    struct statvfs disk;
    if (statvfs(bench_dir().c_str(), &disk) != 0) {
        why = "cannot tell the free disk space";
        return false;
    }
    // f_bavail counts the blocks open to ordinary users, without those reserved for root, in units
    // of f_frsize.
    const double free_disk = static_cast<double>(disk.f_bavail) * disk.f_frsize;
    const double free_memory = static_cast<double>(meminfo_bytes("MemAvailable"));
    // Writing the file needs its names in memory; loading it needs the nodes
    // beside the file's pages in the cache.
    const double memory = margin * (file + static_cast<double>(n) * sizeof(groceryItem));
    char text[160];
    // Disk is checked before memory, and `why` is left untouched when both suffice. A million
    // records make a 179 MB file and ask for about 224 MB of disk.
    if (free_disk < margin * file) {
        std::snprintf(text, sizeof text, "skipped: %.1f GB free on disk, %.1f GB needed",
                      free_disk / 1e9, margin * file / 1e9);
    } else if (free_memory < memory) {
        std::snprintf(text, sizeof text, "skipped: %.1f GB of memory available, %.1f GB needed",
                      free_memory / 1e9, memory / 1e9);
    } else {
        return true;
    }
    why = text;
    return false;
}

const std::string& data_file(Shape shape, std::size_t n) {
    static std::map<std::pair<Shape, std::size_t>, std::string> files;
    auto key = std::make_pair(shape, n);
    auto found = files.find(key);
    if (found != files.end()) return found->second;
    std::string path = bench_path(std::string(shape_name(shape)) + "_" + std::to_string(n));
    // The file is complete before its path enters the map, so a path found there belongs to a
    // finished file.
    write_shape(path, shape, n);
    // A std::map does not move its elements, so references handed out earlier stay valid as more
    // files are added.
    return files.emplace(key, path).first->second;
}

std::string bench_path(const std::string& name) {
    return bench_dir() + "/" + name;
}

namespace {

// Removes the folder `dir` with the files and folders it holds.
void remove_tree(const std::string& dir) {
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            // Copied at once, because the next readdir may overwrite the entry.
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            const std::string path = dir + "/" + name;
            struct stat st;
            // lstat does not follow symbolic links, so a link to a folder is unlinked and the
            // folder it points to is left alone.
            if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                remove_tree(path);
            } else {
                unlink(path.c_str());
            }
        }
        closedir(d);
    }
    // rmdir takes only an empty folder, hence the contents go first.
    rmdir(dir.c_str());
}

}  // namespace

// Call this last: bench_dir and data_file keep their remembered paths, which name nothing once the
// tree is gone.
void remove_bench_dir() {
    remove_tree(bench_dir());
}

void close_synced(std::FILE* f) {
    // The order matters: fflush hands the buffered bytes to the kernel, fsync puts them on the
    // disk, and only then is the file closed. An fsync before the flush would miss what is still
    // buffered.
    if (std::fflush(f) != 0 || fsync(fileno(f)) != 0 || std::fclose(f) != 0) die("close_synced");
}

int open_or_die(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) die(path.c_str());
    return fd;
}

std::size_t read_and_decode(int fd, groceryItem*& block) {
    struct stat st;
    if (fstat(fd, &st) != 0) die("fstat");
    std::size_t capacity = static_cast<std::size_t>(st.st_size) / kRecordSize;
    block = allocate_items(capacity);
    if (block == nullptr) die("allocate_items");
    std::size_t n = 0;
    for_each_record(fd, [&](const unsigned char* record) {
        // The capacity comes from the size seen earlier; if the file has grown since, the extra
        // records are skipped and the block is not overrun.
        if (n < capacity) decode_record(record, block[n++]);
    });
    return n;
}

namespace {

// The stores seen, each with its cents by month, found by the store's name
// in a table of open addressing: the least a sum by month and store takes.
class StoreSums {
public:
    void add(const char* store, int month, long long cents) {
        // At most kTextSize - 1 bytes count, which leaves room for the terminator in Entry::name.
        std::size_t n = strnlen(store, kTextSize - 1);
        std::size_t h = 14695981039346656037ULL;
        for (std::size_t k = 0; k < n; k++)
            h = (h ^ static_cast<unsigned char>(store[k])) * 1099511628211ULL;
        // Linear probing: start at the hash and step to the next slot until the store's entry or a
        // free one turns up. The table must see no more than 4096 different stores, or the search
        // for a new one would not end.
        for (std::size_t slot = h;; slot++) {
            Entry& e = table_[slot % kSlots];
            // An entry without months is a free slot. Its name is all zeros, so the copied bytes
            // are already terminated.
            if (e.months.empty()) {
                std::memcpy(e.name, store, n);
                e.months.assign(12 * 100, 0);
            } else if (std::memcmp(e.name, store, n + 1) != 0) {
                continue;
            }
            // The remainder keeps the index within the 1200 cells even for odd date digits, since
            // a negative month becomes a large unsigned number first.
            e.months[static_cast<std::size_t>(month) % e.months.size()] += cents;
            return;
        }
    }
    long long total() const {
        long long sum = 0;
        for (const Entry& e : table_) {
            for (long long cents : e.months) sum += cents;
        }
        return sum;
    }

private:
    static constexpr std::size_t kSlots = 4096;
    struct Entry {
        char name[kTextSize] = {};
        std::vector<long long> months;
    };
    std::vector<Entry> table_ = std::vector<Entry>(kSlots);
};

}  // namespace

long long pass_and_sum(int fd) {
    StoreSums sums;
    groceryItem item = {};
    for_each_record(fd, [&](const unsigned char* record) {
        decode_record(record, item);
        const char* d = item.item_DatePurchased;
        // Months are numbered from the year's last two digits: 20230407 gives 23 * 12 + 4 = 280.
        // December 2023 is 288 and January 2024 is 289, so neighbouring years do not overlap.
        int month = ((d[2] - '0') * 10 + (d[3] - '0')) * 12 + (d[4] - '0') * 10 + (d[5] - '0');
        // Rounding is needed because a float rarely holds a price exactly: 19.99 is stored
        // slightly low, and cutting off the fraction would give 1998 cents.
        long long cents = std::llround(static_cast<double>(item.item_actualprice_paid) * 100.0);
        sums.add(item.item_storeName, month, cents);
    });
    return sums.total();
}

void release_block(groceryItem* block, std::size_t n) {
    for (std::size_t k = 0; k < n; k++) release_item(&block[k]);
}

void load_by_insertion(int fd, groceryItem*& start, groceryItem*& last) {
    // Whatever list the caller still holds is released first, so the result contains just this
    // file's records.
    release_list(start, last);
    for_each_record(fd, [&](const unsigned char* record) {
        groceryItem* item = allocate_item();
        if (item == nullptr) die("allocate_item");
        decode_record(record, *item);
        Make_Linked_List(item, start, last);
    });
}

void load_file(const std::string& path, groceryItem*& start, groceryItem*& last) {
    int fd = open_or_die(path);
    if (!read_data_file(posix_file_system(), fd, start, last)) die("read_data_file");
    ::close(fd);
}

std::size_t count_of(const groceryItem* start) {
    std::size_t n = 0;
    // An empty list gives 0. The walk relies on the last record's next being null.
    for (; start != nullptr; start = start->next) n++;
    return n;
}

namespace {

// Runs `args` in `dir` with `input` as standard input and waits for it;
// true when it ended with status 0, its peak resident size in `peak_bytes`.
bool spawn_and_wait(const std::vector<std::string>& request, long& peak_bytes) {
    // The request holds the folder, the input file, the program's path and then its arguments, so
    // it needs at least three texts.
    const std::string &dir = request[0], &input = request[1];
    std::vector<char*> argv;
    for (std::size_t k = 2; k < request.size(); k++) {
        // The pointers lead into the strings of `request`, which must stay unchanged until execv.
        // The cast is there because execv's signature takes non-const text.
        argv.push_back(const_cast<char*>(request[k].c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        int in = ::open(input.c_str(), O_RDONLY);
        int out = ::open("/dev/null", O_WRONLY);
        // The input is opened before chdir, so a relative path counts from the parent's folder,
        // while a relative program path counts from `dir`. _exit skips the exit handlers and
        // output buffers copied from the parent.
        if (in < 0 || out < 0 || chdir(dir.c_str()) != 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execv(argv[0], argv.data());
        // Reached only when execv fails; the nonzero status makes the parent report false.
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    // wait4 reports the usage of this one child, whereas getrusage would give the largest over all
    // children waited for so far.
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    peak_bytes = usage.ru_maxrss * 1024L;  // Linux gives kB
    // A program killed by a signal counts as failed, even though it has no exit status.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool write_all(int fd, const void* bytes, std::size_t size) {
    const char* p = static_cast<const char*>(bytes);
    while (size > 0) {
        // A pipe may accept just part of the bytes, so the loop goes on from where the last write
        // stopped.
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool read_all(int fd, void* bytes, std::size_t size) {
    char* p = static_cast<char*>(bytes);
    while (size > 0) {
        ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        // End of input before `size` bytes is a failure; this is how the launcher learns that the
        // main program has closed its pipe.
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The launcher's end of its two pipes, or -1 before it is started.
int to_launcher = -1, from_launcher = -1;

// A request: a count of texts, then each as its length and its bytes.
bool read_request(int fd, std::vector<std::string>& request) {
    // Counts and lengths travel in the machine's own byte order, which suits both ends because the
    // launcher is a fork of the same process.
    uint32_t count = 0;
    if (!read_all(fd, &count, sizeof count)) return false;
    request.assign(count, std::string());
    for (std::string& text : request) {
        uint32_t size = 0;
        if (!read_all(fd, &size, sizeof size)) return false;
        text.resize(size);
        if (!read_all(fd, text.data(), size)) return false;
    }
    return true;
}

[[noreturn]] void serve_requests(int in, int out) {
    std::vector<std::string> request;
    while (read_request(in, request)) {
        long peak = 0;
        const int32_t ok = spawn_and_wait(request, peak) ? 1 : 0;
        const int64_t peak64 = peak;
        // The status goes first as 4 bytes, then the peak as 8; run_process reads them in the same
        // order and sizes.
        if (!write_all(out, &ok, sizeof ok) || !write_all(out, &peak64, sizeof peak64)) break;
    }
    _exit(0);
}

}  // namespace

void start_launcher() {
    int requests[2], replies[2];
    if (pipe(requests) != 0 || pipe(replies) != 0) die("pipe");
    pid_t pid = fork();
    if (pid < 0) die("fork");
    // Each side closes the ends it does not use. If the launcher kept the writing end of its own
    // request pipe, it would never see end of input and would outlive the main program.
    if (pid == 0) {
        ::close(requests[1]);
        ::close(replies[0]);
        serve_requests(requests[0], replies[1]);
    }
    ::close(requests[0]);
    ::close(replies[1]);
    to_launcher = requests[1];
    from_launcher = replies[0];
}

bool run_process(const std::string& dir, const std::string& input,
                 const std::vector<std::string>& args, long* peak_bytes) {
    std::vector<std::string> request = {dir, input};
    request.insert(request.end(), args.begin(), args.end());
    long peak = 0;
    bool ok = false;
    // Without a launcher the program is forked from this process directly.
    if (to_launcher < 0) {
        ok = spawn_and_wait(request, peak);
    } else {
        std::string bytes;
        auto put = [&bytes](uint32_t n) {
            bytes.append(reinterpret_cast<const char*>(&n), sizeof n);
        };
        // Builds what read_request expects. The texts "/tmp", "in" and "/bin/x" take 4 + 8 + 6 +
        // 10 = 28 bytes.
        put(static_cast<uint32_t>(request.size()));
        for (const std::string& text : request) {
            put(static_cast<uint32_t>(text.size()));
            bytes += text;
        }
        int32_t status = 0;
        int64_t peak64 = 0;
        // Reading the reply also waits for the program to end. One request is answered before the
        // next is sent, so replies need no label.
        if (!write_all(to_launcher, bytes.data(), bytes.size()) ||
            !read_all(from_launcher, &status, sizeof status) ||
            !read_all(from_launcher, &peak64, sizeof peak64)) {
            die("the launcher");
        }
        ok = status == 1;
        peak = static_cast<long>(peak64);
    }
    // The peak stays 0 when the program could not be forked or waited for, so look at the result
    // first.
    if (peak_bytes != nullptr) *peak_bytes = peak;
    return ok;
}
