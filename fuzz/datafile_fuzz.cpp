// Fuzzes the data file: any bytes as "grocdat3", loaded, saved and loaded
// again. The first load must hold exactly the file's whole records, the save
// must write exactly the list, and the second load must equal the first on
// every meaningful byte. Each way of coding a record gives the same.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "store/datafile.h"
#include "store/list.h"
#include "store/record.h"
#include "store/record_codec.h"
#include "tests/test_support.h"

namespace {

struct TextField {
    std::size_t offset, width;
};
constexpr TextField kTexts[] = {{kOffName, kTextSize},     {kOffStore, kTextSize},
                                {kOffDate, kDateSize},     {kOffCity, kTextSize},
                                {kOffComments, kTextSize}, {kOffBrand, kTextSize}};

// The meaningful bytes of one record read straight from the file's layout,
// independently of the decoder: each text up to its NUL (at most its width
// less one), the numbers as they stand, zeros elsewhere.
std::string meaningful(const unsigned char* record) {
    std::string out(reinterpret_cast<const char*>(record), kRecordSize);
    for (const TextField& t : kTexts) {
        std::size_t n = 0;
        while (n < t.width - 1 && record[t.offset + n] != 0) n++;
        std::fill(out.begin() + t.offset + n, out.begin() + t.offset + t.width, '\0');
    }
    std::fill(out.begin() + kOffPrior, out.end(), '\0');
    return out;
}

template <std::size_t N>
bool ends_inside(const char (&field)[N]) {
    return std::memchr(field, 0, N) != nullptr;
}

// Every text of a record in memory ends inside its field, so no reader of the
// record can run past it.
bool texts_end_inside(const groceryItem& i) {
    return ends_inside(i.item_Name) && ends_inside(i.item_storeName) &&
           ends_inside(i.item_DatePurchased) && ends_inside(i.item_City) &&
           ends_inside(i.item_Comments) && ends_inside(i.item_Brand);
}

// The encoded records of the list in list order; checks each record and the
// links on the way.
std::vector<std::string> encoded(const groceryItem* start, const groceryItem* last) {
    std::vector<std::string> records;
    unsigned char record[kRecordSize];
    const groceryItem* previous = nullptr;
    for (const groceryItem* i = start; i != nullptr; i = i->next) {
        if (i->prior != previous) finding("a record's prior link is wrong");
        if (!texts_end_inside(*i)) finding("a text runs past its field");
        if (previous != nullptr && std::strcmp(previous->item_Name, i->item_Name) > 0)
            finding("the list is out of name order");
        encode_record(*i, record);
        records.emplace_back(reinterpret_cast<char*>(record), kRecordSize);
        previous = i;
    }
    if (previous != last) finding("the list's last record is wrong");
    return records;
}

std::vector<std::string> load_encoded(groceryItem*& start, groceryItem*& last) {
    int fd = open(kDataFile, O_RDONLY | O_CLOEXEC);
    if (fd < 0) finding("cannot open the data file");
    if (!read_data_file(posix_file_system(), fd, start, last))
        finding("out of memory while loading");
    close(fd);
    return encoded(start, last);
}

// Records of equal name come back from a load in the reverse of their file order.
std::vector<std::string> with_equal_names_reversed(std::vector<std::string> records) {
    for (auto run = records.begin(); run != records.end();) {
        auto end = run + 1;
        while (end != records.end() && std::strcmp(end->c_str(), run->c_str()) == 0) end++;
        std::reverse(run, end);
        run = end;
    }
    return records;
}

// Each way of coding the record gives the item and the bytes of the plain one.
void check_codings(const unsigned char* record) {
    groceryItem plain, other;
    std::memset(&plain, 0xa5, sizeof plain);
    std::memset(&other, 0xa5, sizeof other);
    decode_record_plain(record, plain);
    unsigned char want[kRecordSize], got[kRecordSize];
    encode_record_plain(plain, want);
    decode_record_portable(record, other);
    if (std::memcmp(&plain, &other, sizeof plain) != 0) finding("the word decoding differs");
    encode_record_portable(plain, got);
    if (std::memcmp(want, got, kRecordSize) != 0) finding("the word encoding differs");
#if defined(__SSE2__)
    decode_record_vector(record, other);
    if (std::memcmp(&plain, &other, sizeof plain) != 0) finding("the vector decoding differs");
    encode_record_vector(plain, got);
    if (std::memcmp(want, got, kRecordSize) != 0) finding("the vector encoding differs");
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InScratchDirectory scratch;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!write_file(kDataFile, bytes)) finding("cannot write the data file");

    groceryItem* start = nullptr;
    groceryItem* last = nullptr;
    std::vector<std::string> first = load_encoded(start, last);
    std::vector<std::string> in_file;
    for (std::size_t at = 0; at + kRecordSize <= size; at += kRecordSize) {
        in_file.push_back(meaningful(data + at));
        check_codings(data + at);
    }
    std::vector<std::string> loaded = first;
    std::sort(in_file.begin(), in_file.end());
    std::sort(loaded.begin(), loaded.end());
    if (loaded != in_file) finding("the load does not hold the file's records");

    if (!write_data_file(posix_file_system(), kDataFile, start)) finding("the save failed");
    std::string saved = read_file(kDataFile);
    std::string expected;
    for (const std::string& r : first) expected += r;
    if (saved != expected) finding("the save did not write the list");
    if (!is_complete_save(saved)) finding("the save is not a complete data file");

    std::vector<std::string> second = load_encoded(start, last);
    if (second != with_equal_names_reversed(first)) finding("the second load differs");

    release_list(start, last);
    release_pool();
    return 0;
}
