// End of input everywhere: long scripted sessions cut after every byte. Every
// cut session must end, within a bound, with status 2 (or the status of the
// choice that ended it), and leave each data file as it was or as one of the
// session's own complete saves, with no temporary file behind.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/menu.h"
#include "store/datafile.h"
#include "store/list.h"
#include "test_support.h"

namespace {

// Thrown when a session goes on far past anything its script could ask for.
struct Runaway {};

// A string console that counts every call and gives up after a bound: a
// session that loops without taking input ends the test instead of hanging it.
class BoundedConsole : public StringConsole {
public:
    using StringConsole::StringConsole;
    void write(std::string_view text) override {
        tick();
        StringConsole::write(text);
    }
    int peek() override {
        tick();
        return StringConsole::peek();
    }
    int get() override {
        tick();
        return StringConsole::get();
    }
    void wait_key() override {
        tick();
        StringConsole::wait_key();
    }

private:
    void tick() {
        if (++calls_ > kMaxCalls) throw Runaway{};
    }
    static constexpr long kMaxCalls = 200000;
    long calls_ = 0;
};

// Records the bytes of every save that reaches its rename, by target name.
class SaveRecorder {
public:
    SaveRecorder() : saved_(save_steps) {
        saves().clear();
        save_steps.rename = [](const char* from, const char* to) {
            std::string bytes = read_file(from);
            int rc = ::rename(from, to);
            if (rc == 0) saves().insert(std::string(to) + ":" + bytes);
            return rc;
        };
    }
    ~SaveRecorder() { save_steps = saved_; }
    static std::set<std::string>& saves() {
        static std::set<std::string> s;
        return s;
    }

private:
    SaveSteps saved_;
};

struct Session {
    const char* name;
    std::vector<Item> data;  // the starting "grocdat3"; none when empty
    std::string body;        // every command the session visits
    std::string leave;       // the choice that leaves: "12\n", or "13\n" and its key

    std::string script() const { return body + leave; }
    // A cut from here on holds the whole leaving choice, so the session leaves.
    std::size_t leaves_from() const { return body.size() + 2; }
};

bool is_report_name(const std::string& name) {
    if (name.size() < 4 || name.size() > 12) return false;
    std::string ext = name.substr(name.size() - 4);
    return ext == ".rem" || ext == ".dat" || ext == ".itm" || ext == ".shp";
}

void reset_directory(const TempDir& dir, const Session& s) {
    for (const std::string& name : list_dir(dir.path())) unlink(dir.file(name).c_str());
    if (!s.data.empty()) {
        write_file("grocdat3", file_bytes(s.data));
        write_file("grocdat3.bak", file_bytes(s.data));
    }
}

// Runs the session's script cut at `length` in process; returns the status.
int run_cut(const Session& s, std::size_t length, std::string& output) {
    BoundedConsole con(s.script().substr(0, length));
    int status = 2;
    try {
        status = run_pantrovo(con);
    } catch (const InputEnded&) {
    } catch (const Runaway&) {
        status = -1;
    }
    output = con.output;
    release_pool();
    return status;
}

// Checks the directory after a run: each data file untouched or one of the
// complete saves the whole session made; nothing but data files and reports.
void check_files(const TempDir& dir, const Session& s, const std::set<std::string>& saves,
                 const std::string& where) {
    std::string old_bytes = s.data.empty() ? "" : file_bytes(s.data);
    for (const char* name : {"grocdat3", "grocdat3.bak"}) {
        if (!file_exists(name)) {
            EXPECT_TRUE(s.data.empty()) << where << ": " << name << " is gone";
            continue;
        }
        std::string bytes = read_file(name);
        EXPECT_TRUE((!s.data.empty() && bytes == old_bytes) ||
                    saves.count(std::string(name) + ":" + bytes) == 1)
            << where << ": " << name << " is neither the old file nor a save";
    }
    for (const std::string& name : list_dir(dir.path())) {
        EXPECT_TRUE(name == "grocdat3" || name == "grocdat3.bak" || is_report_name(name))
            << where << ": left behind " << name;
    }
}

const std::vector<Session>& sessions() {
    static const std::vector<Session> all = {
        {"menu, measures and saving",
         {},
         "0\n\n-1\n14\nabc\n65536\n"
         "10\n1\n0 2\n2\n1 100\n3\n0 1.5\n4\n1 1\n5\n0 1000\n6\n1 2\n7\n0 16\n9\n8\n"
         "9\nk",
         "13\nk"},
        {"a data file, today's date, saving twice",
         {{"000000"}, {"bread"}, {"milk", "S2"}, {"milk", "S1"}, {"zzzzzz"}},
         "k20250101 20250101\n9\nk0\n10\n7\n1 2\n8\n",
         "13\nk"},
    };
    return all;
}

TEST(EndOfInput, EveryCutOfEverySessionEndsAndKeepsTheDataFilesWhole) {
    for (const Session& s : sessions()) {
        TempDir dir;
        SaveRecorder recorder;
        reset_directory(dir, s);
        std::string output;
        const std::size_t size = s.script().size();
        ASSERT_EQ(run_cut(s, size, output), 0) << s.name << "\n" << output;
        std::set<std::string> saves = SaveRecorder::saves();
        for (std::size_t length = 0; length <= size; length++) {
            reset_directory(dir, s);
            int status = run_cut(s, length, output);
            std::string where = std::string(s.name) + ", cut at " + std::to_string(length);
            ASSERT_NE(status, -1) << where << ": the session did not end\n" << output;
            EXPECT_EQ(status, length >= s.leaves_from() ? 0 : 2) << where;
            check_files(dir, s, saves, where);
        }
    }
}

TEST(EndOfInput, TheBuiltProgramEndsWithStatus2AndItsMessage) {
    for (const Session& s : sessions()) {
        TempDir dir;
        std::size_t step = s.leaves_from() / 12 + 1;
        for (std::size_t length = 0; length < s.leaves_from(); length += step) {
            reset_directory(dir, s);
            RunResult r = run_program(dir.path(), s.script().substr(0, length));
            std::string where = std::string(s.name) + ", cut at " + std::to_string(length);
            EXPECT_EQ(r.status, 2) << where;
            EXPECT_EQ(r.err, "input ended - leaving without saving\n") << where;
        }
    }
}

}  // namespace
