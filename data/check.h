// The check of a data file's bytes: what the program would read, and what in
// it no typed record could hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "data/bases.h"

// Writes to `out` one line per fault, naming the record (counted from 1 in
// file order): a text field with no NUL inside its width or not valid UTF-8,
// a purchase date that is not eight digits or has a month outside 1 to 12, a
// unit cost or price paid that is not finite or is negative; a warning for a
// name "0" and for a text that looks like UTF-8 read as Windows-1252 or holds
// only '?' (data/misread.h); then warnings when the list would not begin
// with "000000" or end with "zzzzzz"; a trailing partial record; and last
// the count of whole records. Returns true when no fault was found; warnings
// are no faults.
bool check_data(std::string_view bytes, std::ostream& out);

// check_data taken one record at a time, as the file is read: only the least
// and greatest names are kept, and each name's distinct notes.
class DataCheck {
public:
    // Checks the next record of 179 bytes, its faults and warnings written to
    // `out`, and takes its name and note into notes().
    void add(const unsigned char* record, std::ostream& out);
    // Writes the warnings of the list's ends and of a partial last record of
    // `rest` bytes; the count of records is left to the caller.
    void finish(std::size_t rest, std::ostream& out);
    std::size_t count() const { return count_; }
    bool clean() const { return clean_; }
    // The notes of the records added, for the warnings of a name's notes.
    const NoteWarnings& notes() const { return notes_; }

private:
    std::size_t count_ = 0;
    bool clean_ = true;
    std::string first_, last_;               // the least and the greatest name: the list's ends
    uint64_t first_key_ = 0, last_key_ = 0;  // their first eight bytes, as name_key gives them
    NoteWarnings notes_;
};

// The line that ends the check of a data file: "N records".
std::string record_count(std::size_t count);

// The warnings for a list whose ends are not the records "000000" and
// "zzzzzz" that the program relies on, given the first and last names in
// list order (null for an empty list); none when both are in place.
std::vector<std::string> sentinel_warnings(const char* first, const char* last);
