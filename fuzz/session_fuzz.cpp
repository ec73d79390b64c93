// Fuzzes a whole session: any bytes as standard input to the program, from
// start-up through the menu and every dialogue, in a directory holding a small
// data file. The session must end (at the latest when the bytes run out), and
// "grocdat3" and "grocdat3.bak" must each be the old file or a complete save,
// the archive of removed records whole rows, with no temporary file left
// behind.
#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/menu.h"
#include "fuzz_support.h"
#include "store/archive.h"
#include "store/datafile.h"
#include "store/item.h"
#include "store/list.h"
#include "store/record.h"

namespace {

groceryItem record(const char* name, const char* store, const char* date, const char* city,
                   int days) {
    groceryItem g = {};
    set_text(g.item_Name, name);
    g.item_UnitCost = 0.25f;
    set_text(g.item_storeName, store);
    set_text(g.item_DatePurchased, date);
    set_text(g.item_City, city);
    g.item_days_until_expiration = static_cast<int16_t>(days);
    set_text(g.item_Comments, "per-oz");
    g.item_quality_rating = 3;
    set_text(g.item_Brand, "BrandX");
    g.item_actualprice_paid = 2.0f;
    return g;
}

// The data file every session starts from: the two sentinels, an item bought
// twice in one city, and one long expired.
std::string old_data_file() {
    const groceryItem items[] = {
        record("000000", "S", "20200101", "E", 30000),
        record("bread", "S1", "20250101", "East", 400),
        record("milk", "S1", "20250102", "East", 400),
        record("milk", "S2", "20250103", "East", 400),
        record("oats", "S2", "19990101", "West", 1),
        record("zzzzzz", "S", "20200101", "E", 30000),
    };
    std::string bytes;
    unsigned char out[kRecordSize];
    for (const groceryItem& g : items) {
        encode_record(g, out);
        bytes.append(reinterpret_cast<char*>(out), kRecordSize);
    }
    return bytes;
}

bool is_report_name(const std::string& name) {
    if (name.size() < 4 || name.size() > 12) return false;
    std::string ext = name.substr(name.size() - 4);
    return ext == ".rem" || ext == ".dat" || ext == ".itm" || ext == ".shp";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InScratchDirectory scratch;
    static const std::string old_bytes = old_data_file();
    clear_directory();
    write_whole(kDataFile, old_bytes);
    write_whole(kBackupFile, old_bytes);

    StringConsole con(std::string(reinterpret_cast<const char*>(data), size));
    int status = 2;
    try {
        status = run_pantrovo(con);
    } catch (const InputEnded&) {
    }
    if (status != 0 && status != 2) finding("a status other than 0 or 2");

    for (const char* name : {kDataFile, kBackupFile}) {
        std::string now = read_whole(name);
        if (now != old_bytes && !is_complete_save(now)) finding("a damaged data file");
    }
    for (const std::string& name : directory_names()) {
        if (name == kArchiveFile) {
            std::string text = read_whole(kArchiveFile);
            if (text.rfind(archive_header() + "\r\n", 0) != 0 || kept_length(text) != text.size())
                finding("an archive that is not a header and whole rows");
            continue;
        }
        if (name != kDataFile && name != kBackupFile && !is_report_name(name))
            finding("a file left behind that is neither data nor report");
    }
    release_pool();
    return 0;
}
