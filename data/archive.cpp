// The archive holds records as they stood in the data file, so a field is
// checked only to fit its record field: a text no longer than its width and
// without NUL, a 16-bit number, any float (nan and inf included, as the
// export writes them). A text holding a control byte is refused too: restored,
// it would reach a terminal as a command.
#include "data/archive.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>

#include "data/csv_read.h"
#include "data/files.h"
#include "store/answers.h"
#include "store/archive.h"
#include "store/record.h"
#include "store/record_csv.h"

namespace {

constexpr std::size_t kFields = 1 + kColumnCount;  // removed_on, then the record's columns

std::string hex_byte(unsigned char c) {
    const char digits[] = "0123456789abcdef";
    return std::string("0x") + digits[c >> 4] + digits[c & 0xf];
}

template <std::size_t N>
std::string take_text(std::string_view field, char (&out)[N]) {
    if (field.find('\0') != std::string_view::npos) return "holds a NUL byte";
    for (unsigned char c : field) {
        if (c < 0x20 || c == 0x7f) return "holds the control byte " + hex_byte(c);
    }
    if (field.size() > N - 1) return "is longer than " + std::to_string(N - 1) + " bytes";
    set_text(out, field);
    return "";
}

std::string take_int16(std::string_view field, int16_t& out) {
    long n = 0;
    switch (whole_number(std::string(field), -32768, 32767, n)) {
        case WholeNumber::kTaken: out = static_cast<int16_t>(n); return "";
        case WholeNumber::kNotWhole: return "is not a whole number";
        case WholeNumber::kOutOfRange: break;
    }
    return "does not fit -32768 to 32767";
}

std::string take_float(std::string_view field, float& out) {
    return float_number(field, out) ? "" : "is not a number";
}

std::string take_field(std::size_t k, std::string_view field, ArchivedRecord& r) {
    groceryItem& i = r.item;
    switch (k) {
        case 0: {
            char date[kDateSize];
            std::string problem = take_text(field, date);
            if (problem.empty()) r.removed_on = date;
            return problem;
        }
        case 1 + kColName: return take_text(field, i.item_Name);
        case 1 + kColUnitCost: return take_float(field, i.item_UnitCost);
        case 1 + kColStore: return take_text(field, i.item_storeName);
        case 1 + kColDate: return take_text(field, i.item_DatePurchased);
        case 1 + kColCity: return take_text(field, i.item_City);
        case 1 + kColExpiration: return take_int16(field, i.item_days_until_expiration);
        case 1 + kColComments: return take_text(field, i.item_Comments);
        case 1 + kColQuality: return take_int16(field, i.item_quality_rating);
        case 1 + kColBrand: return take_text(field, i.item_Brand);
        default: return take_float(field, i.item_actualprice_paid);
    }
}

std::string column_name(std::size_t k) {
    return k == 0 ? "removed_on" : kColumnNames[k - 1];
}

std::string problems_in(const std::string& path, std::size_t n) {
    return path + ": " + std::to_string(n) + (n == 1 ? " problem" : " problems");
}

// One row of the archive's text as it stands: `text` without its line end,
// which `end` includes.
struct RawRow {
    std::string_view text;
    std::size_t begin, end;
    long line;
};

// The rows of the text up to the end of its last whole row, the header first.
std::vector<RawRow> raw_rows(std::string_view text) {
    text = text.substr(0, kept_length(text));
    std::vector<RawRow> rows;
    bool quoted = false;
    long line = 1, first = 1;
    std::size_t begin = 0;
    for (std::size_t k = next_quote_or_line_end(text.data(), 0, text.size()); k < text.size();
         k = next_quote_or_line_end(text.data(), k + 1, text.size())) {
        if (text[k] == '"') {
            quoted = !quoted;
            continue;
        }
        line++;
        if (quoted) continue;
        std::size_t stop = k > begin && text[k - 1] == '\r' ? k - 1 : k;
        rows.push_back({text.substr(begin, stop - begin), begin, k + 1, first});
        begin = k + 1;
        first = line;
    }
    return rows;
}

}  // namespace

std::vector<RepeatedRow> repeated_rows(std::string_view text) {
    std::vector<RawRow> rows = raw_rows(text);
    std::unordered_map<std::string_view, long> first_of;
    first_of.reserve(rows.size());
    std::vector<RepeatedRow> repeated;
    for (std::size_t k = 1; k < rows.size(); k++) {
        auto seen = first_of.emplace(rows[k].text, rows[k].line);
        if (!seen.second) repeated.push_back({rows[k].line, seen.first->second});
    }
    return repeated;
}

