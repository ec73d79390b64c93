// libcsv in strict mode, fed one byte at a time so that the line on which a
// row begins is known when the row is handed on.
#include "data/csv_read.h"

#include <csv.h>

namespace {

struct Reader {
    const std::function<void(const CsvRow&)>* on_row;
    CsvRow row;
    bool in_row = false;
};

void end_field(void* data, std::size_t size, void* reader) {
    static_cast<Reader*>(reader)->row.fields.emplace_back(static_cast<const char*>(data), size);
}

void end_row(int, void* reader) {
    Reader* r = static_cast<Reader*>(reader);
    (*r->on_row)(r->row);
    r->row.fields.clear();
    r->in_row = false;
}

// No byte counts as a blank to be trimmed: a field holds exactly what was written.
int no_space(unsigned char) {
    return 0;
}

// The parser, freed on every path.
struct Parser {
    csv_parser p;
    bool ok;
    Parser() { ok = csv_init(&p, CSV_STRICT | CSV_STRICT_FINI) == 0; }
    ~Parser() {
        if (ok) csv_free(&p);
    }
};

}  // namespace

bool read_csv(std::string_view text, const std::function<void(const CsvRow&)>& on_row,
              std::string& error) {
    Parser parser;
    if (!parser.ok) {
        error = "1: out of memory";
        return false;
    }
    csv_set_space_func(&parser.p, no_space);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    Reader reader;
    reader.on_row = &on_row;
    long line = 1;
    char before = 0;
    for (char c : text) {
        bool line_end = c == '\n' || c == '\r';
        if (!reader.in_row && !line_end) {
            reader.row.line = line;
            reader.in_row = true;
        }
        if (csv_parse(&parser.p, &c, 1, end_field, end_row, &reader) != 1) {
            error = std::to_string(line) + ": " + csv_strerror(csv_error(&parser.p));
            return false;
        }
        if (c == '\r' || (c == '\n' && before != '\r')) line++;
        before = c;
    }
    if (csv_fini(&parser.p, end_field, end_row, &reader) != 0) {
        error = std::to_string(reader.row.line) + ": quoted field not closed";
        return false;
    }
    return true;
}
