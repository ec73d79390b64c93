// Text tables. Widths are counted on the screen, not in bytes, so names with
// characters beyond ASCII keep their columns in line.
#include "data/table.h"

#include <algorithm>

#include "data/text.h"

void write_table(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& right,
                 std::ostream& out) {
    std::vector<std::size_t> width(right.size(), 0);
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); c++) {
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
