// Each field is held to what choice 2 could have taken from the keyboard: a
// text is one word (no white space, nothing empty) that fits its field, so
// import refuses what would be cut; numbers are whole words that fit; dates
// are "yyyymmdd" with a real month. A quit word cannot be an item name, since
// typing it at the name prompt ends the entry.
#include "data/import.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "data/csv_read.h"
#include "store/datafile.h"
#include "store/list.h"
#include "store/record_csv.h"

namespace {

bool is_blank(char c) {
    return std::strchr(" \t\n\r\v\f", c) != nullptr && c != 0;
}

// The reason the field cannot have been typed as one word, or "".
std::string word_problem(const std::string& field) {
    if (field.empty()) return "is empty";
    if (field.find('\0') != std::string::npos) return "holds a NUL byte";
    for (char c : field) {
        if (is_blank(c)) return "holds white space, which cannot be typed into one answer";
    }
    return "";
}

std::string text_problem(const std::string& field, std::size_t width) {
    std::string problem = word_problem(field);
    if (problem.empty() && field.size() > width) {
        problem = "is longer than " + std::to_string(width) + " characters";
    }
    return problem;
}

std::string date_problem(const std::string& field) {
    std::string problem = word_problem(field);
    if (!problem.empty()) return problem;
    if (field.size() != 8 || field.find_first_not_of("0123456789") != std::string::npos) {
        return "is not eight digits yyyymmdd";
    }
    int month = std::atoi(field.substr(4, 2).c_str());
    if (month < 1 || month > 12) return "has month " + field.substr(4, 2) + ", not 01 to 12";
    return "";
}

std::string int16_problem(const std::string& field, int16_t& value) {
    std::string problem = word_problem(field);
    if (!problem.empty()) return problem;
    std::size_t digits = field[0] == '+' || field[0] == '-' ? 1 : 0;
    if (digits == field.size() ||
        field.find_first_not_of("0123456789", digits) != std::string::npos) {
        return "is not a whole number";
    }
    errno = 0;
    long n = std::strtol(field.c_str(), nullptr, 10);
    if (errno == ERANGE || n < -32768 || n > 32767) return "does not fit -32768 to 32767";
    value = static_cast<int16_t>(n);
    return "";
}

std::string float_problem(const std::string& field, float& value) {
    std::string problem = word_problem(field);
    if (!problem.empty()) return problem;
    char* end = nullptr;
    value = std::strtof(field.c_str(), &end);
    if (end != field.c_str() + field.size()) return "is not a number";
    if (!std::isfinite(value)) return "is not a finite single-precision number";
    return "";
}

// The reason the field cannot go into column `c` of `item`, or "" after
// storing it there.
std::string take_field(Column c, const std::string& field, groceryItem& item) {
    std::string problem;
    switch (c) {
        case kColName:
            problem = text_problem(field, kTextSize - 1);
            if (problem.empty() && is_quit_word(field)) {
                problem = "is a quit word, which ends the entry instead";
            }
            set_text(item.item_Name, field);
            break;
        case kColStore:
            problem = text_problem(field, kTextSize - 1);
            set_text(item.item_storeName, field);
            break;
        case kColCity:
            problem = text_problem(field, kTextSize - 1);
            set_text(item.item_City, field);
            break;
        case kColComments:
            problem = text_problem(field, kTextSize - 1);
            set_text(item.item_Comments, field);
            break;
        case kColBrand:
            problem = text_problem(field, kTextSize - 1);
            set_text(item.item_Brand, field);
            break;
        case kColDate:
            problem = date_problem(field);
            set_text(item.item_DatePurchased, field);
            break;
        case kColUnitCost: problem = float_problem(field, item.item_UnitCost); break;
        case kColPricePaid: problem = float_problem(field, item.item_actualprice_paid); break;
        case kColExpiration: problem = int16_problem(field, item.item_days_until_expiration); break;
        case kColQuality: problem = int16_problem(field, item.item_quality_rating); break;
        case kColumnCount: break;
    }
    return problem;
}

std::string at(long line, std::size_t column) {
    return std::to_string(line) + ":" + std::to_string(column) + ": ";
}

// The columns of the header row, or an empty vector after adding its problems.
std::vector<Column> header_columns(const CsvRow& header, std::vector<std::string>& errors) {
    std::vector<Column> columns;
    bool seen[kColumnCount] = {};
    std::size_t before = errors.size();
    for (std::size_t k = 0; k < header.fields.size(); k++) {
        Column c = column_named(header.fields[k]);
        if (c == kColumnCount) {
            errors.push_back(at(header.line, k + 1) + "unknown column \"" + header.fields[k] +
                             "\"");
        } else if (seen[c]) {
            errors.push_back(at(header.line, k + 1) + "column " + kColumnNames[c] + " named twice");
        }
        if (c != kColumnCount) seen[c] = true;
        columns.push_back(c);
    }
    for (int c = 0; c < kColumnCount; c++) {
        if (!seen[c]) {
            errors.push_back(std::to_string(header.line) + ": no column " + kColumnNames[c]);
        }
    }
    if (errors.size() != before) columns.clear();
    return columns;
}

}  // namespace

std::vector<groceryItem> records_from_csv(std::string_view text, std::vector<std::string>& errors) {
    std::vector<groceryItem> records;
    std::vector<Column> columns;
    bool have_header = false;
    auto on_row = [&](const CsvRow& row) {
        if (!have_header) {
            have_header = true;
            columns = header_columns(row, errors);
            return;
        }
        if (columns.empty()) return;  // the header is wrong: rows cannot be read
        std::size_t n = row.fields.size();
        if (n != columns.size()) {
            errors.push_back(at(row.line, std::min(n, columns.size()) + 1) + "the row has " +
                             std::to_string(n) + " fields, the header " +
                             std::to_string(columns.size()));
        }
        groceryItem item = {};
        for (std::size_t k = 0; k < n && k < columns.size(); k++) {
            std::string problem = take_field(columns[k], row.fields[k], item);
            if (!problem.empty()) {
                errors.push_back(at(row.line, k + 1) + kColumnNames[columns[k]] + " " + problem);
            }
        }
        if (errors.empty()) records.push_back(item);
    };
    std::string error;
    if (!read_csv(text, on_row, error)) errors.push_back(error);
    if (!have_header && errors.empty()) errors.push_back("1: no header row");
    if (!errors.empty()) records.clear();
    return records;
}

bool add_as_typed(const std::vector<groceryItem>& rows, groceryItem*& start, groceryItem*& last) {
    std::size_t old = 0;
    for (const groceryItem* i = start; i != nullptr; i = i->next) old++;
    groceryItem* items = allocate_items(old + rows.size());
    if (items == nullptr) return false;
    // Linking one by one puts each record before its equals, so in the end
    // every name's records stand as the new ones in reverse row order, then
    // the old ones in list order. order_and_link gives each name's records in
    // the reverse of their order in `items`; so the old records go in first,
    // reversed, and the rows after them in row order.
    std::size_t k = old;
    for (const groceryItem* i = start; i != nullptr; i = i->next) items[--k] = *i;
    for (std::size_t r = 0; r < rows.size(); r++) items[old + r] = rows[r];
    release_list(start, last);
    order_and_link(items, old + rows.size(), start, last);
    return true;
}
