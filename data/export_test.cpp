// Export in list order: a file whose names come in order is written as it is
// read, any other is loaded, and both give the rows a load and write_csv give.
#include "data/export.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

#include "data/files.h"
#include "data/test_support.h"
#include "store/record.h"
#include "tests/fault_file_system.h"
#include "tests/test_support.h"

namespace {

// Records of the given names, each with fields of its own, so that the
// order of equal names shows in the rows.
std::string records_named(const std::vector<std::string>& names) {
    // The store carries the record's place in the file, so swapped rows of one name cannot pass
    // unseen. Quarters are exact in a float and give the rows decimals to format.
    std::vector<Item> items;
    for (std::size_t k = 0; k < names.size(); k++) {
        Item i;
        i.name = names[k];
        i.store = "store" + std::to_string(k);
        i.paid = static_cast<float>(k) / 4;
        items.push_back(i);
    }
    return file_bytes(items);
}

// Covers `from` up to but not including `to`. Adding 10000 keeps the digits at one width, so byte
// order is number order; without it "item10" would sort before "item9".
std::vector<std::string> numbered(const std::string& prefix, int from, int to) {
    std::vector<std::string> names;
    for (int k = from; k < to; k++) names.push_back(prefix + std::to_string(10000 + k));
    return names;
}

// Takes `a` by value, so a list used in several cases is left unchanged.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The bytes with the name field of record k replaced by `field`, 30 bytes.
std::string with_name_field(std::string bytes, std::size_t k, const std::string& field) {
    // A field of any other length would change the file's size and shift every record after it.
    bytes.replace(k * kRecordSize + kOffName, kTextSize, field);
    return bytes;
}

// What export wrote before it read a file in one pass: the load, then write_csv.
std::string loaded_csv(const std::string& path, const CsvFormat& format) {
    // This is the reference for the tests: whichever way export takes, its output must equal this
    // byte for byte.
    HeldList list;
    std::string error;
    EXPECT_TRUE(load_list(posix_file_system(), path, false, list, error)) << error;
    std::ostringstream out;
    write_csv(list.start, out, format);
    return out.str();
}

// The capacity is far above the records of any case, so the end of the file ends the count, not
// the limit.
bool in_list_order(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY);
    std::size_t count = 0;
    bool in_order = names_in_list_order(posix_file_system(), fd, 1u << 20, count);
    ::close(fd);
    return in_order;
}

// `in_order` says which way export takes; the rows must match a load in both.
struct OrderCase {
    const char* what;
    std::string bytes;
    bool in_order;
};

std::vector<OrderCase> order_cases() {
    // At 366 records a piece, 1000 records are read as 366, 366 and 268.
    const std::vector<std::string> sorted = numbered("item", 0, 1000);  // several pieces
    std::vector<std::string> middle = sorted;
    // Both records lie inside the second piece, so the fall is found away from any edge between
    // pieces.
    std::swap(middle[500], middle[501]);
    const std::string milk(3, ' ');
    // Decoding keeps 29 bytes of a name. A letter after w28 is the last byte that counts; one
    // after w29 is beyond it and must not affect the order.
    const std::string w28(28, 'w'), w29(29, 'w');
    const std::string two = records_named({"milk", "milk"});
    // The run of 1000 "milk" overflows the ring: its last 366 rows come from memory, and the other
    // 634 are read again backwards as 366 and 268. The byte above 127 sorts after letters only if
    // bytes compare as unsigned. Names apart in their 27th byte need the fourth 8-byte word. In
    // the altered fields, what follows the NUL or the 29th byte differs but leaves the names
    // equal. The 100 bytes of a partial record are dropped by the division that gives the
    // capacity.
    return {
        {"in order over several pieces", records_named(sorted), true},
        {"out of order at the first record", records_named(std::vector<std::string>{"zz"} + sorted),
         false},
        {"out of order in the middle", records_named(middle), false},
        {"out of order at the last record", records_named(sorted + std::vector<std::string>{"a"}),
         false},
        {"equal names, a run at each end",
         records_named({"apple", "apple", "milk", "milk", "milk", "tea", "tea"}), true},
        {"a run of equal names longer than a piece, across pieces",
         records_named(numbered("a", 0, 300) + std::vector<std::string>(1000, "milk") +
                       numbered("z", 0, 300)),
         true},
        {"the guards and the names beyond them",
         records_named({"(", "-x", "000000", "apple", "zzzzzz", "zzzzzz~", "\xe8\xb1\x86"}), true},
        {"a byte above 127 before a letter", records_named({"\xe8\xb1\x86", "apple"}), false},
        {"a name before its longer form", records_named({"milk", "milk-whole", "milk-whole-2"}),
         true},
        {"a longer form before the name", records_named({"milk-whole", "milk"}), false},
        {"names apart after the 24th byte",
         records_named({"abcdefghijklmnopqrstuvwxyz1", "abcdefghijklmnopqrstuvwxyz0"}), false},
        {"names apart in their 29th byte", records_named({w28 + "b", w28 + "a"}), false},
        {"names alike up to their NUL and their 29th byte",
         with_name_field(
             with_name_field(with_name_field(records_named({"milk", "milk", w29, w29}), 0,
                                             std::string("milk\0zz", 7) + std::string(23, 'q')),
                             2, w29 + "b"),
             3, w29 + "a"),
         true},
        {"a partial last record", records_named(numbered("item", 0, 10)) + std::string(100, 'x'),
         true},
        {"a partial last record out of order",
         records_named(std::vector<std::string>{"b", "a"}) + std::string(100, 'x'), false},
        {"no records", "", true},
    };
}

