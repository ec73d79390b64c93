// The subcommands, each on the library's data file code: loading as the
// program loads, and saving as choice 9 saves (the data file, then its .bak).
#include "data/tool.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "data/chart.h"
#include "data/check.h"
#include "data/files.h"
#include "data/history.h"
#include "data/import.h"
#include "store/datafile.h"
#include "store/record.h"
#include "store/record_csv.h"

namespace {

constexpr const char* kName = "pantrovo-data: ";

struct Options {
    std::string file = kDataFile;
    std::string csv;
    std::string name;
    std::string city;
    std::string svg;
};

int fail(std::ostream& err, const std::string& message, int status = 1) {
    err << kName << message << "\n";
    return status;
}

// The bytes after the last whole record of the data file, which loading leaves out.
std::size_t partial_tail(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return 0;
    return static_cast<std::size_t>(st.st_size) % kRecordSize;
}

// Output that could not be written (a full disk, a closed pipe) is a failure.
int finish(std::ostream& out, std::ostream& err) {
    out.flush();
    if (!out) return fail(err, "cannot write standard output");
    return 0;
}

int do_export(const Options& o, std::ostream& out, std::ostream& err) {
    HeldList list;
    std::string error;
    if (!load_list(o.file, false, list, error)) return fail(err, error);
    write_csv(list.start, out);
    return finish(out, err);
}

int do_import(const Options& o, std::ostream& out, std::ostream& err) {
    std::string text, error;
    if (!read_whole_file(o.csv, text, error)) return fail(err, error);
    std::vector<std::string> problems;
    std::vector<groceryItem> rows = records_from_csv(text, problems);
    if (!problems.empty()) {
        for (const std::string& p : problems) err << p << "\n";
        return fail(err, o.csv + ": " + std::to_string(problems.size()) +
                             (problems.size() == 1 ? " problem" : " problems") + "; " + o.file +
                             " left as it was");
    }
    HeldList list;
    if (!load_list(o.file, true, list, error)) return fail(err, error);
    std::size_t dropped = partial_tail(o.file);
    if (!add_as_typed(rows, list.start, list.last)) return fail(err, "out of memory");
    if (!write_data_file(o.file.c_str(), list.start)) {
        return fail(err, "cannot write " + o.file + "; it is left as it was");
    }
    std::string backup = o.file + ".bak";
    if (!write_data_file(backup.c_str(), list.start)) {
        return fail(err, "cannot write " + backup + "; " + o.file + " is written");
    }
    if (dropped > 0) {
        err << kName << "the partial record of " << dropped << " bytes at the end of " << o.file
            << " is dropped, as the program drops it\n";
    }
    out << "added " << rows.size() << (rows.size() == 1 ? " record" : " records") << " to "
        << o.file << " and " << backup << "\n";
    return finish(out, err);
}

int do_check(const Options& o, std::ostream& out, std::ostream& err) {
    std::string bytes, error;
    if (!read_whole_file(o.file, bytes, error)) return fail(err, error, 2);
    bool clean = check_data(bytes, out);
    if (finish(out, err) != 0) return 2;
    return clean ? 0 : 1;
}

int do_history(const Options& o, bool by_city, bool chart, std::ostream& out, std::ostream& err) {
    HeldList list;
    std::string error;
    if (!load_list(o.file, false, list, error)) return fail(err, error);
    Purchases purchases = purchases_of(list.start, o.name, by_city ? &o.city : nullptr);
    std::string what = o.name + (by_city ? " in " + o.city : "");
    if (purchases.empty()) return fail(err, "no purchase of " + what + " in " + o.file);
    write_history(purchases, out);
    std::string title = "Unit cost of " + o.name + (by_city ? " in " + o.city : ", all areas");
    if (chart && !write_file_safely(o.svg, history_svg(purchases, title), error)) {
        return fail(err, error);
    }
    return finish(out, err);
}

void add_file(CLI::App* command, Options& o) {
    command->add_option("FILE", o.file, "the data file")->capture_default_str();
}

}  // namespace

int run_data_tool(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    Options o;
    CLI::App app("The household's grocery records in and out, checked, and their prices over time.",
                 "pantrovo-data");
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("pantrovo-data ") + PANTROVO_VERSION);

    CLI::App* exp = app.add_subcommand("export", "write every record of FILE as CSV");
    add_file(exp, o);

    CLI::App* imp = app.add_subcommand(
        "import",
        "add the rows of CSV to FILE as if typed at choice 2, then save FILE and FILE.bak");
    imp->add_option("CSV", o.csv, "the CSV file, with a header row; - for standard input")
        ->required();
    add_file(imp, o);
    imp->footer(
        "Every row is checked first; one bad row and nothing is written. Texts are single words "
        "(no blanks) of at most 29 characters, date_purchased is yyyymmdd with a month 01 to 12, "
        "days_until_expiration and quality_rating fit -32768 to 32767, unit_cost and price_paid "
        "are finite numbers, and a name cannot be Quit, quit or QUIT.");

    CLI::App* chk = app.add_subcommand("check", "report what is damaged or impossible in FILE");
    add_file(chk, o);
    chk->footer(
        "Exit status 0 when FILE is clean, 1 when a fault was found, 2 when it cannot be read.");

    CLI::App* his =
        app.add_subcommand("history", "every purchase of NAME and its unit costs by store");
    his->add_option("NAME", o.name, "the item name, exactly as stored")->required();
    CLI::Option* city = his->add_option("--city", o.city, "only the purchases in this city area");
    CLI::Option* svg = his->add_option("--svg", o.svg, "also write a line chart of the unit costs");
    add_file(his, o);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int status = app.exit(e, out, err);
        return status == 0 ? 0 : 2;
    }
    if (*exp) return do_export(o, out, err);
    if (*imp) return do_import(o, out, err);
    if (*chk) return do_check(o, out, err);
    return do_history(o, city->count() > 0, svg->count() > 0, out, err);
}
