// Helpers of the pantrovo-data tests.
#include "data/test_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <sstream>

#include "data/tool.h"
#include "store/datafile.h"
#include "store/list.h"
#include "store/record.h"

// Runs the tool inside the test process with string streams in place of its outputs, and reads a
// data file back through the program's own loader and encoder. placed() builds the file prefix
// that do_import writes before each message.
ToolRun tool(const std::vector<std::string>& args, FileSystem& fs) {
    // The pointers borrow from `args`, which outlives the call.
    std::vector<const char*> argv = {"pantrovo-data"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    ToolRun run;
    run.status = run_data_tool(static_cast<int>(argv.size()), argv.data(), out, err, fs);
    run.out = out.str();
    run.err = err.str();
    return run;
}

std::string placed(const std::string& file, const std::string& messages) {
    std::string out;
    for (std::size_t from = 0; from < messages.size();) {
        std::size_t end = messages.find('\n', from);
        // The newline stays with its line, and a last line may lack one: for a.csv, "3:2: bad"
        // becomes "a.csv:3:2: bad".
        end = end == std::string::npos ? messages.size() : end + 1;
        const char first = messages[from];
        out +=
            file + (first >= '0' && first <= '9' ? ":" : ": ") + messages.substr(from, end - from);
        from = end;
    }
    return out;
}

std::vector<std::string> loaded_records(const std::string& path) {
    std::vector<std::string> records;
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return records;
    groceryItem *start = nullptr, *last = nullptr;
    read_data_file(posix_file_system(), fd, start, last);
    ::close(fd);
    unsigned char bytes[kRecordSize];
    for (const groceryItem* i = start; i != nullptr; i = i->next) {
        encode_record(*i, bytes);
        // The length is passed because encoded bytes can include NULs.
        records.emplace_back(reinterpret_cast<char*>(bytes), kRecordSize);
    }
    release_list(start, last);
    return records;
}