TEST(Export, GivesTheRowsOfALoadInOrderOrNot) {
    TempDir dir;
    // Both ways of export must hand the format on, so each case is also written with another
    // separator and a decimal comma.
    CsvFormat semicolons;
    semicolons.separator = ';';
    semicolons.decimal_comma = true;
    for (const OrderCase& c : order_cases()) {
        ASSERT_TRUE(write_file("grocdat3", c.bytes));
        // Checked separately because equal rows alone would not tell which way export took.
        EXPECT_EQ(in_list_order("grocdat3"), c.in_order) << c.what;
        for (const CsvFormat& format : {CsvFormat(), semicolons}) {
            std::ostringstream out;
            std::string error;
            EXPECT_TRUE(export_data_file(posix_file_system(), "grocdat3", format, out, error))
                << c.what << ": " << error;
            EXPECT_EQ(out.str(), loaded_csv("grocdat3", format)) << c.what;
        }
    }
}

TEST(Export, AFailedReadEndsTheRecordsWhereALoadEndsThem) {
    TempDir dir;
    ASSERT_TRUE(write_file("grocdat3", records_named(numbered("item", 0, 1000))));
    FaultFileSystem fs;
    // The failure falls on the order's pass, at its second piece. It ends the count at 366, and
    // the rows' pass then asks for no more than those, so export still succeeds.
    fs.fail("pread", EIO, "grocdat3", 2);
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(export_data_file(fs, "grocdat3", CsvFormat(), out, error)) << error;
    // The expected rows are those of a file holding just the first piece.
    ASSERT_TRUE(write_file("first", records_named(numbered("item", 0, 366))));
    EXPECT_EQ(out.str(), loaded_csv("first", CsvFormat()));
}

TEST(Export, SaysSoWhenTheFileChangesBetweenItsTwoPasses) {
    TempDir dir;
    // Three records fit in one piece, so each pass needs a single pread and the second call is the
    // start of the rows' pass.
    ASSERT_TRUE(write_file("grocdat3", records_named({"a", "b", "c"})));
    FaultFileSystem fs;
    int preads = 0;
    fs.before = [&preads](const FaultFileSystem::Step& step) {
        // Rewritten in place between the order's pass and the rows' pass.
        if (step.call == "pread" && ++preads == 2) {
            // The new bytes have the same length, so every read still comes whole; what gives the
            // change away is "b" arriving after "c". The rewrite must reach the file export
            // already has open.
            ASSERT_TRUE(write_file("grocdat3", records_named({"c", "b", "a"})));
        }
    };
    ToolRun run = tool({"export"}, fs);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "pantrovo-data: grocdat3 changed while it was written, or could not be read again\n");
}

