// The one pass over the data file: the records a load would hold, as they come.
#include "data/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "data/test_support.h"
#include "store/record.h"
#include "tests/fault_file_system.h"
#include "tests/test_support.h"

namespace {

// Enough records for several pieces of 64 KiB, their names apart.
std::vector<Item> many_items() {
    std::vector<Item> items;
    // 7919 and 1000 share no factor, so the 1000 names all differ and come out of order: item0,
    // item919, item838. At 179 bytes each, the records fill 179000 bytes, more than two pieces.
    for (int k = 0; k < 1000; k++) items.push_back({"item" + std::to_string(k * 7919 % 1000)});
    return items;
}

// The records of one pass over `path` through `fs`, each as its encoded bytes.
std::vector<std::string> passed(FileSystem& fs, const std::string& path) {
    std::vector<std::string> records;
    OpenFile in(fs, -1);
    std::string error;
    EXPECT_TRUE(open_data_file(fs, path, false, in, error)) << error;
    auto take = [&records](const groceryItem& item) {
        // Encoding the item again lets a test compare it with the file byte for byte. The copy is
        // needed because the pass decodes the next record into the same item.
        unsigned char bytes[kRecordSize];
        encode_record(item, bytes);
        records.emplace_back(reinterpret_cast<char*>(bytes), kRecordSize);
    };
    EXPECT_TRUE(pass_over_records(fs, in, path, take, error)) << error;
    return records;
}

// The same pass with the records left encoded, each as its bytes.
std::vector<std::string> passed_encoded(FileSystem& fs, const std::string& path) {
    std::vector<std::string> records;
    OpenFile in(fs, -1);
    std::string error;
    EXPECT_TRUE(open_data_file(fs, path, false, in, error)) << error;
    auto take = [&records](const unsigned char* bytes, std::size_t n) {
        for (std::size_t k = 0; k < n; k++) {
            records.emplace_back(reinterpret_cast<const char*>(bytes) + k * kRecordSize,
                                 kRecordSize);
        }
    };
    EXPECT_TRUE(pass_over_record_bytes(fs, in, path, take, error)) << error;
    return records;
}

// Counts by following the links from `start`, so it sees just what the load linked into the list.
// The holder gives the records back on return.
std::size_t loaded_count(FileSystem& fs, const std::string& path) {
    HeldList list;
    std::string error;
    EXPECT_TRUE(load_list(fs, path, false, list, error)) << error;
    std::size_t n = 0;
    for (const groceryItem* i = list.start; i != nullptr; i = i->next) n++;
    return n;
}

TEST(PassOverRecords, EveryWholeRecordInFileOrderThePartialOneLeftOut) {
    TempDir dir;
    const std::string bytes = file_bytes(many_items());
    // The 100 extra bytes are less than one record, so they must not show up as record 1001.
    ASSERT_TRUE(write_file("grocdat3", bytes + std::string(100, 'x')));
    std::vector<std::string> records = passed(posix_file_system(), "grocdat3");
    // This has to stop the test on a mismatch, since the loop below indexes `bytes` by the number
    // of records.
    ASSERT_EQ(records.size(), 1000u);
    for (std::size_t k = 0; k < records.size(); k++) {
        ASSERT_EQ(records[k], bytes.substr(k * kRecordSize, kRecordSize)) << k;
    }
    // Compared before the sort below, so this checks the file order of the encoded pass too.
    EXPECT_EQ(passed_encoded(posix_file_system(), "grocdat3"), records);
    std::vector<std::string> loaded = loaded_records("grocdat3");
    // A load may hold the records in another order than the file does, so both sides are sorted
    // and only their contents are compared.
    std::sort(records.begin(), records.end());
    std::sort(loaded.begin(), loaded.end());
    EXPECT_EQ(records, loaded);
}

TEST(ReadRecordBytes, RecordsCutBetweenPiecesArePutTogether) {
    TempDir dir;
    const std::string bytes = file_bytes(many_items()) + std::string(100, 'x');
    ASSERT_TRUE(write_file("grocdat3", bytes));
    std::vector<std::string> records;
    auto take = [&records](const unsigned char* record) {
        records.emplace_back(reinterpret_cast<const char*>(record), kRecordSize);
    };
    std::size_t rest = 0;
    std::string error;
    ASSERT_TRUE(read_record_bytes(posix_file_system(), "grocdat3", take, rest, error)) << error;
    ASSERT_EQ(records.size(), 1000u);
    for (std::size_t k = 0; k < records.size(); k++) {
        ASSERT_EQ(records[k], bytes.substr(k * kRecordSize, kRecordSize)) << k;
    }
    // The two readers carry a cut record differently, one in a buffer of its own and the other at
    // the front of the read buffer, yet must give the same records in the same order.
    EXPECT_EQ(passed_encoded(posix_file_system(), "grocdat3"), records);
    // 179100 bytes are 1000 records and these 100 bytes, which are counted but never handed over
    // as a record.
    EXPECT_EQ(rest, 100u);
}

TEST(PassOverRecords, AFailedReadEndsTheRecordsWhereALoadEndsThem) {
    TempDir dir;
    ASSERT_TRUE(write_file("grocdat3", file_bytes(many_items())));
    // Each run has a file system of its own with the same fault set, so no run depends on the
    // reads of another.
    FaultFileSystem pass_fs, encoded_fs, load_fs;
    pass_fs.fail("read", EIO, "grocdat3", 2);
    encoded_fs.fail("read", EIO, "grocdat3", 2);
    load_fs.fail("read", EIO, "grocdat3", 2);
    std::size_t n = passed(pass_fs, "grocdat3").size();
    // The two bounds show that the fault struck partway. Without them the equalities below would
    // also hold if every run gave no records, or all of them.
    EXPECT_GT(n, 0u);
    EXPECT_LT(n, 1000u);
    EXPECT_EQ(n, loaded_count(load_fs, "grocdat3"));
    EXPECT_EQ(passed_encoded(encoded_fs, "grocdat3").size(), n);
}

TEST(PassOverRecords, OpenedAndRefusedAsALoadRefusesIt) {
    TempDir dir;
    OpenFile in(posix_file_system(), -1);
    std::string pass_error, load_error;
    HeldList list;
    // The two names fail at different steps: "missing" at the open, and ".", a directory, at the
    // check for a regular file.
    for (const char* path : {"missing", "."}) {
        EXPECT_FALSE(open_data_file(posix_file_system(), path, false, in, pass_error));
        EXPECT_FALSE(load_list(posix_file_system(), path, false, list, load_error));
        EXPECT_EQ(pass_error, load_error);
        EXPECT_FALSE(in.is_open());
    }
    // With `missing_ok` the call succeeds, and only the closed `in` tells that there was no file.
    EXPECT_TRUE(open_data_file(posix_file_system(), "missing", true, in, pass_error));
    EXPECT_FALSE(in.is_open());
}

}  // namespace