std::string without_repeated_rows(std::string_view text, std::size_t& dropped) {
    std::vector<RawRow> rows = raw_rows(text);
    std::map<std::string_view, bool> seen;
    std::string kept;
    std::size_t from = 0;  // the text up to here is dealt with
    dropped = 0;
    for (std::size_t k = 1; k < rows.size(); k++) {
        if (seen.emplace(rows[k].text, true).second) continue;
        kept.append(text.substr(from, rows[k].begin - from));
        from = rows[k].end;
        dropped++;
    }
    kept.append(text.substr(from));
    return kept;
}

std::string archive_path(const std::string& data_file) {
    return data_file + kArchiveSuffix;
}

namespace {

// Takes the header row, which must be the archive's own.
void take_header(const CsvFields& row, Archive& archive, std::vector<std::string>& problems) {
    std::string header;
    for (std::size_t k = 0; k < row.fields.size(); k++) {
        if (k > 0) header += ",";
        header.append(row.fields[k]);
    }
    if (header != archive_header()) {
        problems.push_back(std::to_string(row.line) + ": the header is not " + archive_header());
        archive.unreadable = true;
    }
}

// Takes a row after the header into the archive, damaged or not.
void take_row(const CsvFields& row, Archive& archive, std::vector<std::string>& problems) {
    const std::string at = std::to_string(row.line) + ":";
    if (row.fields.size() != kFields) {
        std::string reason = "the row has " + std::to_string(row.fields.size()) + " fields, not " +
                             std::to_string(kFields);
        problems.push_back(at + " " + reason);
        archive.damaged.push_back(at + " " + reason);
        return;
    }
    ArchivedRecord& r = archive.rows.emplace_back();
    r.line = row.line;
    std::string reasons;
    for (std::size_t k = 0; k < kFields; k++) {
        std::string problem = take_field(k, row.fields[k], r);
        if (problem.empty()) continue;
        problem = column_name(k) + " " + problem;
        problems.push_back(at + std::to_string(k + 1) + ": " + problem);
        reasons += (reasons.empty() ? "" : "; ") + problem;
    }
    if (!reasons.empty()) {
        r.damaged = true;
        archive.damaged.push_back(at + " " + reasons);
    }
}

}  // namespace

ArchiveReader::ArchiveReader(Archive& archive, std::vector<std::string>& problems)
    : archive_(archive),
      problems_(problems),
      reader_(std::function<void(const CsvFields&)>([this](const CsvFields& row) {
          if (have_header_) return take_row(row, archive_, problems_);
          have_header_ = true;
          take_header(row, archive_, problems_);
      })) {}

void ArchiveReader::feed(std::string_view piece) {
    const std::size_t before = seen_;
    seen_ += piece.size();
    ends_.feed(piece.data(), piece.size());
    const std::size_t whole = ends_.whole_length();
    if (whole == handed_) {
        held_.append(piece);
        return;
    }
    // A row ends in this piece: what is held and the piece up to there are whole rows.
    reader_.feed(held_);
    reader_.feed(piece.substr(0, whole - before));
    held_.assign(piece.substr(whole - before));
    handed_ = whole;
}

void ArchiveReader::finish() {
    const std::size_t kept = ends_.kept_length();
    if (kept > handed_) reader_.feed(held_);  // damage after the last row end, kept whole
    archive_.cut_short = seen_ - kept;
    if (!reader_.finish()) {
        problems_.push_back(reader_.error());
        archive_.unreadable = true;
    }
}

Archive read_archive(std::string_view text, std::vector<std::string>& problems) {
    Archive archive;
    archive.rows.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    ArchiveReader reader(archive, problems);
    reader.feed(text);
    reader.finish();
    return archive;
}

bool load_whole_rows(FileSystem& fs, const std::string& path, bool missing_ok, Archive& archive,
                     std::vector<std::string>& skipped, std::vector<std::string>& problems,
                     std::string& error) {
    archive = Archive();
    struct stat st;
    if (missing_ok && fs.stat(path.c_str(), &st) != 0 && errno == ENOENT) return true;
    std::vector<std::string> found;
    ArchiveReader reader(archive, found);
    auto take = [&reader](std::string_view piece) {
        reader.feed(piece);
        return true;
    };
    if (!read_in_pieces(fs, path, take, error)) return false;
    reader.finish();
    if (archive.unreadable) {
        problems = found;
        error = problems_in(path, found.size());
        return false;
    }
    for (const std::string& d : archive.damaged) {
        const std::size_t colon = d.find(':');
        skipped.push_back(path + ":" + d.substr(0, colon) +
                          ": a damaged row, skipped:" + d.substr(colon + 1));
    }
    auto& rows = archive.rows;
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [](const ArchivedRecord& r) { return r.damaged; }),
        rows.end());
    return true;
}

