// The data file's dialogues over the store's results.
#include "console/saving.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "store/archive.h"

namespace {

bool failed_save(Pantry& p, const SaveFailure& failure) {
    cannot_open_file(p.con, "write", failure.file, std::strerror(failure.error));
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

// Appends the records the sweep removed to the archive, so that none is only
// in memory once "grocdat3" no longer holds them. Once there they are
// forgotten, and later saves append nothing.
bool archive_removed(Pantry& p, SaveFailure& failure) {
    if (p.removed.empty()) return true;
    std::vector<std::string> rows;
    for (const groceryItem& item : p.removed) rows.push_back(archive_row(p.TodaysDate, item));
    if (!append_to_archive(p.fs, kArchiveFile, rows, kDataFile)) {
        failure = {kArchiveFile, errno};
        return false;
    }
    std::vector<groceryItem>().swap(p.removed);
    return true;
}

// Why grocdat3 could not be opened, `error` being the errno of the attempt.
std::string why_not_loaded(FileSystem& fs, int error) {
    struct stat st;
    if (fs.stat(kDataFile, &st) == 0 && !S_ISREG(st.st_mode)) {
        return S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file";
    }
    return std::strerror(error);
}

}  // namespace

bool save(Pantry& p) {
    // The new file is complete and synced before the archive grows, and the
    // archive is synced before the new file replaces the old.
    SaveFailure failure;
    SaveResult saved = save_records(p.fs, kDataFile, p.start, failure,
                                    [&](SaveFailure& f) { return archive_removed(p, f); });
    if (saved == SaveResult::kNothingSaved) return failed_save(p, failure);
    p.con.write("\n           saved grocdat3...");
    if (saved == SaveResult::kDataFileOnly) return failed_save(p, failure);
    p.con.write("\n           saved grocdat3.bak - press a key to continue");
    p.con.wait_key();
    return true;
}

LoadResult load(Pantry& p) {
    LoadResult result = load_data_file(p.fs, kDataFile, p.start, p.last);
    switch (result) {
        case LoadResult::kLoaded:
            p.con.write("                loaded file - press a key to continue");
            p.con.wait_key();
            break;
        case LoadResult::kCannotOpen:
            cannot_open_file(p.con, "open", kDataFile, why_not_loaded(p.fs, errno));
            break;
        case LoadResult::kOutOfMemory: p.con.write("out of memory"); break;
        case LoadResult::kMissing: break;
    }
    return result;
}

void remove_leftovers_at_start(FileSystem& fs) {
    remove_leftovers(fs, ".", written_here);
    // A data file or backup kept elsewhere through a link has its temporary
    // files beside the link's target.
    for (const char* name : {kDataFile, kBackupFile}) {
        if (follow_links(fs, name) != name) remove_leftovers_of(fs, name);
    }
}
