// Import: CSV rows checked as answers typed at choice 2 would be, and added
// to the list in the order choice 2 would give them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/datafile.h"
#include "store/item.h"
#include "store/record_csv.h"

struct CsvImport {
    RecordBlock records;                // one per row, encoded, in row order
    std::vector<uint32_t> order;        // their list order, as list_order() gives it
    std::vector<std::string> messages;  // problems and warnings, in the order to show them
    std::size_t problems = 0;           // problems found, also those only counted
    std::size_t empty_rows = 0;         // rows of empty cells, skipped
};

// The most import takes; past any of them it stops reading at once, at the
// line and column where it was passed.
constexpr std::size_t kMaxFieldBytes = 64 * 1024;
constexpr std::size_t kMaxLineBytes = 1024 * 1024;
constexpr std::size_t kMaxColumns = 64;

// The problems and warnings listed, each at most; the rest are counted on
// one line.
constexpr std::size_t kListedProblems = 50;
constexpr std::size_t kListedWarnings = 50;

// The records of a CSV text handed over piece by piece, whose header row
// names the columns in any order. Each problem is a message "LINE:COLUMN:
// reason" (or "LINE: reason" for the file as a whole) that shows the
// offending text, at most 60 bytes of it; past three of one kind, one more
// line counts the rest, and past kListedProblems lines one line counts all
// the rest. The records are to be used only when `problems` is 0; they are
// left empty otherwise, and so is their order. A name "0" is taken, with a warning. Rows of empty
// cells are skipped and counted. What is held grows with the records kept,
// not with the text. The fields are separated as `format` says, and with its
// decimal comma the prices are read as "0,13" (and "0.13", where the '.'
// cannot be a thousands separator).
class CsvImporter {
public:
    explicit CsvImporter(const CsvFormat& format = CsvFormat());
    ~CsvImporter();
    CsvImporter(const CsvImporter&) = delete;
    CsvImporter& operator=(const CsvImporter&) = delete;

    // Takes the next piece of the text. False once the rest of the text can
    // change nothing: the reading stopped at a problem that ends it.
    bool add(std::string_view piece);

    // The text has ended: what it gave.
    CsvImport finish();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// The records of the whole CSV `text`, as CsvImporter gives them.
CsvImport records_from_csv(std::string_view text, const CsvFormat& format = CsvFormat());

// Puts the records of the list from `start` (in list order, as a load leaves
// it) among `rows` (in row order, `order` their list order, which is used
// up), so that the block ends in the order linking each row in turn into the
// list would give: by name, each row before the records of its name already
// there. The rows are ordered in place and the list merged in from the
// block's front; the list is left as it was. False, with `rows` emptied,
// when memory ran out.
bool add_as_typed(RecordBlock& rows, std::vector<uint32_t>& order, const groceryItem* start);
