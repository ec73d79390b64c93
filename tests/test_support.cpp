// Shared test helpers.
#include "test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "store/archive.h"
#include "store/list.h"
#include "store/record.h"

namespace {

// Works depth first, because rmdir removes only an empty directory. Failures are ignored, so what
// cannot be deleted stays behind.
void remove_tree(const std::string& path) {
    DIR* dir = opendir(path.c_str());
    if (dir != nullptr) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::string child = path + "/" + name;
            struct stat st;
            // lstat does not follow links, so a symbolic link to a directory is unlinked itself
            // and its target's contents are left alone.
            if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                // A directory left without read, write or search permission could not be listed or
                // emptied.
                chmod(child.c_str(), 0700);
                remove_tree(child);
            } else {
                unlink(child.c_str());
            }
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}

}  // namespace

TempDir::TempDir() {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) old_cwd_ = cwd;
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base != nullptr ? base : "/tmp") + "/pantrovo-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so tmpl holds the real path only after
    // this call.
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir failed");
}

TempDir::~TempDir() {
    // Steps out before the removal, so the process is not left in a deleted directory. old_cwd_ is
    // empty when getcwd failed.
    if (!old_cwd_.empty() && chdir(old_cwd_.c_str()) != 0) {
        // nothing left to do about it in a destructor
    }
    remove_tree(path_);
}

groceryItem make_item(const Item& f) {
    // Zeroes the whole record first, which is what makes the links null.
    groceryItem g = {};
    set_text(g.item_Name, f.name);
    g.item_UnitCost = f.cost;
    set_text(g.item_storeName, f.store);
    set_text(g.item_DatePurchased, f.date);
    set_text(g.item_City, f.city);
    g.item_days_until_expiration = static_cast<int16_t>(f.days);
    set_text(g.item_Comments, f.comments);
    g.item_quality_rating = static_cast<int16_t>(f.quality);
    set_text(g.item_Brand, f.brand);
    g.item_actualprice_paid = f.paid;
    return g;
}

std::string file_bytes(const std::vector<Item>& items) {
    std::string bytes;
    unsigned char record[kRecordSize];
    for (const Item& f : items) {
        encode_record(make_item(f), record);
        bytes.append(reinterpret_cast<char*>(record), kRecordSize);
    }
    return bytes;
}

std::string archive_text(const std::vector<std::pair<std::string, Item>>& rows) {
    std::string text = archive_header() + "\r\n";
    for (const auto& [date, item] : rows) text += archive_row(date, make_item(item)) + "\r\n";
    return text;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened gives an empty string, the same as an empty file.
    s << in.rdbuf();
    return s.str();
}

bool write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only at that point still shows in the
    // check below.
    out.close();
    return !out.fail();
}

bool file_exists(const std::string& path) {
    struct stat st;
    // With lstat a dangling symbolic link counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> list_dir(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return names;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Members are built in declaration order: the temporary directory is current before the console
// and the run state are made, and it is removed after both are gone.
CommandRun::CommandRun(std::string input, const std::vector<Item>& items, const char* date)
    : con(std::move(input)), p(con, posix_file_system()) {
    set_text(p.TodaysDate, date);
    add(items);
}

CommandRun::~CommandRun() {
    release_list(p.start, p.last);
}

void CommandRun::add(const std::vector<Item>& items) {
    // A record goes before the records of its own name, so linking the last
    // one first keeps the given order.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        groceryItem* rec = allocate_item();
        *rec = make_item(*it);
        // Must follow the assignment above, which overwrites the links with null. Given two items
        // named Milk, the second is linked first and the first then lands ahead of it.
        Make_Linked_List(rec, p.start, p.last);
    }
}

std::vector<std::string> names_of(const groceryItem* start) {
    std::vector<std::string> names;
    for (const groceryItem* i = start; i != nullptr; i = i->next) names.push_back(i->item_Name);
    return names;
}

bool is_report_name(const std::string& name) {
    // Four characters of extension plus at most eight before it: "20250310.rem" has 12 and passes,
    // one more character fails. The lower bound also keeps size() - 4 from wrapping below. The
    // characters before the extension are not checked.
    if (name.size() < 4 || name.size() > 12) return false;
    std::string ext = name.substr(name.size() - 4);
    return ext == ".rem" || ext == ".dat" || ext == ".itm" || ext == ".shp";
}

