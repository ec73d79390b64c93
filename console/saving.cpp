// The data file's dialogues over the store's results.
#include "console/saving.h"

#include <string>

#include "store/archive.h"

namespace {

bool failed_save(Pantry& p) {
    p.con.write("cannot open file\n");
    p.con.wait_key();
    return false;
}

bool ends_with(const std::string& name, const char* end) {
    std::string tail(end);
    return name.size() >= tail.size() &&
           name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// The files the program writes in the current directory.
bool written_here(const std::string& name) {
    return name == kDataFile || name == kBackupFile || name == kArchiveFile ||
           ends_with(name, ".rem") || ends_with(name, ".dat") || ends_with(name, ".itm") ||
           ends_with(name, ".shp");
}

}  // namespace

bool save(Pantry& p) {
    SafeFile out;
    if (!prepare_data_file(out, kDataFile, p.start, default_file_mode()) || !out.commit()) {
        return failed_save(p);
    }
    p.con.write("\n           saved grocdat3...");
    return true;
}

bool saveDataBackup(Pantry& p) {
    if (!write_data_file(kBackupFile, p.start, file_mode_or_default(kDataFile))) {
        return failed_save(p);
    }
    p.con.write("\n           saved grocdat3.bak - press a key to continue");
    p.con.wait_key();
    return true;
}

LoadResult load(Pantry& p) {
    LoadResult result = load_data_file(kDataFile, p.start, p.last);
    switch (result) {
        case LoadResult::kLoaded:
            p.con.write("                loaded file - press a key to continue");
            p.con.wait_key();
            break;
        case LoadResult::kCannotOpen: p.con.write("cannot open file\n"); break;
        case LoadResult::kOutOfMemory: p.con.write("out of memory"); break;
        case LoadResult::kMissing: break;
    }
    return result;
}

void remove_leftovers_at_start() {
    remove_leftovers(".", written_here);
    // A data file or backup kept elsewhere through a link has its temporary
    // files beside the link's target.
    for (const char* name : {kDataFile, kBackupFile}) {
        if (follow_links(name) != name) remove_leftovers_of(name);
    }
}
