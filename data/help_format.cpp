// Wrapping the help, and the command line's errors in the program's own words.
#include "data/help_format.h"

#include <vector>

namespace {

// One line wrapped: broken at the last blank that fits, each continued line
// indented as the line begins.
void wrap_line(std::string_view line, std::size_t width, std::string& out) {
    std::size_t indent = line.find_first_not_of(' ');
    // A line of blanks has no indent to keep. One that would take half the width or more is
    // dropped, so with a width of 80, 39 blanks are kept and 40 are not.
    if (indent == std::string_view::npos || indent * 2 >= width) indent = 0;
    const std::string lead(indent, ' ');
    for (bool first = true;; first = false) {
        if (!first) out += lead;
        // The first part still has its own leading blanks in `line`, so it gets the full width;
        // later parts have `lead` written before them.
        const std::size_t room = first ? width : width - indent;
        // The search begins at `room` itself, one past the last column: a blank there is dropped
        // at the break, and the text before it fills the room exactly.
        std::size_t cut = line.size() <= room ? std::string_view::npos : line.rfind(' ', room);
        // A blank within the leading indent is no place to break, as it would leave a line with
        // nothing but blanks.
        if (line.size() > room && (cut == std::string_view::npos || cut <= (first ? indent : 0))) {
            cut = line.find(' ', room);  // a word longer than the room: it stands alone
        }
        // With no blank left to break at, the rest goes out whole, even when it is wider than the
        // room.
        if (line.size() <= room || cut == std::string_view::npos) {
            out.append(line);
            return;
        }
        out.append(line.substr(0, cut));
        out += '\n';
        line.remove_prefix(cut + 1);
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    }
}

class WrappingFormatter : public CLI::Formatter {
public:
    std::string make_option_desc(const CLI::Option* opt) const override {
        // The description stands to the right of the option names, so only the width beyond that
        // column is free for it.
        return wrap_text(CLI::Formatter::make_option_desc(opt), kHelpWidth - get_column_width());
    }
    std::string make_subcommand(const CLI::App* sub) const override {
        std::stringstream out;
        CLI::detail::format_help(out, sub->get_display_name(true),
                                 wrap_text(sub->get_description(), kHelpWidth - get_column_width()),
                                 get_column_width());
        return out.str();
    }
    std::string make_description(const CLI::App* app) const override {
        return wrap_text(CLI::Formatter::make_description(app), kHelpWidth);
    }
    std::string make_footer(const CLI::App* app) const override {
        return wrap_text(CLI::Formatter::make_footer(app), kHelpWidth);
    }
};

// The names of the subcommands of `app`, as "export, import, ...".
std::string command_names(const CLI::App& app) {
    std::string names;
    // The filter that accepts everything is needed: without one, CLI11 gives the subcommands found
    // on the command line, not those defined.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
        if (sub->get_group().empty()) continue;  // kept out of --help, and so out of here
        names += (names.empty() ? "" : ", ") + sub->get_name();
    }
    return names;
}

// Unlike command_names, this counts the subcommands kept out of --help, so typing one of those is
// not reported as an unknown command.
bool is_command(const CLI::App& app, const std::string& name) {
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
        if (sub->get_name() == name) return true;
    }
    return false;
}

}  // namespace

std::string wrap_text(std::string_view text, std::size_t width) {
    std::string out;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        wrap_line(line, width, out);
        // A newline at the end of the text is kept: "a\n" writes "a" and the newline, then the
        // loop ends on the empty text.
        if (end == std::string_view::npos) break;
        out += '\n';
        text.remove_prefix(end + 1);
    }
    return out;
}

std::shared_ptr<CLI::Formatter> wrapping_formatter() {
    return std::make_shared<WrappingFormatter>();
}

int command_line_error(const CLI::App& app, const CLI::ParseError& e, int argc,
                       const char* const* argv, std::ostream& out, std::ostream& err) {
    if (e.get_exit_code() == 0) {  // --help or --version
        app.exit(e, out, err);
        return 0;
    }
    const std::string hint = "Run 'pantrovo-data --help' for more information.\n";
    // An empty first argument is treated like none at all. The test of first[0] below relies on
    // empty text having been dealt with before it.
    std::string first = argc > 1 ? argv[1] : "";
    std::string said;
    if (first.empty()) {
        said = "a command is needed: " + command_names(app);
    } else if (first[0] != '-' && !is_command(app, first)) {
        said = "unknown command '" + first + "'; the commands are " + command_names(app);
    } else {
        // The command is known or the line starts with an option, so the parser's own message says
        // best what is wrong.
        said = e.what();
    }
    // The hint stays outside the wrapping and so always begins a line of its own.
    err << wrap_text("pantrovo-data: " + said, kHelpWidth) << "\n" << hint;
    return 2;
}