std::string record_key(const groceryItem& item) {
    unsigned char bytes[kRecordSize];
    encode_record(item, bytes);
    return std::string(reinterpret_cast<char*>(bytes), kRecordSize);
}

namespace {

// A number made of some of the record's fields, equal for records of equal
// keys: their texts are zero after the NUL, so whole words can be read.
uint64_t fingerprint(const groceryItem& item) {
    uint32_t cost, paid;
    std::memcpy(&cost, &item.item_UnitCost, sizeof cost);
    std::memcpy(&paid, &item.item_actualprice_paid, sizeof paid);
    uint64_t h = load_little_endian64(item.item_Name) * 0x9E3779B97F4A7C15ULL;
    h ^= load_little_endian64(item.item_Name + 8) * 0xC2B2AE3D27D4EB4FULL;
    h ^= load_little_endian64(item.item_storeName) * 0x165667B19E3779F9ULL;
    h ^= load_little_endian64(item.item_DatePurchased) * 0x27D4EB2F165667C5ULL;
    h ^= (static_cast<uint64_t>(cost) << 32 | paid) * 0xD6E8FEB86659FD93ULL;
    // Every bit of the words reaches the low bits the table uses.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    return h ^ (h >> 33);
}

}  // namespace

HeldRecords::HeldRecords(const Archive& archive) : keys_(archive.rows.size() * kRecordSize, '\0') {
    std::size_t bits = 1024;
    while (bits < 16 * archive.rows.size()) bits *= 2;
    marks_.assign(archive.rows.empty() ? 0 : bits / 64, 0);
    numbers_.reserve(archive.rows.size());
    row_fields_.reserve(archive.rows.size());
    for (const ArchivedRecord& row : archive.rows) {
        // Each new key is encoded into its place, where it stays.
        unsigned char* bytes = reinterpret_cast<unsigned char*>(&keys_[held_.size() * kRecordSize]);
        encode_record(row.item, bytes);
        const auto found = numbers_.emplace(
            std::string_view(reinterpret_cast<char*>(bytes), kRecordSize), held_.size());
        row_fields_.push_back(found.first->second);
        if (!found.second) continue;
        held_.push_back(0);
        const uint64_t f = fingerprint(row.item);
        // The word by the low bits, the bit in it by the six highest.
        marks_[static_cast<std::size_t>(f) & (marks_.size() - 1)] |= uint64_t{1} << (f >> 58);
        fingerprints_.push_back(f);
    }
    std::sort(fingerprints_.begin(), fingerprints_.end());
}

void HeldRecords::count(const groceryItem& item) {
    if (held_.empty()) return;
    const uint64_t f = fingerprint(item);
    const uint64_t word = marks_[static_cast<std::size_t>(f) & (marks_.size() - 1)];
    if ((word >> (f >> 58) & 1) == 0 ||
        !std::binary_search(fingerprints_.begin(), fingerprints_.end(), f)) {
        return;
    }
    unsigned char bytes[kRecordSize];
    encode_record(item, bytes);
    auto h = numbers_.find(std::string_view(reinterpret_cast<const char*>(bytes), kRecordSize));
    if (h != numbers_.end()) held_[h->second]++;
}

std::vector<const ArchivedRecord*> archived_purchases(const Archive& archive,
                                                      const groceryItem* start) {
    HeldRecords held(archive);
    for (const groceryItem* i = start; i != nullptr; i = i->next) held.count(*i);
    return archived_purchases(archive, held);
}

std::vector<const ArchivedRecord*> archived_purchases(const Archive& archive,
                                                      const HeldRecords& held) {
    struct Seen {
        // Rows of this record by removed_on; a record is removed in few runs.
        std::vector<std::pair<std::string_view, std::size_t>> per_run;
        std::size_t most = 0;  // the most rows in one run
    };
    std::vector<Seen> seen(held.distinct_fields());
    for (std::size_t k = 0; k < archive.rows.size(); k++) {
        Seen& s = seen[held.fields_of(k)];
        const std::string_view run = archive.rows[k].removed_on;
        auto r = std::find_if(s.per_run.begin(), s.per_run.end(),
                              [run](const auto& p) { return p.first == run; });
        if (r == s.per_run.end()) r = s.per_run.insert(r, {run, 0});
        s.most = std::max(s.most, ++r->second);
    }
    // From the end, so that the last rows of a record are the ones kept.
    std::vector<const ArchivedRecord*> kept;
    for (std::size_t k = archive.rows.size(); k-- > 0;) {
        Seen& s = seen[held.fields_of(k)];
        if (s.most > held.held(held.fields_of(k))) {
            s.most--;
            kept.push_back(&archive.rows[k]);
        }
    }
    return {kept.rbegin(), kept.rend()};
}
