// The subcommands, each on the library's data file code: loading as the
// program loads, and saving as choice 9 saves (the data file, then its .bak).
#include "data/tool.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/archive.h"
#include "data/bases.h"
#include "data/chart.h"
#include "data/check.h"
#include "data/days.h"
#include "data/deal.h"
#include "data/due.h"
#include "data/export.h"
#include "data/files.h"
#include "data/help_format.h"
#include "data/history.h"
#include "data/history_per.h"
#include "data/import.h"
#include "data/plan.h"
#include "data/spending.h"
#include "data/spending_chart.h"
#include "data/values.h"
#include "store/answers.h"
#include "store/archive.h"
#include "store/datafile.h"
#include "store/folder_lock.h"
#include "store/list.h"
#include "store/list_order.h"
#include "store/record.h"
#include "store/record_csv.h"

namespace {

constexpr const char* kName = "pantrovo-data: ";

struct Options {
    FileSystem* fs = nullptr;  // every file is read and written through it
    std::string file = kDataFile;
    std::string csv;
    std::string name;
    std::string city;
    std::string svg;
    std::string removed_on;
    std::string by = "month";
    std::string kind;  // of the values _values writes
    std::string from, to;
    std::string separator = ",";  // of export's and import's CSV
    bool decimal_comma = false;
    std::string per;                  // history --per, deal --per
    std::string price, store;         // deal
    std::vector<std::string> wanted;  // plan
    std::string stores = "2", max_age = "365", today;
    bool csv_out = false;
    bool repair_archive = false;
    int within = 7;  // due: days left at most
};

int fail(std::ostream& err, const std::string& message, int status = 1) {
    err << kName << message << "\n";
    return status;
}

// The bytes after the last whole record of the data file, which loading leaves out.
std::size_t partial_tail(FileSystem& fs, const std::string& path) {
    struct stat st;
    if (fs.stat(path.c_str(), &st) != 0) return 0;
    return static_cast<std::size_t>(st.st_size) % kRecordSize;
}

// Output that could not be written (a full disk, a closed pipe) is a failure.
int finish(std::ostream& out, std::ostream& err) {
    out.flush();
    if (!out) return fail(err, "cannot write standard output");
    return 0;
}

// Each problem on a line of its own, then the failure naming the file.
int fail_with(const std::vector<std::string>& problems, const std::string& message,
              std::ostream& err) {
    for (const std::string& p : problems) err << p << "\n";
    return fail(err, message);
}

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Loads the archive of `file`'s records, its whole rows only, each damaged
// row said on `err`; a missing archive is one of no rows, as before any sweep.
// 0, or the exit status after saying what went wrong.
int load_whole_archive(FileSystem& fs, const std::string& file, Archive& archive,
                       std::ostream& err) {
    std::vector<std::string> damaged, problems;
    std::string error;
    if (!load_whole_rows(fs, archive_path(file), true, archive, damaged, problems, error)) {
        return fail_with(problems, error, err);
    }
    for (const std::string& d : damaged) err << kName << d << "\n";
    return 0;
}

// The CSV layout --separator and --decimal-comma ask for. 0, or the exit
// status after saying that the separator is none of those a spreadsheet uses.
int csv_format(const Options& o, CsvFormat& format, std::ostream& err) {
    if (o.separator == "," || o.separator == ";") {
        format.separator = o.separator[0];
    } else if (o.separator == "tab" || o.separator == "\t") {
        format.separator = '\t';
    } else {
        return fail(err, "--separator takes ',', ';' or tab, not " + o.separator, 2);
    }
    format.decimal_comma = o.decimal_comma;
    return 0;
}

int do_export_removed(const Options& o, const CsvFormat& format, std::ostream& out,
                      std::ostream& err) {
    Archive archive;
    if (int status = load_whole_archive(*o.fs, o.file, archive, err)) return status;
    out << archive_header(format) << "\r\n";
    for (const ArchivedRecord& r : archive.rows) {
        out << archive_row(r.removed_on, r.item, format) << "\r\n";
    }
    return finish(out, err);
}

int do_export(const Options& o, bool removed, std::ostream& out, std::ostream& err) {
    CsvFormat format;
    if (int status = csv_format(o, format, err)) return status;
    if (removed) return do_export_removed(o, format, out, err);
    std::string error;
    if (!export_data_file(*o.fs, o.file, format, out, error)) return fail(err, error);
    return finish(out, err);
}

// Says what the program would get wrong in a list without its two records
// "000000" and "zzzzzz" at its ends; `records` are in list order.
void warn_of_sentinels(const RecordBlock& records, const std::string& file, std::ostream& err) {
    const char* first = records.empty() ? nullptr : records.name(0);
    const char* last = records.empty() ? nullptr : records.name(records.size() - 1);
    for (const std::string& w : sentinel_warnings(first, last)) {
        err << kName << file << ": " << w << "\n";
    }
}

// The records `rows` (in row order, `order` their list order) put into the
// records of FILE in `list`, or in their place when `replace`, as typed at
// choice 2, then FILE and FILE.bak saved as choice 9 saves them, from the
// one block `rows` becomes. The list is released once its records are in the
// block. Returns 0, or the exit status after saying what failed.
int add_and_save(const Options& o, RecordBlock& rows, std::vector<uint32_t>& order, bool replace,
                 HeldList& list, std::ostream& err) {
    std::size_t dropped = replace ? 0 : partial_tail(*o.fs, o.file);
    if (!add_as_typed(rows, order, replace ? nullptr : list.start)) {
        return fail(err, "out of memory");
    }
    release_list(list.start, list.last);
    SaveFailure failure;
    switch (save_records(*o.fs, o.file, rows, failure)) {
        case SaveResult::kNothingSaved:
            return fail(err, "cannot write " + o.file + ": " + std::strerror(failure.error) +
                                 "; it is left as it was");
        case SaveResult::kDataFileOnly:
            return fail(err, "cannot write " + failure.file + ": " + std::strerror(failure.error) +
                                 "; " + o.file + " is written");
        case SaveResult::kSaved: break;
    }
    if (dropped > 0) {
        err << kName << "the partial record of " << dropped << " bytes at the end of " << o.file
            << " is dropped, as the program drops it\n";
    }
    warn_of_sentinels(rows, o.file, err);
    return 0;
}

// The number of records FILE holds, as a load would count them, told from
// its size without reading it: the records are replaced whatever they hold.
// 0, or the exit status after saying what failed.
int count_records(const Options& o, std::size_t& count, std::ostream& err) {
    count = 0;
    OpenFile in(*o.fs, -1);
    std::string error;
    if (!open_data_file(*o.fs, o.file, true, in, error)) return fail(err, error);
    struct stat st;
    if (!in.is_open() || o.fs->fstat(in.fd(), &st) != 0) return 0;
    count = static_cast<std::size_t>(st.st_size) / kRecordSize;
    // The limit of a load, as a load would refuse the file.
    if (count >= kMaxLoadRecords) return fail(err, "out of memory reading " + o.file);
    return 0;
}

// Takes the lock of the folder that holds FILE's target, the lock the program
// holds while it runs; false after saying why when it cannot be taken.
bool lock_folder(const Options& o, FolderLock& lock, std::ostream& err) {
    LockResult locked = lock.take_for(*o.fs, o.file);
    if (locked.taken()) return true;
    err << lock_refusal(locked) << "\n";
    return false;
}

int do_import(const Options& o, bool replace, std::ostream& out, std::ostream& err) {
    CsvFormat format;
    if (int status = csv_format(o, format, err)) return status;
    FolderLock lock;
    if (!lock_folder(o, lock, err)) return 1;
    // Read piece by piece, so that what is held grows with the records
    // kept, not with the file; a file refused at once is read no further.
    CsvImporter importer(format);
    std::string error;
    auto add = [&importer](std::string_view piece) { return importer.add(piece); };
    if (!read_in_pieces(*o.fs, o.csv, add, error)) return fail(err, error);
    CsvImport csv = importer.finish();
    // "FILE:LINE:COLUMN: ...", as editors and grep -n users read it.
    for (const std::string& m : csv.messages) {
        bool placed = !m.empty() && m[0] >= '0' && m[0] <= '9';
        err << o.csv << (placed ? ":" : ": ") << m << "\n";
    }
    if (csv.problems != 0) {
        return fail(err, o.csv + ": " + std::to_string(csv.problems) +
                             (csv.problems == 1 ? " problem" : " problems") + "; " + o.file +
                             " left as it was");
    }
    // What --replace replaces is only counted; what import adds to is merged.
    HeldList list;
    std::size_t before = 0;
    if (replace) {
        if (int status = count_records(o, before, err)) return status;
    } else if (!load_list(*o.fs, o.file, true, list, error)) {
        return fail(err, error);
    }
    const std::size_t added = csv.records.size();
    if (int status = add_and_save(o, csv.records, csv.order, replace, list, err)) return status;
    std::string records = counted(added, "record", "records");
    if (replace) {
        out << "replaced the " << counted(before, "record", "records") << " of " << o.file << " by "
            << records << ", and saved " << o.file << ".bak";
    } else {
        out << "added " << records << " to " << o.file << " and " << o.file << ".bak";
    }
    if (csv.empty_rows > 0) {
        out << " (" << counted(csv.empty_rows, "row", "rows") << " of empty cells skipped)";
    }
    out << "\n";
    return finish(out, err);
}

// Today's date as the system gives it, "yyyymmdd".
std::string system_date() {
    char today[16];
    std::time_t now = std::time(nullptr);
    std::strftime(today, sizeof today, "%Y%m%d", std::localtime(&now));
    return today;
}

// The two records that stand first and last in every list: far from expiring,
// in no city area, and with every text a word that import takes back.
groceryItem sentinel(const char* name, const char* today) {
    groceryItem i = {};
    set_text(i.item_Name, name);
    set_text(i.item_storeName, "-");
    set_text(i.item_DatePurchased, today);
    set_text(i.item_City, "-");
    i.item_days_until_expiration = 32767;
    set_text(i.item_Comments, "-");
    set_text(i.item_Brand, "-");
    return i;
}

int do_init(const Options& o, std::ostream& out, std::ostream& err) {
    FolderLock lock;
    if (!lock_folder(o, lock, err)) return 1;
    struct stat st;
    if (o.fs->lstat(o.file.c_str(), &st) == 0) {
        return fail(err, o.file + " exists; init makes a new data file only");
    }
    const std::string today = system_date();
    groceryItem first = sentinel("000000", today.c_str()), last = sentinel("zzzzzz", today.c_str());
    first.next = &last;
    last.prior = &first;
    if (!write_data_file(*o.fs, o.file.c_str(), &first)) {
        return fail(err, "cannot write " + o.file + ": " + std::strerror(errno));
    }
    out << "wrote " << o.file << " with the records \"000000\" and \"zzzzzz\"\n";
    return finish(out, err);
}

// The dates of the archive's rows, each once, in the order they first appear.
std::string dates_of(const Archive& archive) {
    std::vector<std::string> dates;
    for (const ArchivedRecord& r : archive.rows) {
        if (std::find(dates.begin(), dates.end(), r.removed_on) == dates.end()) {
            dates.push_back(r.removed_on);
        }
    }
    if (dates.empty()) return "it holds no record";
    std::string text = "it holds records removed on ";
    for (std::size_t k = 0; k < dates.size(); k++) text += (k > 0 ? ", " : "") + dates[k];
    return text;
}

int do_restore(const Options& o, bool by_name, std::ostream& out, std::ostream& err) {
    FolderLock lock;
    if (!lock_folder(o, lock, err)) return 1;
    std::string path = archive_path(o.file);
    Archive archive;
    std::vector<std::string> damaged, problems;
    std::string error;
    if (!load_whole_rows(*o.fs, path, false, archive, damaged, problems, error)) {
        return fail_with(problems, error + "; " + o.file + " left as it was", err);
    }
    for (const std::string& d : damaged) err << kName << d << "\n";
    std::vector<const groceryItem*> chosen;
    bool any_of_date = false;
    for (const ArchivedRecord& r : archive.rows) {
        if (r.removed_on != o.removed_on) continue;
        any_of_date = true;
        if (!by_name || o.name == r.item.item_Name) chosen.push_back(&r.item);
    }
    if (!any_of_date) {
        return fail(err, "no record of " + path + " was removed on " + o.removed_on + "; " +
                             dates_of(archive));
    }
    if (chosen.empty()) {
        return fail(err, "no record named " + o.name + " was removed on " + o.removed_on);
    }

    HeldList list;
    if (!load_list(*o.fs, o.file, true, list, error)) return fail(err, error);
    // Each record FILE holds stands for one archived row of the same fields.
    std::map<std::string, std::size_t> held;
    for (const groceryItem* i = list.start; i != nullptr; i = i->next) held[record_key(*i)]++;
    RecordBlock rows;
    std::size_t skipped = 0;
    for (const groceryItem* item : chosen) {
        auto h = held.find(record_key(*item));
        if (h != held.end() && h->second > 0) {
            h->second--;
            skipped++;
        } else {
            unsigned char* record = rows.add();
            if (record == nullptr) return fail(err, "out of memory");
            encode_record(*item, record);
        }
    }
    if (!rows.empty()) {
        const std::size_t restored = rows.size();
        std::vector<uint32_t> order = list_order(rows);
        if (int status = add_and_save(o, rows, order, false, list, err)) return status;
        out << "restored " << counted(restored, "record", "records") << " to " << o.file << " and "
            << o.file << ".bak; ";
    } else {
        out << "restored no record; ";
    }
    out << "skipped " << skipped << " that " << o.file << " already holds\n";
    return finish(out, err);
}

// Rewrites the archive of FILE without the rows that repeat an earlier one,
// safely and under the lock, and says how many went. 0, or the exit status
// after saying what went wrong.
int repair_archive(const Options& o, std::ostream& out, std::ostream& err) {
    FolderLock lock;
    if (!lock_folder(o, lock, err)) return 1;
    const std::string path = archive_path(o.file);
    struct stat st;
    if (o.fs->stat(path.c_str(), &st) != 0 && errno == ENOENT) return 0;  // nothing to repair
    std::string text, error;
    if (!read_whole_file(*o.fs, path, text, error)) return fail(err, error, 2);
    std::size_t dropped = 0;
    std::string kept = without_repeated_rows(text, dropped);
    if (dropped > 0) {
        SafeFile file(*o.fs);
        if (!file.create(path, Links::kFollow, default_file_mode(), o.file.c_str()) ||
            !file.write(kept.data(), kept.size()) || !file.commit()) {
            return fail(err, "cannot write " + path + ": " + std::strerror(errno) +
                                 "; it is left as it was");
        }
    }
    out << path << ": " << counted(dropped, "repeated row", "repeated rows") << " dropped\n";
    return 0;
}

// One warning for each archive row that repeats an earlier one.
void warn_of_repeated_rows(const std::string& path, std::string_view text, std::ostream& out) {
    for (const RepeatedRow& r : repeated_rows(text)) {
        out << path << ":" << r.line << ": warning: the same row as line " << r.first_line
            << ", removed on the same date: archived twice by an earlier version, or two "
               "purchases alike in every field; check --repair-archive keeps one\n";
    }
}

int do_check(const Options& o, std::ostream& out, std::ostream& err) {
    if (o.repair_archive && o.file != "-") {
        if (int status = repair_archive(o, out, err)) return status;
    }
    // One pass over the file, the report held until it is all read: a file
    // that cannot be read gives its error alone.
    std::ostringstream report;
    DataCheck check;
    auto take = [&](const unsigned char* record) { check.add(record, report); };
    std::size_t rest = 0;
    std::string error;
    if (!read_record_bytes(*o.fs, o.file, take, rest, error)) return fail(err, error, 2);
    check.finish(rest, report);
    // The notes' warnings go before the count of records, which ends the data file's part.
    for (const std::string& w : check.notes().warnings()) report << w << "\n";
    report << record_count(check.count());
    out << report.str();
    bool clean = check.clean();
    std::string path = archive_path(o.file);
    struct stat st;
    if (o.file != "-" && o.fs->stat(path.c_str(), &st) == 0) {
        std::string text;
        if (!read_whole_file(*o.fs, path, text, error)) return fail(err, error, 2);
        std::vector<std::string> problems;
        Archive archive = read_archive(text, problems);
        for (const std::string& p : problems) out << path << ":" << p << "\n";
        warn_of_repeated_rows(path, text, out);
        if (archive.cut_short > 0) {
            out << path << ": a last row of " << archive.cut_short
                << " bytes without its line end, which is ignored and cut off by the next save\n";
        }
        out << path << ": " << counted(archive.rows.size(), "row", "rows") << "\n";
        clean = clean && problems.empty() && archive.cut_short == 0;
    }
    if (finish(out, err) != 0) return 2;
    return clean ? 0 : 1;
}

// Reads the archive of `file`, then its records in one pass, each handed to
// `on_record` in file order; `archived` gets the archive's rows that are
// purchases of their own (archived_purchases). The file is opened before the
// archive is read, so that a data file that cannot be read is said before
// any problem of the archive.
// 0, or the exit status after saying what went wrong.
int pass_over_purchases(FileSystem& fs, const std::string& file,
                        const std::function<void(const groceryItem&)>& on_record, Archive& archive,
                        std::vector<const ArchivedRecord*>& archived, std::ostream& err) {
    OpenFile in(fs, -1);
    std::string error;
    if (!open_data_file(fs, file, false, in, error)) return fail(err, error);
    if (int status = load_whole_archive(fs, file, archive, err)) return status;
    HeldRecords held(archive);
    auto take = [&](const groceryItem& item) {
        held.count(item);
        on_record(item);
    };
    if (!pass_over_records(fs, in, file, take, error)) return fail(err, error);
    archived = archived_purchases(archive, held);
    return 0;
}

// The purchases of the wanted names in `file` and its archive (purchases_named),
// read in one pass keeping only the records of those names.
struct Named {
    std::vector<groceryItem> records;  // of the data file, in file order
    Archive archive;
    std::vector<const groceryItem*> purchases;  // into `records` and `archive`
};
int pass_over_named(FileSystem& fs, const std::string& file, const std::vector<Wanted>& wanted,
                    Named& named, std::ostream& err) {
    const TextIndex names = wanted_names(wanted);
    auto keep = [&](const groceryItem& item) {
        if (names.find(item.item_Name) != TextIndex::kNone) named.records.push_back(item);
    };
    std::vector<const ArchivedRecord*> archived;
    if (int status = pass_over_purchases(fs, file, keep, named.archive, archived, err)) {
        return status;
    }
    named.purchases = purchases_named(names, named.records, archived);
    return 0;
}

int do_history(const Options& o, bool by_city, bool chart, std::ostream& out, std::ostream& err) {
    // Only the records of the name are kept, in file order.
    std::vector<groceryItem> named;
    auto keep = [&](const groceryItem& item) {
        if (o.name == item.item_Name) named.push_back(item);
    };
    Archive archive;
    std::vector<const ArchivedRecord*> archived;
    if (int status = pass_over_purchases(*o.fs, o.file, keep, archive, archived, err)) {
        return status;
    }
    // A load lists records of one name in the reverse of their file order;
    // linked so, the list's purchases of the same date stand as they would.
    std::reverse(named.begin(), named.end());
    for (std::size_t k = 0; k < named.size(); k++) link_at(named.data(), k, named.size());
    const groceryItem* start = named.empty() ? nullptr : &named[0];
    const std::string* city = by_city ? &o.city : nullptr;
    Purchases purchases = purchases_of(start, o.name, city);
    RemovedOn removed;
    add_archived(archived, o.name, city, purchases, removed);
    std::string error;
    std::string what = o.name + (by_city ? " in " + o.city : "");
    if (purchases.empty()) return fail(err, "no purchase of " + what + " in " + o.file);
    PerUnit per;
    if (!o.per.empty() && !converted_costs(purchases, o.per, per, error)) {
        return fail(err, error, 2);
    }
    write_history(purchases, out, removed, o.per.empty() ? nullptr : &per);
    std::string title = "Unit cost of " + o.name + (by_city ? " in " + o.city : ", all areas");
    if (chart && !write_file_safely(*o.fs, o.svg, history_svg(purchases, title), error)) {
        return fail(err, error);
    }
    return finish(out, err);
}

// "Spending by month", the city area or all areas, and the dates when bounded.
std::string spending_title(const SpendingFilter& filter) {
    std::string title = "Spending by month";
    title += filter.city ? " in " + *filter.city : ", all areas";
    auto dashed = [](const std::string& d) {
        return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
    };
    if (!filter.from.empty()) title += ", from " + dashed(filter.from);
    if (!filter.to.empty()) title += (filter.from.empty() ? ", to " : " to ") + dashed(filter.to);
    return title;
}

int do_due(const Options& o, bool by_city, std::ostream& out, std::ostream& err) {
    const std::string today = o.today.empty() ? system_date() : o.today;
    if (!usable_date(today)) {
        return fail(err, "--today " + today + " is not a date yyyymmdd with a month 01 to 12", 2);
    }
    if (o.within < 0)
        return fail(err, "--within takes 0 or more days, not " + std::to_string(o.within), 2);
    HeldList list;
    std::string error;
    if (!load_list(*o.fs, o.file, false, list, error)) return fail(err, error);
    std::optional<std::string> city;
    if (by_city) city = o.city;
    DueList due = due_records(list.start, today.c_str(), o.within, city);
    if (o.csv_out) {
        write_due_csv(due, out);
    } else {
        write_due_text(due, o.within, out);
    }
    if (due.uncounted > 0) {
        err << kName << counted(due.uncounted, "record", "records")
            << " with a purchase date the start-up sweep cannot count (a month outside 01 to 12), "
               "left out\n";
    }
    return finish(out, err);
}

int do_spending(const Options& o, bool by_city, bool chart, std::ostream& out, std::ostream& err) {
    if (o.by != "month" && o.by != "store") {
        return fail(err, "--by takes month or store, not " + o.by, 2);
    }
    for (const std::string* date : {&o.from, &o.to}) {
        if (!date->empty() && !usable_date(*date)) {
            return fail(err, *date + " is not a date yyyymmdd with a month 01 to 12", 2);
        }
    }
    SpendingFilter filter{o.from, o.to, std::nullopt};
    if (by_city) filter.city = o.city;
    // Each purchase is summed as it is read; none is kept.
    SpendingTally tally(filter);
    auto add = [&tally](const groceryItem& item) { tally.add(item); };
    Archive archive;
    std::vector<const ArchivedRecord*> archived;
    if (int status = pass_over_purchases(*o.fs, o.file, add, archive, archived, err)) {
        return status;
    }
    for (const ArchivedRecord* r : archived) tally.add(r->item);
    const Selection& selection = tally.left_out();
    if (selection.unpriced > 0) {
        err << kName << counted(selection.unpriced, "purchase", "purchases")
            << " without a usable price paid (not a number, negative, or 10000000.00 or more), "
               "left out\n";
    }
    if (selection.undated > 0) {
        err << kName << counted(selection.undated, "purchase", "purchases")
            << " without a usable date, total " << money_text(selection.undated_cents) << "\n";
    }
    MonthTable table = tally.by_month();
    std::string error;
    if (o.by == "store") {
        std::vector<StoreRow> rows = tally.by_store();
        if (o.csv_out) {
            write_store_csv(rows, out);
        } else {
            write_store_text(rows, out);
        }
    } else if (o.csv_out) {
        write_month_csv(table, out);
    } else {
        write_month_text(table, out);
    }
    if (chart &&
        !write_file_safely(*o.fs, o.svg, spending_svg(table, spending_title(filter)), error)) {
        return fail(err, error);
    }
    return finish(out, err);
}

// A whole number of `lo` to `hi` in `text`, into `value`.
bool bounded(const std::string& text, long lo, long hi, long& value) {
    return whole_number(text, lo, hi, value) == WholeNumber::kTaken;
}

// The wanted names of the command line; false after saying what is wrong.
bool wanted_of(const Options& o, std::vector<Wanted>& wanted, std::ostream& err) {
    for (const std::string& text : o.wanted) {
        Wanted w;
        std::string error;
        if (!parse_wanted(text, w, error)) return fail(err, error) == 0;
        for (const Wanted& before : wanted) {
            if (before.name == w.name) return fail(err, "wanted \"" + w.name + "\" twice") == 0;
        }
        wanted.push_back(w);
    }
    return true;
}

// The purchases the plan left out, on standard error.
void say_left_out(const PriceTable& t, const PlanRules& rules, const std::string& today,
                  std::ostream& err) {
    if (t.stale + t.future > 0) {
        err << kName << counted(t.stale + t.future, "purchase", "purchases")
            << " without a fresh price left out: " << t.stale << " more than " << rules.max_age
            << " days before " << today << ", " << t.future << " after it\n";
    }
    if (t.undated + t.unpriced > 0) {
        err << kName << counted(t.undated + t.unpriced, "purchase", "purchases")
            << " left out: " << t.undated << " without a date of the calendar, " << t.unpriced
            << " without a usable unit cost or price paid\n";
    }
    for (const WantedLine& line : t.lines) {
        if (!line.not_comparable.empty()) err << kName << line.not_comparable << "\n";
    }
}

int do_plan(const Options& o, bool by_city, std::ostream& out, std::ostream& err) {
    long k = 0, max_age = 0;
    if (!bounded(o.stores, 1, 5, k)) {
        return fail(err, "--stores takes a whole number 1 to 5, not " + o.stores, 2);
    }
    if (!bounded(o.max_age, 0, 100000, max_age)) {
        return fail(err, "--max-age takes a whole number of days 0 to 100000, not " + o.max_age, 2);
    }
    std::string today = o.today.empty() ? system_date() : o.today;
    std::optional<long> day = day_number(today);
    if (!day) return fail(err, "--today " + today + " is not a date yyyymmdd of the calendar", 2);
    std::vector<Wanted> wanted;
    if (!wanted_of(o, wanted, err)) return 2;
    Named named;
    if (int status = pass_over_named(*o.fs, o.file, wanted, named, err)) return status;
    const std::vector<const groceryItem*>& purchases = named.purchases;
    PlanRules rules{by_city ? &o.city : nullptr, *day, max_age};
    PriceTable table;
    std::string error;
    if (!price_table(wanted, purchases, rules, table, error)) return fail(err, error, 2);
    say_left_out(table, rules, today, err);
    if (o.csv_out) {
        StoreSet plan = best_set(cost_table(table), table.stores.size(), static_cast<int>(k));
        write_plan_csv(table, plan, out);
    } else {
        PlanScope scope{by_city ? o.city : "", static_cast<int>(k), date_of_day(*day - max_age),
                        today};
        write_plan_text(table, scope, out);
    }
    return finish(out, err);
}

// The offer of the command line: its price, and its basis when --per gives
// one. 0, or the exit status after saying what is wrong.
int offer_of(const Options& o, Offer& offer, std::ostream& err) {
    offer.name = o.name;
    if (!parse_offer_price(o.price, offer.price)) {
        return fail(err, "PRICE " + o.price + " is not a number above 0 and below 10000000", 2);
    }
    if (o.per.empty()) return 0;
    offer.basis = basis_of(o.per);
    if (offer.basis.family != Family::kOther) return 0;
    return fail(
        err,
        "--per " + o.per + ": not a unit of the table (each, dozen, g, kg, oz, lb, ml, l, ...)", 2);
}

// "all stores, all areas", "at Greengate, in Eastside".
std::string deal_where(const DealFilter& filter) {
    return (filter.store ? "at " + *filter.store : std::string("all stores")) + ", " +
           (filter.city ? "in " + *filter.city : std::string("all areas"));
}

int do_deal(const Options& o, const DealFilter& filter, std::ostream& out, std::ostream& err) {
    Offer offer;
    if (int status = offer_of(o, offer, err)) return status;
    std::string today = o.today.empty() ? system_date() : o.today;
    std::optional<long> day = day_number(today);
    if (!day) return fail(err, "--today " + today + " is not a date yyyymmdd of the calendar", 2);
    Named named;
    if (int status = pass_over_named(*o.fs, o.file, {Wanted{o.name, o.name, std::nullopt, ""}},
                                     named, err)) {
        return status;
    }
    const std::vector<const groceryItem*>& purchases = named.purchases;
    std::vector<DealPurchase> year = year_of_purchases(purchases, o.name, *day);
    const DealPurchase* latest = latest_purchase(year);
    if (o.per.empty() && latest != nullptr) offer.basis = latest->basis;  // else no purchase at all
    DealScope scope{date_of_day(*day - kDealDays), today, deal_where(filter)};
    Deal deal = weigh_offer(offer, year, filter);
    if (!deal.not_comparable.empty()) err << kName << deal.not_comparable << "\n";
    if (deal.compared.empty()) {
        out << "no purchase of " << o.name;
        if (!o.per.empty() || latest != nullptr) out << " per " << unit_text(offer.basis);
        out << " to compare with from " << scope.from << " to " << today << ", " << scope.where
            << "\n";
    } else {
        write_deal(offer, deal, stock_up(year), scope, out);
    }
    return finish(out, err);
}

void add_file(CLI::App* command, Options& o) {
    command->add_option("FILE", o.file, "the data file")->capture_default_str();
}

// The CSV layout of export and import, for spreadsheets set to a locale that
// writes numbers with a decimal comma and separates fields with ';'.
void add_format(CLI::App* command, Options& o) {
    command->add_option("--separator", o.separator, "the byte between fields: ',', ';' or tab")
        ->type_name("SEP")
        ->capture_default_str();
    command->add_flag("--decimal-comma", o.decimal_comma,
                      "unit_cost and price_paid written with a decimal comma, as 0,13");
}

// A subcommand as declared on the command line, and what runs it once the
// line is parsed into the options.
struct Subcommand {
    CLI::App* app;
    std::function<int(std::ostream& out, std::ostream& err)> run;
};

Subcommand add_export(CLI::App& app, Options& o) {
    CLI::App* exp = app.add_subcommand("export", "write every record of FILE as CSV");
    CLI::Option* removed = exp->add_flag("--removed",
                                         "write the rows of FILE.removed.csv, the records the "
                                         "start-up sweep removed, instead");
    add_format(exp, o);
    add_file(exp, o);
    return {exp, [&o, removed](std::ostream& out, std::ostream& err) {
                return do_export(o, removed->count() > 0, out, err);
            }};
}

Subcommand add_import(CLI::App& app, Options& o) {
    CLI::App* imp = app.add_subcommand(
        "import",
        "add the rows of CSV to FILE as if typed at choice 2, then save FILE and FILE.bak");
    imp->add_option("CSV", o.csv, "the CSV file, with a header row; - for standard input")
        ->required();
    CLI::Option* replace = imp->add_flag(
        "--replace", "the rows become all the records of FILE, in place of the ones it holds");
    add_format(imp, o);
    add_file(imp, o);
    imp->footer(
        "Every row is checked first; one bad row and nothing is written. Texts are single words "
        "(no blanks) of valid UTF-8 and at most 29 bytes, date_purchased is yyyymmdd with a "
        "month 01 to 12, days_until_expiration and quality_rating fit -32768 to 32767, "
        "unit_cost and price_paid are finite numbers with a '.' (with --decimal-comma a ',', or a "
        "'.' that cannot be a thousands separator), and a name cannot be Quit, quit "
        "or QUIT. Rows of empty cells are skipped. Lists made by init begin with a record "
        "\"000000\" and end with \"zzzzzz\"; import warns when FILE ends up without them.");
    return {imp, [&o, replace](std::ostream& out, std::ostream& err) {
                return do_import(o, replace->count() > 0, out, err);
            }};
}

Subcommand add_init(CLI::App& app, Options& o) {
    CLI::App* ini = app.add_subcommand(
        "init", "make a new FILE holding the records \"000000\" and \"zzzzzz\" only");
    add_file(ini, o);
    ini->footer(
        "The two records stand first and last as guards, and expire only after 32767 days; "
        "every other record is examined and expires as usual. FILE must not exist yet.");
    return {ini, [&o](std::ostream& out, std::ostream& err) { return do_init(o, out, err); }};
}

Subcommand add_restore(CLI::App& app, Options& o) {
    CLI::App* res = app.add_subcommand(
        "restore", "put records that the start-up sweep removed back into FILE and FILE.bak");
    res->add_option("--removed-on", o.removed_on, "the date typed at the start of that run")
        ->required();
    CLI::Option* name =
        res->add_option("--name", o.name, "only the records of this item name, exactly as stored");
    add_file(res, o);
    res->footer(
        "The records come from FILE.removed.csv. A record that FILE already holds is skipped, so "
        "restoring twice adds nothing the second time; FILE and FILE.bak are saved as import "
        "saves them.");
    return {res, [&o, name](std::ostream& out, std::ostream& err) {
                return do_restore(o, name->count() > 0, out, err);
            }};
}

Subcommand add_check(CLI::App& app, Options& o) {
    CLI::App* chk = app.add_subcommand("check", "report what is damaged or impossible in FILE");
    chk->add_flag("--repair-archive", o.repair_archive,
                  "first drop from FILE.removed.csv every row that repeats an earlier one");
    add_file(chk, o);
    chk->footer(
        "FILE.removed.csv, the records the start-up sweep removed, is checked too when it is "
        "there; a row that repeats an earlier one (same date, same fields) is a warning. Exit "
        "status 0 when both are clean, 1 when a fault was found, 2 when one cannot be read.");
    return {chk, [&o](std::ostream& out, std::ostream& err) { return do_check(o, out, err); }};
}

Subcommand add_history(CLI::App& app, Options& o) {
    CLI::App* his =
        app.add_subcommand("history", "every purchase of NAME and its unit costs by store");
    his->add_option("NAME", o.name, "the item name, exactly as stored")->required();
    his->footer(
        "Purchases that the start-up sweep removed come from FILE.removed.csv and are marked "
        "with the date they were removed.");
    CLI::Option* city = his->add_option("--city", o.city, "only the purchases in this city area");
    CLI::Option* svg = his->add_option("--svg", o.svg, "also write a line chart of the unit costs");
    his->add_option("--per", o.per, "every unit cost converted to this unit of the bases table")
        ->type_name("UNIT");
    add_file(his, o);
    return {his, [&o, city, svg](std::ostream& out, std::ostream& err) {
                return do_history(o, city->count() > 0, svg->count() > 0, out, err);
            }};
}

Subcommand add_due(CLI::App& app, Options& o) {
    CLI::App* due =
        app.add_subcommand("due", "the records of FILE that expire soon, soonest first");
    due->add_option("--within", o.within, "at most this many days left (default 7)")
        ->type_name("DAYS");
    due->add_option("--today", o.today, "the date to count to (default: the system's)")
        ->type_name("YYYYMMDD");
    CLI::Option* city =
        due->add_option("--city", o.city, "only records of this city area")->type_name("AREA");
    due->add_flag("--csv", o.csv_out, "CSV instead of an aligned table");
    add_file(due, o);
    due->footer(
        "Days left are the expiration days less the days since purchase, counted exactly as the "
        "start-up sweep counts them; a record with 0 or fewer days left goes at the next start "
        "on that date, so --within 0 names what that start-up removes. The records 000000 and "
        "zzzzzz are left out, and so is a record whose date the sweep cannot count.");
    return {due, [&o, city](std::ostream& out, std::ostream& err) {
                return do_due(o, city->count() > 0, out, err);
            }};
}

Subcommand add_deal(CLI::App& app, Options& o) {
    CLI::App* dea = app.add_subcommand(
        "deal", "an offer of NAME at PRICE against the household's purchases of the last year");
    dea->add_option("NAME", o.name, "the item name, exactly as stored")->required();
    dea->add_option("PRICE", o.price, "the price offered per UNIT, as 2.40")->required();
    dea->add_option("--per", o.per,
                    "the unit of PRICE, of the bases table (default: the basis of "
                    "the latest purchase)")
        ->type_name("UNIT");
    CLI::Option* store =
        dea->add_option("--store", o.store, "only purchases at this store")->type_name("STORE");
    CLI::Option* city =
        dea->add_option("--city", o.city, "only purchases in this city area")->type_name("AREA");
    dea->add_option("--today", o.today, "today's date instead of the system's")
        ->type_name("YYYYMMDD");
    add_file(dea, o);
    dea->footer(
        "The offer is compared per base unit with the purchases of NAME in FILE and "
        "FILE.removed.csv from 365 days before today to today, each once, on a basis of the "
        "offer's family: their median, their lowest and when a price this low was last paid. "
        "Then the buying rate, the median gap between purchase dates, and how many packs of "
        "the latest purchase's quantity bought now are used before they expire. Status 2 for a "
        "bad PRICE, UNIT or date; 0 also when there is no purchase to compare with.");
    return {dea, [&o, store, city](std::ostream& out, std::ostream& err) {
                DealFilter filter;
                if (store->count() > 0) filter.store = &o.store;
                if (city->count() > 0) filter.city = &o.city;
                return do_deal(o, filter, out, err);
            }};
}

Subcommand add_spending(CLI::App& app, Options& o) {
    CLI::App* spe = app.add_subcommand(
        "spending", "what the purchases of FILE and its archive cost, by month or by store");
    spe->add_option("--by", o.by, "a row per month (the default) or per store")
        ->type_name("month|store");
    spe->add_option("--from", o.from, "only purchases on or after this date")
        ->type_name("YYYYMMDD");
    spe->add_option("--to", o.to, "only purchases on or before this date")->type_name("YYYYMMDD");
    CLI::Option* city =
        spe->add_option("--city", o.city, "only purchases in this city area")->type_name("AREA");
    spe->add_flag("--csv", o.csv_out, "CSV instead of an aligned table");
    CLI::Option* svg =
        spe->add_option("--svg", o.svg, "also write a bar chart per month, stacked by store")
            ->type_name("OUT");
    add_file(spe, o);
    spe->footer(
        "Each price counts as printed, to the cent. The records 000000 and zzzzzz are left out; "
        "a purchase without a usable date is left out and said on standard error.\n\n"
        "By month (the default), a column per store:\n"
        "  month    total  Corner  Greengate\n"
        "  2025-01   6.64    2.67       3.97\n"
        "  all       6.64    2.67       3.97\n"
        "By store, dearest first:\n"
        "  store      purchases  total   share\n"
        "  Greengate          1   3.97   59.8%\n"
        "  Corner             1   2.67   40.2%\n"
        "  all                2   6.64  100.0%");
    return {spe, [&o, city, svg](std::ostream& out, std::ostream& err) {
                return do_spending(o, city->count() > 0, svg->count() > 0, out, err);
            }};
}

// Kept out of --help: the shell's completion asks it for the values a data
// file holds, one a line, and shows nothing of a failure.
Subcommand add_values(CLI::App& app, Options& o) {
    CLI::App* val = app.add_subcommand("_values", "the values FILE holds, for completion");
    val->group("");
    val->add_option("KIND", o.kind)->required()->check(CLI::IsMember({"names", "cities", "dates"}));
    add_file(val, o);
    return {val, [&o](std::ostream& out, std::ostream&) {
                for (const std::string& v : completion_values(*o.fs, o.file, o.kind)) {
                    out << v << "\n";
                }
                out.flush();
                return out ? 0 : 1;
            }};
}

Subcommand add_plan(CLI::App& app, Options& o) {
    CLI::App* pla = app.add_subcommand(
        "plan", "the set of at most K stores that sells the wanted names for least, fresh");
    pla->add_option("WANTED", o.wanted, "NAME or NAME=QUANTITY, a number with an optional unit")
        ->required();
    CLI::Option* city =
        pla->add_option("--city", o.city, "only purchases in this city area")->type_name("AREA");
    pla->add_option("--stores", o.stores, "the most stores to visit, 1 to 5 (2)")->type_name("K");
    pla->add_option("--max-age", o.max_age, "the oldest fresh price, in days before today (365)")
        ->type_name("DAYS");
    pla->add_option("--today", o.today, "today's date instead of the system's")
        ->type_name("YYYYMMDD");
    pla->add_flag("--csv", o.csv_out, "CSV, a row per wanted name, instead of the report");
    pla->add_option("--file", o.file, "the data file")->capture_default_str();
    pla->footer(
        "Prices come from FILE and FILE.removed.csv. Unit costs are compared per each, gram or "
        "millilitre, as the note (how the unit cost was calculated) says: per-dozen, per-kg, "
        "per-100g, per-gal and so on; a note of no basis of the table compares only with the "
        "same note. Each name's latest fresh purchase decides its basis and, without a "
        "QUANTITY, its quantity.");
    return {pla, [&o, city](std::ostream& out, std::ostream& err) {
                return do_plan(o, city->count() > 0, out, err);
            }};
}

}  // namespace

int run_data_tool(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                  FileSystem& fs) {
    Options o;
    o.fs = &fs;
    CLI::App app("The household's grocery records in and out, checked, and their prices over time.",
                 "pantrovo-data");
    app.formatter(wrapping_formatter());  // before the subcommands, which take it over
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("pantrovo-data ") + PANTROVO_VERSION);
    // Declared in the order --help lists them.
    const Subcommand subcommands[] = {add_export(app, o),   add_import(app, o), add_init(app, o),
                                      add_restore(app, o),  add_check(app, o),  add_history(app, o),
                                      add_spending(app, o), add_due(app, o),    add_plan(app, o),
                                      add_deal(app, o)};
    const Subcommand values = add_values(app, o);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return command_line_error(app, e, argc, argv, out, err);
    }
    for (const Subcommand& command : subcommands) {
        if (*command.app) return command.run(out, err);
    }
    if (*values.app) return values.run(out, err);
    return 2;  // not reached: the parse asks for exactly one subcommand
}
