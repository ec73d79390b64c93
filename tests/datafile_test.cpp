// The data file: load order, damaged files, and saves that fail halfway.
#include "store/datafile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/saving.h"
#include "store/list.h"
#include "store/record.h"
#include "test_support.h"

namespace {

struct Loaded {
    ~Loaded() { release_list(start, last); }
    groceryItem* start = nullptr;
    groceryItem* last = nullptr;
};

// Loads `path` into `list`; the list's records in order as (name, store).
std::vector<std::string> load_names(const std::string& path, Loaded& list) {
    int fd = open(path.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    EXPECT_TRUE(read_data_file(fd, list.start, list.last));
    close(fd);
    std::vector<std::string> keys;
    for (groceryItem* i = list.start; i != nullptr; i = i->next) {
        keys.push_back(std::string(i->item_Name) + "@" + i->item_storeName);
    }
    return keys;
}

TEST(DataFile, LoadsInByteOrderWithEqualNamesReversed) {
    TempDir dir;
    write_file("grocdat3", file_bytes({{"apple", "S1"},
                                       {"milk", "S1"},
                                       {"9", "S1"},
                                       {"Milk", "S1"},
                                       {"beans", "S1"},
                                       {"milk", "S2"},
                                       {"10", "S1"},
                                       {"bean", "S1"},
                                       {"milk", "S3"}}));
    Loaded list;
    EXPECT_EQ(load_names("grocdat3", list),
              (std::vector<std::string>{"10@S1", "9@S1", "Milk@S1", "apple@S1", "bean@S1",
                                        "beans@S1", "milk@S3", "milk@S2", "milk@S1"}));
}

TEST(DataFile, SaveAndLoadAgainRestoresEqualNames) {
    TempDir dir;
    write_file("grocdat3", file_bytes({{"milk", "newer"}, {"milk", "older"}, {"bread"}}));
    Loaded first;
    EXPECT_EQ(load_names("grocdat3", first),
              (std::vector<std::string>{"bread@StoreA", "milk@older", "milk@newer"}));
    ASSERT_TRUE(write_data_file("grocdat3", first.start));
    Loaded second;
    EXPECT_EQ(load_names("grocdat3", second),
              (std::vector<std::string>{"bread@StoreA", "milk@newer", "milk@older"}));
}

TEST(DataFile, DropsAPartialLastRecordAtEveryCut) {
    TempDir dir;
    std::string whole = file_bytes({{"b"}, {"a"}, {"c"}});
    for (std::size_t length = 0; length <= whole.size(); length++) {
        write_file("grocdat3", whole.substr(0, length));
        Loaded list;
        std::size_t expected = length / kRecordSize;
        EXPECT_EQ(load_names("grocdat3", list).size(), expected) << "cut at " << length;
    }
}

TEST(DataFile, GarbageInLinksAndTailsLoadsTheSameList) {
    TempDir dir;
    std::string clean = file_bytes({{"milk"}, {"eggs"}});
    std::string dirty = clean;
    for (std::size_t r = 0; r < 2; r++) {
        std::size_t base = r * kRecordSize;
        for (std::size_t k = kOffPrior; k < kRecordSize; k++) dirty[base + k] = '\x7F';
        dirty[base + kOffName + 25] = 'Q';      // after the name's NUL
        dirty[base + kOffBrand + 20] = '\x01';  // after the brand's NUL
    }
    write_file("grocdat3", dirty);
    Loaded list;
    load_names("grocdat3", list);
    ASSERT_TRUE(write_data_file("grocdat3", list.start));
    Loaded again;
    EXPECT_EQ(load_names("grocdat3", again),
              (std::vector<std::string>{"eggs@StoreA", "milk@StoreA"}));
    EXPECT_EQ(read_file("grocdat3"), file_bytes({{"eggs"}, {"milk"}}));
}

TEST(DataFile, EmptyListSavesTwoEmptyFiles) {
    TempDir dir;
    StringConsole con("k");
    Pantry p(con);
    ASSERT_TRUE(save(p));
    ASSERT_TRUE(saveDataBackup(p));
    EXPECT_EQ(
        con.output,
        "\n           saved grocdat3...\n           saved grocdat3.bak - press a key to continue");
    EXPECT_EQ(con.key_waits, 1);
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"grocdat3", "grocdat3.bak"}));
    EXPECT_EQ(read_file("grocdat3"), "");
    EXPECT_EQ(read_file("grocdat3.bak"), "");
}

TEST(DataFile, LoadShowsItsMessageAndWaits) {
    TempDir dir;
    write_file("grocdat3", "");
    StringConsole con("k");
    Pantry p(con);
    ASSERT_EQ(load(p), LoadResult::kLoaded);
    EXPECT_EQ(con.output, "                loaded file - press a key to continue");
    EXPECT_EQ(con.key_waits, 1);
    EXPECT_EQ(p.start, nullptr);
}

