// A small RFC 4180 reader. It stops at the first quote out of place, since
// the fields after it can no longer be told apart; it says where and shows
// the field as it stands.
#include "data/csv_read.h"

#include "data/text.h"
#include "store/item.h"

namespace {

// At most `limit` bytes of `text`, cut as a text field is, with "..." when cut.
std::string excerpt(std::string_view text, std::size_t limit = 40) {
    if (text.size() <= limit) return shown(text);
    return shown(text.substr(0, cut_length(text, limit))) + "...";
}

bool line_end(char c) {
    return c == '\n' || c == '\r';
}

}  // namespace

bool read_csv(std::string_view text, const std::function<void(const CsvRow&)>& on_row,
              std::string& error) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::size_t at = 0, n = text.size();
    long line = 1;
    // Steps over the line end at `at`, counting it.
    auto next_line = [&] {
        if (text[at] == '\r' && at + 1 < n && text[at + 1] == '\n') at++;
        at++;
        line++;
    };
    auto fail = [&](long where, std::size_t field, const std::string& why) {
        error = std::to_string(where) + ":" + std::to_string(field) + ": " + why;
        return false;
    };
    CsvRow row;
    while (at < n) {
        if (line_end(text[at])) {  // a blank line
            next_line();
            continue;
        }
        row.line = line;
        row.fields.clear();
        for (;;) {  // one field each turn
            std::size_t number = row.fields.size() + 1;
            std::string field;
            if (at < n && text[at] == '"') {
                long opened = line;
                std::size_t start = at++;
                for (;;) {
                    if (at == n) {
                        return fail(opened, number,
                                    "the quote that opens this field is never closed: " +
                                        excerpt(text.substr(start)));
                    }
                    char c = text[at];
                    if (c == '"' && at + 1 < n && text[at + 1] == '"') {
                        field += '"';
                        at += 2;
                    } else if (c == '"') {
                        at++;
                        break;
                    } else if (line_end(c)) {
                        std::size_t from = at;
                        next_line();
                        field.append(text.substr(from, at - from));
                    } else {
                        field += c;
                        at++;
                    }
                }
                if (at < n && text[at] != ',' && !line_end(text[at])) {
                    std::size_t end = text.find_first_of(",\r\n", at);
                    return fail(line, number,
                                "text after the closing quote of a field: " +
                                    excerpt(text.substr(start, end - start)) +
                                    " - a quoted field ends at its closing quote");
                }
            } else {
                std::size_t end = std::min(text.find_first_of(",\r\n", at), n);
                std::string_view raw = text.substr(at, end - at);
                if (raw.find('"') != std::string_view::npos) {
                    return fail(
                        line, number,
                        "a quote inside a field that does not begin with one: " + excerpt(raw) +
                            " - quote the whole field and double the quotes inside it");
                }
                field.assign(raw);
                at = end;
            }
            row.fields.push_back(std::move(field));
            if (at < n && text[at] == ',') {
                at++;
                continue;
            }
            break;
        }
        on_row(row);
        if (at < n) next_line();
    }
    return true;
}
