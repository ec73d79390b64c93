// Text tables. Widths are counted on the screen, not in bytes, so names with
// characters beyond ASCII keep their columns in line. Every cell is shown as
// the program shows a stored text, a control byte as '?', since the cells are
// the record's texts and the tables are read on a terminal.
#include "data/table.h"

#include <algorithm>

#include "data/text.h"
#include "store/shown_text.h"

void write_table(const std::vector<std::vector<std::string>>& cells, const std::vector<bool>& right,
                 std::ostream& out) {
    std::vector<std::vector<std::string>> rows = cells;
    std::vector<std::size_t> width(right.size(), 0);
    for (auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); c++) {
            if (has_control_byte(row[c])) row[c] = shown_text(row[c]);
            width[c] = std::max(width[c], display_width(row[c]));
        }
    }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); c++) {
            std::string pad(width[c] - display_width(row[c]), ' ');
            if (c > 0) line += "  ";
            line += right[c] ? pad + row[c] : row[c] + pad;
        }
        line.erase(line.find_last_not_of(' ') + 1);
        out << line << "\n";
    }
}