// Replaces one step of a save by a failing one for as long as it lives.
class FailingStep {
public:
    enum Step { kOpen, kWrite, kSecondWrite, kFsync, kClose, kRename };
    explicit FailingStep(Step step) : saved_(save_steps) {
        active = step;
        writes = 0;
        switch (step) {
            case kOpen:
                save_steps.open = [](const char*, int, mode_t) { return fail<int>(EACCES); };
                break;
            case kWrite:
            case kSecondWrite: save_steps.write = counted_write; break;
            case kFsync: save_steps.fsync = [](int) { return fail<int>(EIO); }; break;
            case kClose:
                save_steps.close = [](int fd) {
                    ::close(fd);
                    return fail<int>(EIO);
                };
                break;
            case kRename:
                save_steps.rename = [](const char*, const char*) { return fail<int>(EXDEV); };
                break;
        }
    }
    ~FailingStep() { save_steps = saved_; }

private:
    template <typename T>
    static T fail(int error) {
        errno = error;
        return -1;
    }
    // Writes the first chunk for kSecondWrite, then a disk that is full.
    static ssize_t counted_write(int fd, const void* data, std::size_t size) {
        if (active == kSecondWrite && writes++ == 0) return ::write(fd, data, size);
        if (size > 1) return ::write(fd, data, size / 2);  // a short write: the disk filled up
        return fail<ssize_t>(ENOSPC);
    }
    static inline Step active;
    static inline int writes;
    SaveSteps saved_;
};

TEST(DataFile, AFailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
    TempDir dir;
    const int kRecords = 10000;  // enough for a save to take more than one write
    std::vector<Item> many;
    for (int k = 0; k < kRecords; k++) many.push_back({"item" + std::to_string(k)});
    std::string old_bytes = file_bytes({{"old"}});
    const FailingStep::Step steps[] = {FailingStep::kOpen,        FailingStep::kWrite,
                                       FailingStep::kSecondWrite, FailingStep::kFsync,
                                       FailingStep::kClose,       FailingStep::kRename};
    for (FailingStep::Step step : steps) {
        write_file("grocdat3", old_bytes);
        write_file("many", file_bytes(many));
        Loaded list;
        load_names("many", list);
        unlink("many");
        StringConsole con("k");
        Pantry p(con);
        p.start = list.start;
        {
            FailingStep failing(step);
            EXPECT_FALSE(save(p)) << "step " << step;
        }
        EXPECT_EQ(con.output, "cannot open file\n") << "step " << step;
        EXPECT_EQ(con.key_waits, 1);
        EXPECT_EQ(read_file("grocdat3"), old_bytes) << "step " << step;
        EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"grocdat3"}) << "step " << step;
        EXPECT_TRUE(save(p)) << "a later save works, step " << step;
        EXPECT_EQ(read_file("grocdat3").size(), kRecords * kRecordSize);
    }
}

// Records the syncs and renames of the saves made while it lives: "file" for
// a sync of a file, "dir NAME" for a sync of the directory NAME (as a path
// from the current one), "rename" for a rename. With `fail_dir_sync`, every
// sync of a directory fails.
class SyncRecorder {
public:
    explicit SyncRecorder(int fail_dir_sync) : saved_(save_steps) {
        events.clear();
        fail_dir_sync_ = fail_dir_sync;
        save_steps.fsync = [](int fd) {
            struct stat st;
            if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
                events.push_back("file");
                return ::fsync(fd);
            }
            events.push_back("dir " + directory_named(st));
            if (!fail_dir_sync_) return ::fsync(fd);
            errno = fail_dir_sync_;
            return -1;
        };
        save_steps.rename = [](const char* from, const char* to) {
            events.push_back("rename");
            return ::rename(from, to);
        };
    }
    ~SyncRecorder() { save_steps = saved_; }

    static inline std::vector<std::string> events;

private:
    static std::string directory_named(const struct stat& st) {
        for (const char* name : {".", "sync"}) {
            struct stat d;
            if (stat(name, &d) == 0 && d.st_dev == st.st_dev && d.st_ino == st.st_ino) return name;
        }
        return "?";
    }
    static inline int fail_dir_sync_;
    SaveSteps saved_;
};

TEST(DataFile, ASaveSyncsTheDirectoryOfItsFileAfterTheRename) {
    const struct {
        const char* what;
        bool linked;        // "grocdat3" is a link to sync/records
        int fail_dir_sync;  // errno of a failing directory sync, or 0
        bool saved;
    } cases[] = {
        {"a file in the current directory", false, 0, true},
        {"a file reached through a link", true, 0, true},
        {"a directory sync that fails", false, EIO, false},
        {"a file system that cannot sync a directory", false, EINVAL, true},
    };
    const std::vector<Item> items = {{"bread"}, {"milk"}};
    std::vector<groceryItem> records;
    for (const Item& i : items) records.push_back(make_item(i));
    records[0].next = &records[1];
    for (const auto& c : cases) {
        TempDir dir;
        ASSERT_EQ(mkdir("sync", 0700), 0);
        if (c.linked) {
            ASSERT_EQ(symlink("sync/records", "grocdat3"), 0);
        }
        const std::string at = c.linked ? "sync/records" : "grocdat3";
        write_file(at, "old");
        {
            SyncRecorder recorder(c.fail_dir_sync);
            // A failing directory sync may lose the rename in a crash, so the
            // save is not said to be made; one the file system cannot do is
            // nothing to report.
            EXPECT_EQ(write_data_file("grocdat3", &records[0], 0644), c.saved) << c.what;
        }
        const std::string synced = c.linked ? "dir sync" : "dir .";
        EXPECT_EQ(SyncRecorder::events, (std::vector<std::string>{"file", "rename", synced}))
            << c.what;
        EXPECT_EQ(read_file(at), file_bytes(items)) << c.what;
        EXPECT_EQ(list_dir(dir.path() + "/sync"),
                  c.linked ? std::vector<std::string>{"records"} : std::vector<std::string>{})
            << c.what;
    }
}

}  // namespace
