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
#include "fault_file_system.h"
#include "store/list.h"
#include "store/record.h"
#include "test_support.h"

namespace {

// Owns the records of one load and releases them at the end of the scope, also when an ASSERT
// leaves the test early.
struct Loaded {
    ~Loaded() { release_list(start, last); }
    groceryItem* start = nullptr;
    groceryItem* last = nullptr;
};

// Loads `path` into `list`; the list's records in order as (name, store).
std::vector<std::string> load_names(const std::string& path, Loaded& list) {
    int fd = open(path.c_str(), O_RDONLY);
    // EXPECT and not ASSERT, since a fatal assertion can only stand in a function that returns
    // void.
    EXPECT_GE(fd, 0);
    EXPECT_TRUE(read_data_file(posix_file_system(), fd, list.start, list.last));
    close(fd);
    std::vector<std::string> keys;
    for (groceryItem* i = list.start; i != nullptr; i = i->next) {
        // The store tells records of equal name apart, so the keys show their order too.
        keys.push_back(std::string(i->item_Name) + "@" + i->item_storeName);
    }
    return keys;
}

// Names compare as bytes, not as numbers or without regard to case: "10" comes before "9", digits
// before capitals, capitals before small letters, and "bean" before the longer "beans". The three
// milks stand in the file as S1, S2, S3 and come out as S3, S2, S1.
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

// A load turns equal names round and a save writes the list in the order it has. The file's newer,
// older becomes older, newer in the list and in the saved file, and the second load turns it back
// to newer, older. An extra reversal in either step would break this.
TEST(DataFile, SaveAndLoadAgainRestoresEqualNames) {
    TempDir dir;
    write_file("grocdat3", file_bytes({{"milk", "newer"}, {"milk", "older"}, {"bread"}}));
    Loaded first;
    EXPECT_EQ(load_names("grocdat3", first),
              (std::vector<std::string>{"bread@StoreA", "milk@older", "milk@newer"}));
    ASSERT_TRUE(write_data_file(posix_file_system(), "grocdat3", first.start));
    Loaded second;
    EXPECT_EQ(load_names("grocdat3", second),
              (std::vector<std::string>{"bread@StoreA", "milk@newer", "milk@older"}));
}

// The cuts run from an empty file to all three records. The division rounds down: one byte short
// of two records still loads one, and load_names expects the read to succeed at each cut, so a
// partial tail is dropped without an error.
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

// What a file holds from kOffPrior to the record's end, or behind a text's NUL, must neither
// change the loaded list nor get into the next save.
TEST(DataFile, GarbageInLinksAndTailsLoadsTheSameList) {
    TempDir dir;
    std::string clean = file_bytes({{"milk"}, {"eggs"}});
    std::string dirty = clean;
    for (std::size_t r = 0; r < 2; r++) {
        std::size_t base = r * kRecordSize;
        // The fill covers the record from kOffPrior to its last byte, so any use of these stored
        // bytes as links would follow garbage.
        for (std::size_t k = kOffPrior; k < kRecordSize; k++) dirty[base + k] = '\x7F';
        dirty[base + kOffName + 25] = 'Q';      // after the name's NUL
        dirty[base + kOffBrand + 20] = '\x01';  // after the brand's NUL
    }
    write_file("grocdat3", dirty);
    Loaded list;
    load_names("grocdat3", list);
    ASSERT_TRUE(write_data_file(posix_file_system(), "grocdat3", list.start));
    Loaded again;
    EXPECT_EQ(load_names("grocdat3", again),
              (std::vector<std::string>{"eggs@StoreA", "milk@StoreA"}));
    // Comparing the whole file proves that the garbage was not carried over; the names alone would
    // not show it.
    EXPECT_EQ(read_file("grocdat3"), file_bytes({{"eggs"}, {"milk"}}));
}

// With no records a save still makes both the data file and its backup, each of zero bytes, and
// waits for one key after the two messages. The directory listing also shows that no temporary
// file stays behind.
TEST(DataFile, EmptyListSavesTwoEmptyFiles) {
    TempDir dir;
    StringConsole con("k");
    Pantry p(con, posix_file_system());
    ASSERT_TRUE(save(p));
    EXPECT_EQ(
        con.output,
        "\n           saved grocdat3...\n           saved grocdat3.bak - press a key to continue");
    EXPECT_EQ(con.key_waits, 1);
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"grocdat3", "grocdat3.bak"}));
    EXPECT_EQ(read_file("grocdat3"), "");
    EXPECT_EQ(read_file("grocdat3.bak"), "");
}

// An empty file counts as loaded, not as a failure, and leaves the list empty.
TEST(DataFile, LoadShowsItsMessageAndWaits) {
    TempDir dir;
    write_file("grocdat3", "");
    StringConsole con("k");
    Pantry p(con, posix_file_system());
    ASSERT_EQ(load(p), LoadResult::kLoaded);
    EXPECT_EQ(con.output, "                loaded file - press a key to continue");
    EXPECT_EQ(con.key_waits, 1);
    EXPECT_EQ(p.start, nullptr);
}

