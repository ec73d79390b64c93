// The shells' completion of pantrovo and pantrovo-data: the bash script of
// completion/ run by bash on the built program, and the values the hidden
// subcommand _values reads from a data file and its archive.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "data/test_support.h"
#include "tests/test_support.h"

namespace {

const Item kZero = {"000000", "none", "20250101", "none", 32767};
const Item kZzz = {"zzzzzz", "none", "20250101", "none", 32767};
const Item kMilk = {"milk", "Greengate", "20250104", "Eastside"};
const Item kBread = {"bread", "Corner", "20250104", "Westend"};
const Item kClock = {"o'clock-tea", "Corner", "20250104", "Eastside"};
const Item kTea = {"tea", "Greengate", "20250102", "Northgate"};

// grocdat3 of milk and bread, its archive holding tea and milk again.
void write_records() {
    ASSERT_TRUE(write_file("grocdat3", file_bytes({kZero, kBread, kMilk, kZzz})));
    ASSERT_TRUE(write_file("grocdat3.removed.csv",
                           archive_text({{"20250301", kTea}, {"20250115", kMilk}})));
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

using Words = std::vector<std::string>;

TEST(Values, NamesCitiesAndDatesOfTheRecordsAndTheArchiveEachOnce) {
    TempDir dir;
    write_records();
    ToolRun names = tool({"_values", "names"});
    EXPECT_EQ(names.status, 0);
    EXPECT_EQ(lines(names.out), (Words{"bread", "milk", "tea"}));
    EXPECT_EQ(lines(tool({"_values", "cities"}).out), (Words{"Eastside", "Northgate", "Westend"}));
    EXPECT_EQ(lines(tool({"_values", "dates"}).out), (Words{"20250115", "20250301"}));
    // A value that cannot be taken back as one word is left out.
    ASSERT_TRUE(write_file("other", file_bytes({{"two words"}, {"tab\tbed"}, {"rice"}})));
    EXPECT_EQ(lines(tool({"_values", "names", "other"}).out), (Words{"rice"}));
}

TEST(Values, NothingAndNoErrorWithoutADataFileOrWithADamagedOne) {
    TempDir dir;
    for (const char* kind : {"names", "cities", "dates"}) {
        ToolRun run = tool({"_values", kind});
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }
    ASSERT_TRUE(write_file("grocdat3", file_bytes({kMilk})));
    ASSERT_TRUE(write_file("grocdat3.removed.csv", "not,an,archive\r\n"));
    ToolRun run = tool({"_values", "cities"});
    EXPECT_EQ(run.out, "Eastside\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(tool({"--help"}).out.find("_values"), std::string::npos);
}

// bash, from PATH, or "" when there is none.
std::string find_bash() {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string d; std::getline(dirs, d, ':');) {
        std::string bash = d + "/bash";
        if (access(bash.c_str(), X_OK) == 0) return bash;
    }
    return "";
}

// Loads the script, splits LINE into the words bash would give the completion
// function (an empty last word when LINE ends in a blank), calls the function
// registered for the command, and prints what it offers, one a line.
const char kDriver[] = R"(source "$1" || exit 3
line=$2
read -ra COMP_WORDS <<<"$line"
[[ $line == *' ' ]] && COMP_WORDS+=('')
COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$line COMP_POINT=${#line}
registered=$(complete -p "${COMP_WORDS[0]##*/}") || exit 4
func=${registered#*-F }
func=${func%% *}
"$func" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
)";

class BashCompletion : public ::testing::Test {
protected:
    void SetUp() override {
        bash_ = find_bash();
        if (bash_.empty()) GTEST_SKIP() << "no bash on PATH";
    }

    // What bash offers at the end of `line`, the built program in place of
    // the command's name, "pantrovo-data" or "pantrovo".
    Words offered(const std::string& line) {
        std::size_t blank = line.find(' ');
        std::string name = line.substr(0, blank);
        std::string full = (name == "pantrovo" ? PANTROVO_BIN : PANTROVO_DATA_BIN) +
                           (blank == std::string::npos ? "" : line.substr(blank));
        RunResult run = run_command({bash_, "--norc", "--noprofile", "-c", kDriver, "bash",
                                     PANTROVO_SOURCE_DIR "/completion/pantrovo.bash", full},
                                    dir_.path(), "");
        EXPECT_EQ(run.status, 0) << line << ": " << run.err;
        EXPECT_EQ(run.err, "") << line;
        Words words = lines(run.out);
        if (words == Words{""}) words.clear();
        return words;
    }

    std::string bash_;
    TempDir dir_;
};

// The first word of each entry under `heading` in a --help text.
Words listed_under(const std::string& help, const std::string& heading) {
    Words words;
    std::istringstream lines(help.substr(help.find(heading) + heading.size()));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && !line.empty()) {
        if (line.find_first_not_of(' ') > 2) continue;  // a description's wrapped line
        std::string word;
        std::istringstream(line) >> word;
        if (word.find("--") != std::string::npos) word = word.substr(word.find("--"));
        words.push_back(word);
    }
    return words;
}

// Whatever the tool gains, its completion offers: every subcommand, and every
// option of each.
TEST_F(BashCompletion, OffersEverySubcommandAndOptionTheToolHas) {
    const Words subcommands = listed_under(tool({"--help"}).out, "Subcommands:");
    ASSERT_GT(subcommands.size(), 5u);
    EXPECT_EQ(offered("pantrovo-data "), subcommands);
    for (const std::string& sub : subcommands) {
        Words options = listed_under(tool({sub, "--help"}).out, "Options:");
        Words offered_options = offered("pantrovo-data " + sub + " --");
        std::sort(options.begin(), options.end());
        std::sort(offered_options.begin(), offered_options.end());
        EXPECT_EQ(offered_options, options) << sub;
    }
}

TEST_F(BashCompletion, SubcommandsAndTheirOptions) {
    EXPECT_EQ(offered("pantrovo-data i"), (Words{"import", "init"}));
    EXPECT_EQ(offered("pantrovo-data --"), (Words{"--help", "--version"}));
    EXPECT_EQ(offered("pantrovo-data history --"), (Words{"--city", "--svg", "--per", "--help"}));
    EXPECT_EQ(offered("pantrovo-data spending --c"), (Words{"--city", "--csv"}));
    EXPECT_EQ(offered("pantrovo-data restore milk --"),
              (Words{"--removed-on", "--name", "--help"}));
    EXPECT_EQ(offered("pantrovo-data spending --by "), (Words{"month", "store"}));
    EXPECT_EQ(offered("pantrovo-data spending --from "), Words{});
    EXPECT_EQ(offered("pantrovo "), (Words{"--help", "--version"}));
    EXPECT_EQ(offered("pantrovo --help "), Words{});
}

TEST_F(BashCompletion, ValuesComeFromTheDataFileOfTheFolderOrOfTheLine) {
    EXPECT_EQ(offered("pantrovo-data spending --city "), Words{});  // no data file: nothing
    EXPECT_EQ(offered("pantrovo-data history "), Words{});
    write_records();
    ASSERT_TRUE(write_file("other", file_bytes({kZero, kClock, kZzz})));
    EXPECT_EQ(offered("pantrovo-data spending --city "),
              (Words{"Eastside", "Northgate", "Westend"}));
    EXPECT_EQ(offered("pantrovo-data history --city W"), (Words{"Westend"}));
    EXPECT_EQ(offered("pantrovo-data history --city = N"), (Words{"Northgate"}));  // --city=N
    EXPECT_EQ(offered("pantrovo-data history --city ="),
              (Words{"Eastside", "Northgate", "Westend"}));
    EXPECT_EQ(offered("pantrovo-data history "), (Words{"bread", "milk", "tea"}));
    EXPECT_EQ(offered("pantrovo-data history --city Eastside m"), (Words{"milk"}));
    EXPECT_EQ(offered("pantrovo-data restore --name "), (Words{"bread", "milk", "tea"}));
    EXPECT_EQ(offered("pantrovo-data restore --removed-on "), (Words{"20250115", "20250301"}));
    // The data file named on the line, after NAME for history; a name is
    // given back quoted for the shell.
    EXPECT_EQ(offered("pantrovo-data history tea other --city "), (Words{"Eastside"}));
    EXPECT_EQ(offered("pantrovo-data spending --csv other --city "), (Words{"Eastside"}));
    EXPECT_EQ(offered("pantrovo-data restore other --name "), (Words{"o\\'clock-tea"}));
    // deal's FILE comes after NAME and PRICE; nothing is offered for PRICE.
    EXPECT_EQ(offered("pantrovo-data deal --per kg "), (Words{"bread", "milk", "tea"}));
    EXPECT_EQ(offered("pantrovo-data deal milk "), Words{});
    EXPECT_EQ(offered("pantrovo-data deal milk 2.40 other --city "), (Words{"Eastside"}));
    EXPECT_EQ(offered("pantrovo-data restore --name o"), Words{});
}

TEST_F(BashCompletion, FileArgumentsCompleteFileNames) {
    write_records();
    ASSERT_TRUE(write_file("prices.csv", ""));
    EXPECT_EQ(offered("pantrovo-data check grocdat3.r"), (Words{"grocdat3.removed.csv"}));
    EXPECT_EQ(offered("pantrovo-data import p"), (Words{"prices.csv"}));
    EXPECT_EQ(offered("pantrovo-data history milk p"), (Words{"prices.csv"}));
    EXPECT_EQ(offered("pantrovo-data deal milk 2.40 p"), (Words{"prices.csv"}));
    EXPECT_EQ(offered("pantrovo-data spending --svg p"), (Words{"prices.csv"}));
}

}  // namespace
