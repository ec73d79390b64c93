// Reading the archive of removed records: each whole row checked to fit the
// record's fields, the row cut short by a killed append left out.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/csv_read.h"
#include "store/archive.h"
#include "store/file_system.h"
#include "store/item.h"

struct ArchivedRecord {
    long line = 0;           // the line the row begins on, counting from 1
    std::string removed_on;  // today's date of the run whose sweep removed it
    groceryItem item = {};   // links null
    bool damaged = false;    // a field did not fit: the row holds the fields that did
};

struct Archive {
    std::vector<ArchivedRecord> rows;  // in the order of the file
    std::size_t cut_short = 0;         // bytes of a last row without its line end, left out
    // Each damaged row once, as "LINE: REASONS": fields that do not fit, or
    // the wrong number of fields. A damaged row spoils only itself.
    std::vector<std::string> damaged;
    // The header is not the archive's or a quote is out of place: the rows
    // cannot be told apart, so none can be trusted.
    bool unreadable = false;
};

// The archive beside the data file `data_file`.
std::string archive_path(const std::string& data_file);

// Reads the rows of the archive text. Every problem goes into `problems` as
// "LINE:COLUMN: reason" (or "LINE: reason" for the CSV itself); the rows,
// one for each row read, are to be used only when `problems` stays empty.
// Empty text is an archive of no rows.
Archive read_archive(std::string_view text, std::vector<std::string>& problems);

// read_archive taken piece by piece, as the file is read: rows are handed to
// the CSV reader only once a row end after them has been seen, so that a last
// row cut short is left out as kept_length leaves it, and only the bytes after
// the last row end are held.
class ArchiveReader {
public:
    // Reads into `archive`, its problems into `problems`, as read_archive does.
    ArchiveReader(Archive& archive, std::vector<std::string>& problems);
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;
    // Takes the next bytes of the text.
    void feed(std::string_view piece);
    // The text has ended.
    void finish();

private:
    Archive& archive_;
    std::vector<std::string>& problems_;
    bool have_header_ = false;
    CsvReader reader_;
    RowEnds ends_;
    std::size_t seen_ = 0;    // bytes fed
    std::size_t handed_ = 0;  // bytes handed to the reader: up to the last row end
    std::string held_;        // the bytes after it
};

// The record's data fields as the data file holds them, for telling records apart.
std::string record_key(const groceryItem& item);

// The rows of the archive that are purchases no longer in the list from
// `start`: a row whose record the list holds is left out (a record restored,
// or still there after a crash between an archive's append and the save), and
// a record removed again in a later run counts once. Records of equal fields
// removed in one run are purchases of their own. Kept in archive order, the
// last rows of each record kept.
std::vector<const ArchivedRecord*> archived_purchases(const Archive& archive,
                                                      const groceryItem* start);

// The records of a data file that hold the fields of an archived row, counted
// one by one as the file is read; only the rows' keys are kept, so what is
// held grows with the archive and not with the file.
class HeldRecords {
public:
    explicit HeldRecords(const Archive& archive);
    // Takes one record of the data file.
    void count(const groceryItem& item);
    // The number of the fields of the archive's row k among the rows'
    // distinct fields, from 0: rows of equal fields share one.
    std::size_t fields_of(std::size_t k) const { return row_fields_[k]; }
    std::size_t distinct_fields() const { return held_.size(); }
    // How many of the records taken have the fields numbered `fields`.
    std::size_t held(std::size_t fields) const { return held_[fields]; }

private:
    std::string keys_;  // the distinct fields' record_keys, one after another
    std::unordered_map<std::string_view, std::size_t> numbers_;  // by key, into keys_
    std::vector<std::size_t> row_fields_;                        // each row's number
    std::vector<std::size_t> held_;                              // by number
    // The keys' fingerprints, sorted, and a bit for each in a table small
    // enough for the cache: most records are passed over at one look, and
    // nearly all the others at a second, without their key.
    std::vector<uint64_t> marks_;  // 64 bits a word
    std::vector<uint64_t> fingerprints_;
};

// archived_purchases, the list's records counted in `held`, which was made
// of `archive`.
std::vector<const ArchivedRecord*> archived_purchases(const Archive& archive,
                                                      const HeldRecords& held);

// Reads the archive at `path` into `archive` keeping only its whole rows: each
// damaged row is left out and said once in `skipped`, as "PATH:LINE: a
// damaged row, skipped: REASONS". A missing file is an archive of no rows
// when `missing_ok`. False, with `error` set, when the file cannot be read or
// is unreadable (its header wrong or a quote out of place), the problems then
// in `problems`.
bool load_whole_rows(FileSystem& fs, const std::string& path, bool missing_ok, Archive& archive,
                     std::vector<std::string>& skipped, std::vector<std::string>& problems,
                     std::string& error);

// A row that stands in the archive exactly as an earlier one does: the same
// removal date and the same fields.
struct RepeatedRow {
    long line;        // where this copy begins
    long first_line;  // where the first copy begins
};

// The rows of the archive text that repeat an earlier row, in file order.
std::vector<RepeatedRow> repeated_rows(std::string_view text);

// The archive text with every repeated row left out, and how many were; the
// rest of the text, a last row cut short or damage included, as it stands.
std::string without_repeated_rows(std::string_view text, std::size_t& dropped);