TEST(Export, RefusesWhatALoadRefuses) {
    TempDir dir;
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    // A path that does not exist, a directory and a pipe.
    for (const char* path : {"missing", ".", "fifo"}) {
        HeldList list;
        std::string load_error, error;
        EXPECT_FALSE(load_list(posix_file_system(), path, false, list, load_error));
        std::ostringstream out;
        EXPECT_FALSE(export_data_file(posix_file_system(), path, CsvFormat(), out, error));
        EXPECT_EQ(error, load_error);
        // Opening comes before the header is written, so a refused file leaves the output empty.
        EXPECT_EQ(out.str(), "");
    }
}

// A stream that takes `room` bytes and fails after them, as a full disk does.
class FullBuffer : public std::streambuf {
public:
    explicit FullBuffer(std::size_t room) : room_(room) {}
    std::string taken;

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        // `taken` never grows beyond `room_`, so the subtraction cannot wrap.
        const std::size_t fits = std::min(room_ - taken.size(), static_cast<std::size_t>(n));
        taken.append(s, fits);
        // A count below `n` is how the stream learns of the failure and turns bad.
        return static_cast<std::streamsize>(fits);
    }
    // The buffer has no put area, so characters put singly arrive here and are refused even while
    // there is room; only blocks are taken.
    int overflow(int) override { return traits_type::eof(); }

private:
    std::size_t room_;
};

TEST(Export, StopsReadingOnceTheOutputFails) {
    TempDir dir;
    // 5000 records make 14 pieces: 13 of 366 and one of 242.
    ASSERT_TRUE(write_file("grocdat3", records_named(numbered("item", 0, 5000))));
    const std::string all = loaded_csv("grocdat3", CsvFormat());
    FullBuffer full(100000);
    std::ostream out(&full);
    FaultFileSystem fs;
    std::string error;
    // A failed output is not an error of the export, which returns true; the caller has to look at
    // the stream.
    EXPECT_TRUE(export_data_file(fs, "grocdat3", CsvFormat(), out, error)) << error;
    EXPECT_FALSE(out);
    EXPECT_EQ(full.taken, all.substr(0, 100000));
    // The order's pass reads the 14 pieces; the rows' pass ends soon after
    // the rows first fail, far from the file's end.
    EXPECT_LT(fs.log({"pread"}).size(), 14u + 8u);
}

// Runs the built pantrovo-data export with standard output `out`; its
// standard error and exit status.
std::pair<std::string, int> export_to(int out) {
    std::vector<std::string> args = {PANTROVO_DATA_BIN, "export"};
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, which must stay unchanged until the program
    // has been started.
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    ChildSetup setup;
    setup.out = out;
    setup.err = ::open("err", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_t pid = fork();
    // Only the child enters here, and it must not come back: the lines below are the parent's.
    if (pid == 0) become_program(argv.data(), setup);
    ::close(setup.err);
    int status = 0;
    // Waiting first means the child has finished writing "err" before it is read.
    waitpid(pid, &status, 0);
    // -1 marks a child that did not exit by itself, which no exit status from 0 to 255 can be
    // mistaken for.
    return {read_file("err"), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(Export, SaysWhenStandardOutputCannotBeWritten) {
    TempDir dir;
    // Names in order are written as they are read, the others go through a load; a failed output
    // must be reported from both.
    for (bool in_order : {true, false}) {
        std::vector<std::string> names = numbered("item", 0, 1000);
        // The highest name comes first, so the order's pass gives up at the second record.
        if (!in_order) std::swap(names.front(), names.back());
        ASSERT_TRUE(write_file("grocdat3", records_named(names)));
        ASSERT_TRUE(write_file("closed", ""));
        // Open for reading only, standard output refuses every write as a closed one does.
        int closed = ::open("closed", O_RDONLY | O_CLOEXEC);
        // Since export returns true when only its output fails, the status of 1 depends on the
        // tool checking standard output itself.
        EXPECT_EQ(export_to(closed),
                  std::make_pair(std::string("pantrovo-data: cannot write standard output\n"), 1));
        ::close(closed);
    }
}

}  // namespace
