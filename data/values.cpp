// The words for the shell's completion, read from a data file and its archive.
#include "data/values.h"

#include <cstring>
#include <set>

#include "data/archive.h"
#include "data/files.h"

namespace {

// One word a shell can show and take back: no blank, no control byte.
bool printable_word(const std::string& s) {
    if (s.empty()) return false;
    // Unsigned matters: where char is signed, 0xc3, the first byte of an "é" in UTF-8, would be
    // negative and pass for a blank, and the whole word would be refused.
    for (unsigned char c : s) {
        if (c <= ' ' || c == 0x7f) return false;
    }
    return true;
}

template <std::size_t N>
std::string text_of(const char (&field)[N]) {
    // The bound N keeps a text that fills its field, with no NUL, from being read past the end.
    return std::string(field, strnlen(field, N));
}

void add_values(const groceryItem& item, const std::string& kind, std::set<std::string>& values) {
    if (is_sentinel_name(item.item_Name)) return;
    // Every kind but "names" takes the city here; completion_values handles "dates" itself and
    // does not call this for them.
    std::string value = kind == "names" ? text_of(item.item_Name) : text_of(item.item_City);
    if (printable_word(value)) values.insert(value);
}

}  // namespace

std::vector<std::string> completion_values(FileSystem& fs, const std::string& file,
                                           const std::string& kind) {
    std::set<std::string> values;
    HeldList list;
    std::string error;
    // For dates the data file is not loaded at all. When loading fails, `error` is dropped and the
    // archive is still tried.
    if (kind != "dates" && load_list(fs, file, true, list, error)) {
        for (const groceryItem* i = list.start; i != nullptr; i = i->next) {
            add_values(*i, kind, values);
        }
    }
    Archive archive;
    std::vector<std::string> skipped, problems;
    if (load_whole_rows(fs, archive_path(file), true, archive, skipped, problems, error)) {
        for (const ArchivedRecord& r : archive.rows) {
            if (kind != "dates") {
                add_values(r.item, kind, values);
            } else if (printable_word(r.removed_on)) {
                values.insert(r.removed_on);
            }
        }
    }
    return {values.begin(), values.end()};
}
