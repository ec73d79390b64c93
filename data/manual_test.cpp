// pantrovo-data's man page against the built tool: every subcommand that
// --help lists has its entry, and every option of each is in the page.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

// man/pantrovo-data.1 in the source tree, found from this file's own path.
std::string manual_page() {
    std::string here = __FILE__;
    std::string root = here.substr(0, here.rfind("/data/"));
    return read_file(root + "/man/pantrovo-data.1");
}

std::string help_of(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {PANTROVO_DATA_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("--help");
    RunResult r = run_command(argv, ".", "");
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// The first word of each entry after `heading` up to the next empty line.
std::vector<std::string> listed_under(const std::string& help, const std::string& heading) {
    std::vector<std::string> words;
    std::istringstream lines(help.substr(help.find(heading) + heading.size()));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && !line.empty()) {
        if (line.find_first_not_of(' ') > 2) continue;  // a description's wrapped line
        std::istringstream(line) >> line;
        words.push_back(line);
    }
    return words;
}

// "--svg" as roff writes it: "\-\-svg".
std::string in_roff(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

TEST(Manual, EverySubcommandAndOptionOfTheToolIsInItsPage) {
    const std::string page = manual_page();
    ASSERT_FALSE(page.empty());
    std::vector<std::string> subcommands = listed_under(help_of({}), "Subcommands:");
    ASSERT_FALSE(subcommands.empty());
    for (const std::string& sub : subcommands) {
        EXPECT_NE(page.find("\n.TP\n.BR " + in_roff(sub) + " "), std::string::npos)
            << "no entry for " << sub;
        for (std::string option : listed_under(help_of({sub}), "Options:")) {
            option = option.substr(option.find("--"));  // "-h,--help" has a short form
            if (option == "--help") continue;
            EXPECT_NE(page.find(in_roff(option)), std::string::npos) << sub << " " << option;
        }
    }
}

}  // namespace
