// libcsv in strict mode reads the fields. It stops at the first quote out of
// place, since the fields after it can no longer be told apart; where it
// stops, the bytes around tell which kind of quote problem it is, and the
// field is shown as it stands.
//
// libcsv's callbacks give a field's bytes but not where it stood, so the
// reader follows along: a field takes its bytes, two more and one per quote
// inside when it is quoted, then the comma after it; a row takes its line
// end; blank lines before a row are skipped. From that position the line of
// a row or of a problem is counted.
#include "data/csv_read.h"

#include <csv.h>

#include <algorithm>
#include <exception>
#include <new>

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

struct Reader {
    std::string_view text;
    const std::function<void(const CsvRow&)>* on_row = nullptr;
    std::size_t at = 0;  // the first byte no callback has accounted for
    std::size_t counted = 0;
    long line = 1;  // the line of the byte at `counted`
    CsvRow row;
    std::exception_ptr failure;  // thrown by a callback, to be thrown again once libcsv returns

    // The line of the byte at `to`, which lies at or after every byte asked
    // about before. A line ends at LF, CRLF or a lone CR.
    long line_at(std::size_t to) {
        for (; counted < to; counted++) {
            char c = text[counted];
            if (c == '\n' ||
                (c == '\r' && (counted + 1 == text.size() || text[counted + 1] != '\n')))
                line++;
        }
        return line;
    }

    // Where the field being read begins.
    std::size_t field_start() {
        if (row.fields.empty()) {
            while (at < text.size() && line_end(text[at])) at++;
        }
        return at;
    }

    // The number of the field being read, counting from 1.
    std::size_t field_number() const { return row.fields.size() + 1; }
};

void end_field(void* data, std::size_t size, void* reader) {
    Reader& r = *static_cast<Reader*>(reader);
    if (r.failure) return;
    try {
        std::size_t start = r.field_start();
        if (r.row.fields.empty()) r.row.line = r.line_at(start);
        const char* bytes = static_cast<const char*>(data);
        std::size_t raw = size;
        if (start < r.text.size() && r.text[start] == '"') {
            raw += 2 + static_cast<std::size_t>(std::count(bytes, bytes + size, '"'));
        }
        r.row.fields.emplace_back();
        if (size > 0) r.row.fields.back().assign(bytes, size);
        r.at = start + raw;
        if (r.at < r.text.size() && r.text[r.at] == ',') r.at++;
    } catch (...) {
        r.failure = std::current_exception();
    }
}

// `end` is the line end that ended the row, or -1 at the end of the text.
void end_row(int end, void* reader) {
    Reader& r = *static_cast<Reader*>(reader);
    if (r.failure) return;
    try {
        (*r.on_row)(r.row);
        r.row.fields.clear();
        if (end != -1) r.at++;
    } catch (...) {
        r.failure = std::current_exception();
    }
}

// No byte counts as a blank to be trimmed: a field holds exactly what was written.
int no_space(unsigned char) {
    return 0;
}

// The parser, freed on every path.
struct Parser {
    csv_parser p;
    Parser() {
        if (csv_init(&p, CSV_STRICT | CSV_STRICT_FINI) != 0) throw std::bad_alloc();
        csv_set_space_func(&p, no_space);
    }
    ~Parser() { csv_free(&p); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
};

std::string at(long line, std::size_t field) {
    return std::to_string(line) + ":" + std::to_string(field) + ": ";
}

// The problem where libcsv stopped, at the byte `stop`: a quote in a field
// that is not quoted, or a byte after a quoted field's closing quote that is
// neither a comma nor a line end.
std::string misplaced_quote(Reader& r, std::size_t stop) {
    std::string_view text = r.text;
    std::size_t start = r.field_start();
    if (text[start] == '"') {
        std::size_t end = std::min(text.find_first_of(",\r\n", stop), text.size());
        return at(r.line_at(stop), r.field_number()) + "text after the closing quote of a field: " +
               excerpt(text.substr(start, end - start)) +
               " - a quoted field ends at its closing quote";
    }
    std::size_t end = std::min(text.find_first_of(",\r\n", start), text.size());
    return at(r.line_at(start), r.field_number()) +
           "a quote inside a field that does not begin with one: " +
           excerpt(text.substr(start, end - start)) +
           " - quote the whole field and double the quotes inside it";
}

// The problem when the text ends inside a quoted field.
std::string unclosed_quote(Reader& r) {
    std::size_t start = r.field_start();
    return at(r.line_at(start), r.field_number()) +
           "the quote that opens this field is never closed: " + excerpt(r.text.substr(start));
}

}  // namespace

bool read_csv(std::string_view text, const std::function<void(const CsvRow&)>& on_row,
              std::string& error) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Parser parser;
    Reader reader;
    reader.text = text;
    reader.on_row = &on_row;
    std::size_t took =
        text.empty() ? 0
                     : csv_parse(&parser.p, text.data(), text.size(), end_field, end_row, &reader);
    if (reader.failure) std::rethrow_exception(reader.failure);
    if (took < text.size()) {
        // Strict mode fails only at a quote out of place; else memory ran out.
        if (csv_error(&parser.p) != CSV_EPARSE) throw std::bad_alloc();
        error = misplaced_quote(reader, took);
        return false;
    }
    bool closed = csv_fini(&parser.p, end_field, end_row, &reader) == 0;
    if (reader.failure) std::rethrow_exception(reader.failure);
    if (!closed) {
        error = unclosed_quote(reader);
        return false;
    }
    return true;
}
