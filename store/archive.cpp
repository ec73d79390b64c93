// The archive's rows, and where its whole rows end.
#include "store/archive.h"

#include "store/record_csv.h"

std::string archive_header() {
    return "removed_on," + csv_header();
}

std::string archive_row(std::string_view removed_on, const groceryItem& item) {
    return csv_field(removed_on) + ',' + csv_row(item);
}

void RowEnds::feed(const char* bytes, std::size_t size) {
    // A doubled quote inside a quoted field turns quoting off and on again,
    // so counting quotes is enough to know whether a line end is inside one.
    for (std::size_t k = 0; k < size; k++) {
        if (bytes[k] == '"') {
            quoted_ = !quoted_;
        } else if (bytes[k] == '\n') {
            last_line_end_ = seen_ + k + 1;
            if (!quoted_) whole_ = last_line_end_;
        }
    }
    seen_ += size;
}

std::size_t kept_length(std::string_view text) {
    RowEnds ends;
    ends.feed(text.data(), text.size());
    return ends.kept_length();
}
