// Shared test helpers.
#include "test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "store/record.h"

extern char** environ;

namespace {

void remove_tree(const std::string& path) {
    DIR* dir = opendir(path.c_str());
    if (dir != nullptr) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::string child = path + "/" + name;
            struct stat st;
            if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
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
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir failed");
}

TempDir::~TempDir() {
    if (!old_cwd_.empty() && chdir(old_cwd_.c_str()) != 0) {
        // nothing left to do about it in a destructor
    }
    remove_tree(path_);
}

groceryItem make_item(const Item& f) {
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

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool file_exists(const std::string& path) {
    struct stat st;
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

std::vector<std::string> names_of(const groceryItem* start) {
    std::vector<std::string> names;
    for (const groceryItem* i = start; i != nullptr; i = i->next) names.push_back(i->item_Name);
    return names;
}

RunResult run_program(const std::string& dir, const std::string& input, int timeout_seconds) {
    return run_command({PANTROVO_BIN}, dir, input, timeout_seconds);
}

RunResult run_command(const std::vector<std::string>& args, const std::string& dir,
                      const std::string& input, int timeout_seconds) {
    char in_tmpl[] = "/tmp/pantrovo-in-XXXXXX";
    char out_tmpl[] = "/tmp/pantrovo-out-XXXXXX";
    char err_tmpl[] = "/tmp/pantrovo-err-XXXXXX";
    int in_fd = mkstemp(in_tmpl);
    int out_fd = mkstemp(out_tmpl);
    int err_fd = mkstemp(err_tmpl);
    if (write(in_fd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
        throw std::runtime_error("cannot write the input file");
    }
    lseek(in_fd, 0, SEEK_SET);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start the program");

    RunResult result;
    int wstatus = 0;
    for (int waited = 0;; waited++) {
        pid_t done = waitpid(pid, &wstatus, WNOHANG);
        if (done == pid) break;
        if (waited > timeout_seconds * 100) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            break;
        }
        usleep(10000);
    }
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = read_file(out_tmpl);
    result.err = read_file(err_tmpl);
    close(in_fd);
    close(out_fd);
    close(err_fd);
    unlink(in_tmpl);
    unlink(out_tmpl);
    unlink(err_tmpl);
    return result;
}

RunResult run_with_file_limit(const std::string& dir, const std::string& input,
                              rlim_t max_file_size) {
    write_file(dir + "/.input", input);
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid_t pid = fork();
    if (pid == 0) {
        int in = open((dir + "/.input").c_str(), O_RDONLY);
        unlink((dir + "/.input").c_str());
        dup2(in, 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        struct rlimit limit = {max_file_size, max_file_size};
        signal(SIGXFSZ, SIG_IGN);
        alarm(20);
        if (chdir(dir.c_str()) != 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(99);
        execl(PANTROVO_BIN, PANTROVO_BIN, static_cast<char*>(nullptr));
        _exit(98);
    }
    close(out[1]);
    RunResult r;
    char chunk[4096];
    for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) r.out.append(chunk, n);
    close(out[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return r;
}

bool address_space_limits_work() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#endif
#endif
    const char* preload = std::getenv("LD_PRELOAD");
    return preload == nullptr || std::strstr(preload, "vgpreload") == nullptr;
}
