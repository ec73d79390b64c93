// End of input everywhere: long scripted sessions cut after every byte. Every
// cut session must end, within a bound, with status 2 (or the status of the
// choice that ended it), and leave each data file as it was or as one of the
// session's own complete saves, with no temporary file behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/menu.h"
#include "console/console.h"
#include "fault_file_system.h"
#include "store/archive.h"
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
class SaveRecorder : public FaultFileSystem {
public:
    int rename(const char* from, const char* to) override {
        std::string bytes = read_file(from);
        int rc = FaultFileSystem::rename(from, to);
        if (rc == 0) saves.insert(std::string(to) + ":" + bytes);
        return rc;
    }
    std::set<std::string> saves;
};

struct Session {
    const char* name;
    std::vector<Item> data;          // the starting "grocdat3"; none when empty
    std::string body;                // every command the session visits
    std::string leave;               // the choice that leaves: "12\n", or "13\n" and its key
    std::vector<const char*> shown;  // texts the whole session shows: it went where meant

    std::string script() const { return body + leave; }
    // A cut from here on holds the whole leaving choice, so the session leaves.
    std::size_t leaves_from() const { return body.size() + 2; }
};

void reset_directory(const TempDir& dir, const Session& s) {
    for (const std::string& name : list_dir(dir.path())) unlink(dir.file(name).c_str());
    if (!s.data.empty()) {
        write_file("grocdat3", file_bytes(s.data));
        write_file("grocdat3.bak", file_bytes(s.data));
    }
}

// Runs the session's script cut at `length` in process on `fs`; returns the
// status.
int run_cut(const Session& s, std::size_t length, std::string& output,
            FileSystem& fs = posix_file_system()) {
    BoundedConsole con(s.script().substr(0, length));
    int status = 2;
    try {
        status = run_pantrovo(con, fs);
    } catch (const InputEnded&) {
    } catch (const Runaway&) {
        status = -1;
    }
    output = con.output;
    release_pool();
    return status;
}

// Checks the directory after a run: each data file untouched or one of the
// complete saves the whole session made; nothing but data files, reports and
// the lock file.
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
        if (name == kArchiveFile) {
            // Appended to by a save after the sweep: whole rows under a header.
            std::string text = read_file(name);
            EXPECT_EQ(text.rfind(archive_header() + "\r\n", 0), 0u) << where << ": " << text;
            EXPECT_EQ(kept_length(text), text.size()) << where << ": " << text;
            continue;
        }
        EXPECT_TRUE(name == "grocdat3" || name == "grocdat3.bak" || name == ".pantrovo.lock" ||
                    is_report_name(name))
            << where << ": left behind " << name;
    }
}

// Long sessions that between them visit every command, every dialogue and the
// refusals. The comments say what each line answers.
const std::vector<Session>& sessions() {
    static const std::vector<Session> all = {
        {"a new list: every command",
         {},
         "0\n\n-1\n14\nabc\n65536\n"  // menu lines that choose nothing
         "2\n"                        // entry
         "milk BrandX StoreA 30 0.05 3.20 per-oz 20250101 3 East\n"
         "milk BrandY StoreB 1\n0.06 3.84 per-oz 20250105 4 East\n"  // earlier days taken
         "eggs BrandZ StoreC 14 0.25 3.00 each 20250102 5 West\n"
         "quit\n"
         "4\nkk"                              // listing: a pause after three, the last key
         "5\nmilk\n6\nStoreC\n7\n20250101\n"  // the searches
         "8\nEast 2.9\n"                      // item count
         "1\nEast milk eggs quit\n1\n"        // shopping list, best prices
         "1\nWest eggs QuIt quit\n0\n"        // shopping list, every match
         "3\neggs 20250102 StoreC\n"          // deletion
         "11\nmilk 20250105 StoreB\nmilk BrandY StoreD 0 20 0.07 4.00 per-oz 20250106 2 East\n"
         "10\n2\n0 1.5\n8\n"  // measures
         "9\nk",              // save
         "13\nk",
         {"Previous expiration used", "File: .dat created.", "found 2 item matching",
          ".itm  has been created", "saved to .shp", "DELETED - eggs", "DELETED - milk",
          "1.50 quarts = 1419.53 ml", "saved grocdat3.bak"}},
        {"a data file: the sweep and its pauses, then every command",
         {{"000000", "S", "20200101", "E", 30000},
          {"beans", "S1", "20240101", "East", 10},
          {"bread", "S1", "20240101", "East", 10},
          {"cheese", "S1", "20240101", "East", 10},
          {"milk", "S2", "20241230", "East", 400, 0.06f, 3.84f},
          {"milk", "S1", "20241231", "East", 400, 0.05f, 3.20f},
          {"zzzzzz", "S", "20200101", "E", 30000}},
         "k"                     // the loading message
         "20250101 2025010\n"    // dates that differ
         "20250101 20250101\nk"  // a pause after three removals, the last key
         "\n"
         "5\nmilk\n6\nS1\n7\n20241231\n7\nnone\n"
         "2\nmilk BrandQ S3 0\n9 0.04 5.12 per-oz 20250101 2 East\nQUIT\n"
         "4\nkk8\nEast 3\n1\nEast milk quit\n1\n"
         "3\nmilk 20241230 S9\n3\nmilk 20241230 S2\n"
         "11\nnone 1 2\nbread B S 5 1 1 c 20250101 1 East\n"
         "9\nk",
         "12\n",
         {"Dates do not match", "20250101.rem has been created", "nothing found", "DELETED - milk",
          "20250101.dat created.", "20250101.itm  has been created", "saved to 20250101.shp",
          "saved grocdat3.bak"}},
        {"refusals and over-long answers",
         {{"milk"}},
         "k"
         "20250101/ 20250101/\n"  // a '/' is refused
         "202501011 202501011\n"  // so is a ninth character
         "20250101 20250101\n"
         "2\nmilkmilkmilkmilkmilkmilkmilkmilk B S "
         "abc 99999 -40000 7 1.2.3 0.5 x 2 c 2025010199 6 East\nquit\n"
         "5\nmilkmilkmilkmilkmilkmilkmilkmil\n"
         "3\nmilkmilkmilkmilkmilkmilkmilkmi 2025010199 S\n"
         "1\nEast milkmilkmilkmilkmilkmilkmilkmi quit\n7\n0\n"
         "10\n9\n1\n5 0\n-3\n8\n"
         "9\nk",
         "13\nk",
         {"without '/'", "a whole number, please", "a number from -32768 to 32767, please",
          "a number, please", "a number from 0 to 1, please", "saved grocdat3.bak"}},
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
        ASSERT_EQ(run_cut(s, size, output, recorder), 0) << s.name << "\n" << output;
        for (const char* text : s.shown) {
            EXPECT_NE(output.find(text), std::string::npos) << s.name << " never shows " << text;
        }
        const std::set<std::string>& saves = recorder.saves;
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