// Each fault strikes a step before the new file has replaced the old one, from the opening of the
// temporary file to the rename itself. Whatever the step, the old bytes must stay, no temporary
// file may remain, and the list in memory must still be good for another save.
TEST(DataFile, AFailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
    TempDir dir;
    const int kRecords = 10000;  // enough for a save to take more than one write
    std::vector<Item> many;
    for (int k = 0; k < kRecords; k++) many.push_back({"item" + std::to_string(k)});
    std::string old_bytes = file_bytes({{"old"}});
    const struct {
        const char* call;
        int error;
        int nth;
    } steps[] = {
        {"open", EACCES, 1},
        {"write", FaultFileSystem::kShortWrite, 1},  // the disk fills up at once
        {"write", FaultFileSystem::kShortWrite, 2},  // after the first piece
        {"write", EIO, 1},
        {"fsync", EIO, 1},
        {"close", EIO, 1},
        {"rename", EXDEV, 1},
    };
    for (const auto& c : steps) {
        std::string step = std::string(c.call) + " #" + std::to_string(c.nth) + " errno " +
                           std::to_string(c.error);
        unlink("grocdat3.bak");  // the later save of the case before wrote it
        write_file("grocdat3", old_bytes);
        write_file("many", file_bytes(many));
        Loaded list;
        load_names("many", list);
        // The records are in memory by now, and the directory must hold only grocdat3 for the
        // listing below to match.
        unlink("many");
        StringConsole con("k");
        // Made anew for each case, so that a fault set for one step cannot reach the next case.
        FaultFileSystem fs;
        // The first calls of a save are those of grocdat3's temporary file.
        fs.fail(c.call, c.error, "", c.nth, c.error == FaultFileSystem::kShortWrite ? 1000 : 1);
        Pantry p(con, fs);
        p.start = list.start;
        EXPECT_FALSE(save(p)) << "step " << step;
        EXPECT_EQ(con.output, "cannot open file\n") << "step " << step;
        EXPECT_EQ(con.key_waits, 1);
        EXPECT_EQ(read_file("grocdat3"), old_bytes) << "step " << step;
        // The listing rules out a backup as well as a temporary file: a save that fails on
        // grocdat3 goes no further.
        EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"grocdat3"}) << "step " << step;
        // The same list is saved again without faults. The console's one key is already used up,
        // so this save's wait returns at once at the end of input.
        Pantry again(con, posix_file_system());
        again.start = list.start;
        EXPECT_TRUE(save(again)) << "a later save works, step " << step;
        EXPECT_EQ(read_file("grocdat3").size(), kRecords * kRecordSize);
    }
}

// The log must show the temporary file synced, then renamed, then its directory synced. Renaming
// first could leave the name on incomplete data after a crash, and syncing the directory first
// would not cover the rename.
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
    // Linked only after both records are in the vector, since a push_back that reallocates would
    // leave a pointer to the old place.
    records[0].next = &records[1];
    for (const auto& c : cases) {
        TempDir dir;
        // Made in the unlinked cases too, so that the last check can list it and find it empty.
        ASSERT_EQ(mkdir("sync", 0700), 0);
        if (c.linked) {
            ASSERT_EQ(symlink("sync/records", "grocdat3"), 0);
        }
        const std::string at = c.linked ? "sync/records" : "grocdat3";
        write_file(at, "old");
        FaultFileSystem fs;
        if (c.fail_dir_sync != 0) fs.fail("sync_directory", c.fail_dir_sync);
        // A failing directory sync may lose the rename in a crash, so the
        // save is not said to be made; one the file system cannot do is
        // nothing to report.
        EXPECT_EQ(write_data_file(fs, "grocdat3", &records[0], 0644), c.saved) << c.what;
        // Through the link, the temporary file belongs beside sync/records, not beside the link,
        // and the directory to sync is "sync".
        const std::string temp = c.linked ? "sync/.records.tmp" : ".grocdat3.tmp";
        EXPECT_EQ(
            fs.log({"fsync", "rename", "sync_directory"}),
            (std::vector<std::string>{"fsync " + temp, "rename " + at,
                                      std::string("sync_directory ") + (c.linked ? "sync" : ".")}))
            << c.what;
        // The new bytes are in place even when the directory sync fails and the save returns
        // false: by then the rename has been done, so false does not mean that the old file is
        // still there.
        EXPECT_EQ(read_file(at), file_bytes(items)) << c.what;
        EXPECT_EQ(list_dir(dir.path() + "/sync"),
                  c.linked ? std::vector<std::string>{"records"} : std::vector<std::string>{})
            << c.what;
    }
}

}  // namespace
