// Loading a data file gives exactly the order of inserting its records one by
// one with Make_Linked_List, for every shape of file the load tells apart.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "store/datafile.h"
#include "store/list.h"
#include "store/record.h"
#include "test_support.h"

namespace {

// Each record carries its file position in its comments, so the order of
// records (not only of names) can be compared.
std::vector<Item> tagged(const std::vector<std::string>& names) {
    std::vector<Item> items;
    for (std::size_t k = 0; k < names.size(); k++) {
        Item item;
        item.name = names[k];
        item.comments = "r" + std::to_string(k);
        items.push_back(item);
    }
    return items;
}

std::vector<std::string> tags_of(const groceryItem* start) {
    std::vector<std::string> tags;
    for (const groceryItem* i = start; i != nullptr; i = i->next) tags.push_back(i->item_Comments);
    return tags;
}

// The order of inserting each record of the file, in file order, from `start`.
std::vector<std::string> inserted_order(const std::string& bytes) {
    groceryItem* start = nullptr;
    groceryItem* last = nullptr;
    for (std::size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
        groceryItem* item = allocate_item();
        decode_record(reinterpret_cast<const unsigned char*>(bytes.data() + at), *item);
        Make_Linked_List(item, start, last);
    }
    std::vector<std::string> tags = tags_of(start);
    release_list(start, last);
    return tags;
}

std::vector<std::string> shuffled(std::vector<std::string> names, unsigned seed) {
    std::mt19937 rng(seed);
    std::shuffle(names.begin(), names.end(), rng);
    return names;
}

// Names that agree in their first eight bytes and differ after them, names of
// bytes above 0x7F (which sort after ASCII), capitals, and the empty name.
const std::vector<std::string> kAwkwardNames = {"chicken",
                                                "chickens",
                                                "chickenbreast",
                                                "chickenthighs",
                                                "chickenthigh",
                                                "\xC3\xA9"
                                                "clair",
                                                "Zucchini",
                                                "apple",
                                                "apples",
                                                "",
                                                "000000",
                                                "zzzzzz",
                                                "zzzzzzzzzzzzzzzzzzzzzzzzzzzzz"};

std::vector<std::string> few_names_many_times() {
    std::vector<std::string> names;
    for (int k = 0; k < 3000; k++) names.push_back(kAwkwardNames[k % kAwkwardNames.size()]);
    return shuffled(names, 1);
}

// More distinct names than the load groups, many agreeing in their first
// eight bytes, each bought two or three times.
std::vector<std::string> many_names_repeated() {
    std::vector<std::string> names;
    for (int k = 0; k < 4500; k++) {
        std::string name = "grocery" + std::to_string(k * 7919 % 4500);
        if (k % 5 == 0) name += "\xE2\x82\xAC";
        for (int r = 0; r < 2 + k % 2; r++) names.push_back(name);
    }
    names.insert(names.end(), kAwkwardNames.begin(), kAwkwardNames.end());
    return shuffled(names, 2);
}

std::vector<std::string> in_order_with_equal_runs() {
    std::vector<std::string> names = many_names_repeated();
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> in_order_but_the_end() {
    std::vector<std::string> names = in_order_with_equal_runs();
    std::swap(names[names.size() - 1], names[names.size() - 30]);
    return names;
}

// Names that share 8, 16 and 24 bytes, as numbered items and kinds of one
// product do, each two or three times, more distinct names than the load
// groups, shuffled.
std::vector<std::string> long_shared_prefixes() {
    std::vector<std::string> names;
    for (int k = 0; k < 5000; k++) {
        std::string number = std::to_string(k * 7919 % 100000);
        const std::string shapes[] = {"item0000" + number, "milk-" + number,
                                      "organicwholemilk" + number,
                                      "organicwholemilkfromthe" + number, "item0000"};
        for (int r = 0; r < 2 + k % 2; r++) names.push_back(shapes[(k + r) % 5]);
    }
    names.insert(names.end(), kAwkwardNames.begin(), kAwkwardNames.end());
    return shuffled(names, 3);
}

TEST(LoadOrder, MatchesOneByOneInsertion) {
    const struct {
        const char* name;
        std::vector<std::string> names;
    } cases[] = {
        {"empty", {}},
        {"one record", {"milk"}},
        {"few names, shuffled", few_names_many_times()},
        {"many names, repeated, shuffled", many_names_repeated()},
        {"already in order, equal runs", in_order_with_equal_runs()},
        {"in order but the end", in_order_but_the_end()},
        // Only the bytes past the first eight tell this pair is out of order.
        {"in order but two names sharing eight bytes",
         {"000000", "icecream-vanilla", "icecream-chocolate", "milk", "zzzzzz"}},
        {"long shared prefixes", long_shared_prefixes()},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::string bytes = file_bytes(tagged(c.names));
        write_file(dir.file("grocdat3"), bytes);
        int fd = ::open(dir.file("grocdat3").c_str(), O_RDONLY);
        ASSERT_GE(fd, 0) << c.name;
        groceryItem* start = nullptr;
        groceryItem* last = nullptr;
        ASSERT_TRUE(read_data_file(posix_file_system(), fd, start, last)) << c.name;
        ::close(fd);

        EXPECT_EQ(tags_of(start), inserted_order(bytes)) << c.name;
        std::size_t count = 0;
        const groceryItem* before = nullptr;
        for (const groceryItem* i = start; i != nullptr; before = i, i = i->next, count++) {
            ASSERT_EQ(i->prior, before) << c.name << " at " << count;
        }
        EXPECT_EQ(last, before) << c.name;
        EXPECT_EQ(count, c.names.size()) << c.name;
        release_list(start, last);
    }
}

// The same order for a block already decoded in file order, as a file that
// cannot be read twice is loaded.
TEST(LoadOrder, OrderAndLinkMatchesOneByOneInsertion) {
    const struct {
        const char* name;
        std::vector<std::string> names;
    } cases[] = {
        {"few names, shuffled", few_names_many_times()},
        {"many names, repeated, shuffled", many_names_repeated()},
        {"already in order, equal runs", in_order_with_equal_runs()},
    };
    for (const auto& c : cases) {
        std::string bytes = file_bytes(tagged(c.names));
        std::size_t n = c.names.size();
        groceryItem* items = allocate_items(n);
        for (std::size_t k = 0; k < n; k++) {
            decode_record(reinterpret_cast<const unsigned char*>(bytes.data() + k * kRecordSize),
                          items[k]);
        }
        groceryItem* start = nullptr;
        groceryItem* last = nullptr;
        order_and_link(items, n, start, last);
        EXPECT_EQ(tags_of(start), inserted_order(bytes)) << c.name;
        EXPECT_EQ(last, &items[n - 1]) << c.name;
        EXPECT_EQ(last->next, nullptr) << c.name;
        release_list(start, last);
    }
}

// The list order of names in file order: by name, equal names in reverse
// file order. Too many records for one-by-one insertion, so a sort stands in.
std::vector<std::string> sorted_tags(const std::vector<std::string>& names) {
    std::vector<std::size_t> pos(names.size());
    std::iota(pos.begin(), pos.end(), 0);
    std::sort(pos.begin(), pos.end(), [&](std::size_t a, std::size_t b) {
        int cmp = std::strcmp(names[a].c_str(), names[b].c_str());
        return cmp < 0 || (cmp == 0 && a > b);
    });
    std::vector<std::string> tags;
    for (std::size_t p : pos) tags.push_back("r" + std::to_string(p));
    return tags;
}

// Enough records that the sort splits them on wider digits and again inside
// the parts, with a few very large groups of shared prefixes and one short
// name bought very often.
TEST(LoadOrder, LargeFilesMatchASortOfTheNames) {
    std::mt19937 rng(4);
    std::vector<std::string> names;
    for (int k = 0; k < 150000; k++) {
        std::string name;
        switch (k % 4) {
            case 0: name = "item0000" + std::to_string(rng() % 40000); break;
            case 1: name = "milk-whole-from-farm-" + std::to_string(rng() % 300); break;
            case 2: name = k % 8 == 2 ? "eggs" : "item0000"; break;
            default:
                for (int c = 0, len = 1 + rng() % 12; c < len; c++) name += char('a' + rng() % 26);
        }
        names.push_back(name);
    }
    TempDir dir;
    write_file(dir.file("grocdat3"), file_bytes(tagged(names)));
    int fd = ::open(dir.file("grocdat3").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    groceryItem* start = nullptr;
    groceryItem* last = nullptr;
    ASSERT_TRUE(read_data_file(posix_file_system(), fd, start, last));
    ::close(fd);
    EXPECT_EQ(tags_of(start), sorted_tags(names));
    release_list(start, last);
}

// The file is rewritten in place, again and again, with its records in other
// orders while it loads. Every load must still give a list in order: whatever
// records it read, their names are in byte order and every link matches.
TEST(LoadOrder, AFileRewrittenDuringTheLoadStillGivesAnOrderedList) {
    std::vector<std::string> names;
    for (int k = 0; k < 20000; k++) names.push_back("grocery" + std::to_string(k));
    const std::string versions[] = {file_bytes(tagged(shuffled(names, 5))),
                                    file_bytes(tagged(shuffled(names, 6)))};
    TempDir dir;
    const std::string path = dir.file("grocdat3");
    write_file(path, versions[0]);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        int fd = ::open(path.c_str(), O_WRONLY);
        for (int v = 1; fd >= 0 && !done; v ^= 1) {
            const std::string& bytes = versions[v];
            for (std::size_t at = 0; at < bytes.size() && !done; at += 4096) {
                std::size_t size = std::min<std::size_t>(4096, bytes.size() - at);
                if (pwrite(fd, bytes.data() + at, size, static_cast<off_t>(at)) < 0) break;
            }
        }
        if (fd >= 0) ::close(fd);
    });
    for (int load = 0; load < 30; load++) {
        int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        groceryItem* start = nullptr;
        groceryItem* last = nullptr;
        ASSERT_TRUE(read_data_file(posix_file_system(), fd, start, last));
        ::close(fd);
        std::size_t count = 0;
        const groceryItem* before = nullptr;
        for (const groceryItem* i = start; i != nullptr; before = i, i = i->next, count++) {
            ASSERT_EQ(i->prior, before) << "load " << load << " at " << count;
            if (before != nullptr) {
                ASSERT_LE(std::strcmp(before->item_Name, i->item_Name), 0)
                    << "load " << load << " at " << count;
            }
        }
        EXPECT_EQ(last, before) << "load " << load;
        EXPECT_EQ(count, names.size()) << "load " << load;
        release_list(start, last);
    }
    done = true;
    writer.join();
}

}  // namespace
