// Aligned text tables, as pantrovo-data's reports print them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Writes rows of cells with every column as wide as its widest cell, two
// blanks apart; the columns marked in `right` are aligned to the right.
// Blanks at the end of a line are left off; a control byte in a cell is
// written as '?'.
void write_table(const std::vector<std::vector<std::string>>& cells, const std::vector<bool>& right,
                 std::ostream& out);
