// The built program's arguments: --help and --version answer on standard
// output and touch nothing; anything else is a usage error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

const char kUsage[] = "usage: pantrovo [--help | --version]\n";

TEST(Arguments, HelpVersionAndUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // the whole of standard output, or its start for --help
        std::string err;
    } cases[] = {
        {{"--version"}, 0, "pantrovo " PANTROVO_VERSION " (update 20251015)\n", ""},
        {{"--help"}, 0, kUsage, ""},
        {{"-h"}, 2, "", std::string("pantrovo: unknown argument '-h'\n") + kUsage},
        {{"--Version"}, 2, "", std::string("pantrovo: unknown argument '--Version'\n") + kUsage},
        {{""}, 2, "", std::string("pantrovo: unknown argument ''\n") + kUsage},
        {{"--help", "--version"}, 2, "", std::string("pantrovo: too many arguments\n") + kUsage},
        {{"grocdat3"}, 2, "", std::string("pantrovo: unknown argument 'grocdat3'\n") + kUsage},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file(dir.file("grocdat3"), file_bytes({{"milk"}}));
        std::vector<std::string> argv = {PANTROVO_BIN};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Input that would save and leave if the program ran.
        RunResult r = run_command(argv, dir.path(), "k20250101\n20250101\nk13\nk");
        std::string name = c.args[0];
        EXPECT_EQ(r.status, c.status) << name;
        if (c.args[0] == "--help") {
            EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << name << ": " << r.out;
            // A new user learns there how a folder gets its records.
            if (c.status == 0) {
                EXPECT_NE(r.out.find("'pantrovo-data init' makes the records"), std::string::npos)
                    << r.out;
            }
        } else {
            EXPECT_EQ(r.out, c.out) << name;
        }
        EXPECT_EQ(r.err, c.err) << name;
        EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"grocdat3"})
            << name << ": the program did not run";
    }
}

}  // namespace
