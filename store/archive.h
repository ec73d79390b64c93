// The archive of removed records, "grocdat3.removed.csv": the records the
// start-up sweep removed, as CSV rows that begin with the date of that run.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "store/file_system.h"
#include "store/item.h"
#include "store/record_csv.h"

constexpr const char* kArchiveFile = "grocdat3.removed.csv";
constexpr const char* kArchiveSuffix = ".removed.csv";  // the archive of any data file

// The header row: removed_on, then the record's ten columns; no line end.
// The archive itself is always in the default format; export --removed may
// write its rows in another.
std::string archive_header(const CsvFormat& format = CsvFormat());

// One row: `removed_on` (today's date of the run that removed the record),
// then the record's ten fields; no line end.
std::string archive_row(std::string_view removed_on, const groceryItem& item,
                        const CsvFormat& format = CsvFormat());

// Finds where the rows of an archive end. A row ends with a line end outside
// quotes. A last row without its line end and with no line end inside it is
// the row of an append that was killed: readers ignore it and the next append
// cuts it off. Any other text after the last row end is damage to be shown,
// never cut: the text is then kept whole.
class RowEnds {
public:
    // Takes the next `size` bytes of the file.
    void feed(const char* bytes, std::size_t size);
    // The length of the text to keep: up to and with the last row's line end,
    // or all of it.
    std::size_t kept_length() const { return last_line_end_ <= whole_ ? whole_ : seen_; }
    // True when the text kept ends with a line end, or is empty.
    bool kept_ends_line() const { return kept_length() == whole_; }
    // The length up to and with the last row's line end.
    std::size_t whole_length() const { return whole_; }

private:
    bool quoted_ = false;
    std::size_t seen_ = 0;
    std::size_t whole_ = 0;          // the length up to and with the last row end
    std::size_t last_line_end_ = 0;  // the length up to and with the last line end
};

// The length of `text` to keep, as RowEnds gives it.
std::size_t kept_length(std::string_view text);

// The place of the first quote or line feed in bytes[from, size), or size
// when there is none: what a reader of the archive's rows looks for.
std::size_t next_quote_or_line_end(const char* bytes, std::size_t from, std::size_t size);

// Appends `rows` (whole rows without their line ends) to the archive at
// `path`, each row only as many times as `rows` holds it beyond the copies
// the archive holds already: so a removal is archived once, however often it
// is appended. First a last row cut short is cut off, and a file without rows
// gets the header row. The archive takes the mode (and owner and group, where
// the process may) of `data_file`. The file is synced, and when it is new its
// folder too, before this returns. Returns false when a step fails, or when
// `path` is not a regular file or is `data_file` or its backup; the file is
// then left as it was (a new one removed).
bool append_to_archive(FileSystem& fs, const char* path, const std::vector<std::string>& rows,
                       const std::string& data_file);
