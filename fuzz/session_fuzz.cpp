// Fuzzes a whole session: any bytes as standard input to the program, from
// start-up through the menu and every dialogue, in a directory holding a small
// data file. The session must end (at the latest when the bytes run out), and
// "grocdat3" and "grocdat3.bak" must each be the old file or a complete save,
// the archive of removed records whole rows, with no temporary file left
// behind.
#include <cstdint>
#include <string>

#include "app/menu.h"
#include "console/console.h"
#include "fuzz_support.h"
#include "store/archive.h"
#include "store/datafile.h"
#include "store/folder_lock.h"
#include "store/item.h"
#include "store/list.h"
#include "store/record.h"
#include "tests/test_support.h"

namespace {

// The data file every session starts from: the two sentinels, an item bought
// twice in one city, and one long expired.
std::string old_data_file() {
    auto item = [](const char* name, const char* store, const char* date, const char* city,
                   int days) { return Item{name, store, date, city, days, 0.25f, 2.0f}; };
    return file_bytes({
        item("000000", "S", "20200101", "E", 30000),
        item("bread", "S1", "20250101", "East", 400),
        item("milk", "S1", "20250102", "East", 400),
        item("milk", "S2", "20250103", "East", 400),
        item("oats", "S2", "19990101", "West", 1),
        item("zzzzzz", "S", "20200101", "E", 30000),
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InScratchDirectory scratch;
    static const std::string old_bytes = old_data_file();
    clear_directory();
    if (!write_file(kDataFile, old_bytes) || !write_file(kBackupFile, old_bytes))
        finding("cannot write the data files");

    StringConsole con(std::string(reinterpret_cast<const char*>(data), size));
    int status = 2;
    try {
        status = run_pantrovo(con, posix_file_system());
    } catch (const InputEnded&) {
    }
    if (status != 0 && status != 2) finding("a status other than 0 or 2");

    for (const char* name : {kDataFile, kBackupFile}) {
        std::string now = read_file(name);
        if (now != old_bytes && !is_complete_save(now)) finding("a damaged data file");
    }
    for (const std::string& name : list_dir(".")) {
        if (name == kArchiveFile) {
            std::string text = read_file(kArchiveFile);
            if (text.rfind(archive_header() + "\r\n", 0) != 0 || kept_length(text) != text.size())
                finding("an archive that is not a header and whole rows");
            continue;
        }
        // The lock file stays, empty, as the program leaves it.
        if (name == kLockFile) continue;
        if (name != kDataFile && name != kBackupFile && !is_report_name(name))
            finding("a file left behind that is neither data nor report");
    }
    release_pool();
    return 0;
}