void become_program(char* const argv[], const ChildSetup& setup) {
    if (setup.no_core) {
        struct rlimit none = {0, 0};
        setrlimit(RLIMIT_CORE, &none);
    }
    if (setup.max_file_size != RLIM_INFINITY) {
        struct rlimit limit = {setup.max_file_size, setup.max_file_size};
        // An ignored signal stays ignored across execv, so the program sees a failed write instead
        // of being killed by SIGXFSZ.
        signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(99);
    }
    if (setup.max_address_space != RLIM_INFINITY) {
        struct rlimit limit = {setup.max_address_space, setup.max_address_space};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(99);
    }
    const int streams[] = {setup.in, setup.out, setup.err};
    for (int k = 0; k < 3; k++) {
        // The copy dup2 makes lacks the close-on-exec flag, so 0, 1 and 2 survive execv while the
        // originals close. A stream of -1 keeps the inherited descriptor.
        if (streams[k] >= 0 && streams[k] != k && dup2(streams[k], k) != k) _exit(99);
    }
    if (!setup.dir.empty() && chdir(setup.dir.c_str()) != 0) _exit(99);
    // Returns only on failure. A relative argv[0] is looked up from setup.dir, since the chdir
    // comes first.
    execv(argv[0], argv);
    _exit(98);
}

namespace {

// The input as an unlinked temporary file, read from its start.
int input_file(const std::string& input) {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base != nullptr ? base : "/tmp") + "/pantrovo-in-XXXXXX";
    int fd = mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot make the input file");
    // The file's data lasts as long as a descriptor is open, so no later cleanup is needed.
    unlink(tmpl.c_str());
    // A short write counts as failure. The rewind matters because the child's descriptor shares
    // this file offset.
    if (write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size()) ||
        lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        throw std::runtime_error("cannot write the input file");
    }
    return fd;
}

// Reads both pipes until they end or `deadline` passes; standard output is
// closed once `read_at_most` bytes of it are read.
void read_pipes(int out, int err, RunResult& r, std::chrono::steady_clock::time_point deadline,
                std::size_t read_at_most) {
    struct pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* into[2] = {&r.out, &r.err};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        // Worked out afresh on each pass, so neither steady output nor interrupted polls extend
        // the deadline.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) return;
        for (int k = 0; k < 2; k++) {
            if (fds[k].fd < 0 || fds[k].revents == 0) continue;
            char chunk[4096];
            ssize_t n = read(fds[k].fd, chunk, sizeof chunk);
            if (n > 0) {
                into[k]->append(chunk, n);
                // The whole chunk is kept, so r.out can exceed the limit: with read_at_most 10, a
                // first read of 4096 bytes is stored in full.
                if (k == 0 && r.out.size() >= read_at_most) {
                    close(fds[0].fd);
                    fds[0].fd = -1;
                }
            } else if (n == 0 || errno != EINTR) {
                // A negative descriptor makes poll skip the entry and lets the loop end. The
                // caller does the closing here.
                fds[k].fd = -1;
            }
        }
    }
}

}  // namespace

RunResult run_command(const std::vector<std::string>& args, const std::string& dir,
                      const std::string& input, const RunOptions& options) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int in = input_file(input);
    int out[2], err[2];
    // Close-on-exec keeps the read ends out of the program. If it held one itself, closing ours
    // early would not make its writes fail.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    ChildSetup setup;  // made before the fork, so that the child allocates nothing
    setup.dir = dir;
    setup.in = in;
    setup.out = out[1];
    setup.err = err[1];
    setup.max_file_size = options.max_file_size;
    setup.max_address_space = options.max_address_space;
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) become_program(argv.data(), setup);
    close(in);
    // While the parent held a write end, read_pipes would never see the end of the stream.
    close(out[1]);
    close(err[1]);
    if (pid < 0) throw std::runtime_error("cannot start the program");

    RunResult r;
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    // Reading comes before waiting, since a program that fills a pipe blocks until someone drains
    // it.
    read_pipes(out[0], err[0], r, deadline, options.read_at_most);
    int wstatus = 0;
    // The program may close its streams and run on, so its exit is polled every 10 ms against the
    // same deadline.
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            break;
        }
        usleep(10000);
    }
    // read_pipes has already closed this descriptor if the limit was reached; the size tells which
    // case it was.
    if (r.out.size() < options.read_at_most) close(out[0]);
    close(err[0]);
    // An exit with 3 gives 3; a kill at the deadline, SIGKILL being 9, gives 137.
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return r;
}

RunResult run_program(const std::string& dir, const std::string& input, const RunOptions& options) {
    return run_command({PANTROVO_BIN}, dir, input, options);
}

bool address_space_limits_work() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#endif
#endif
    // Valgrind preloads its own vgpreload libraries into the program it runs, so the variable
    // reveals it at run time, whereas AddressSanitizer is detected at compile time.
    const char* preload = std::getenv("LD_PRELOAD");
    return preload == nullptr || std::strstr(preload, "vgpreload") == nullptr;
}
