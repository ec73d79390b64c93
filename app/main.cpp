// The program's entry: --help and --version, the real console, end of input
// as status 2, and memory running out as status 1.
#include <cstdio>
#include <cstring>
#include <new>

#include "app/menu.h"
#include "console/terminal.h"

namespace {

// Answers the two informational options straight away, or runs the menu program on the real
// console and file system. The argument check yields an exit status or -1, and main starts the
// program only on -1, so a wrong argument ends it before the folder is touched. From then on the
// status comes from run_pantrovo, or from a handler in main when input ends or memory runs out.
const char kUsage[] = "usage: pantrovo [--help | --version]\n";

const char kHelp[] =
    "usage: pantrovo [--help | --version]\n"
    "\n"
    "Keeps a household's grocery purchases and plans the next shopping trip.\n"
    "Run it with no argument in the folder that holds the records: it reads\n"
    "grocdat3 there, asks for today's date, removes the expired purchases and\n"
    "shows its menu. Reports, the backup grocdat3.bak and the archive of removed\n"
    "purchases grocdat3.removed.csv are written to the same folder. In a new\n"
    "folder, 'pantrovo-data init' makes the records first.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and the update date and exit\n"
    "\n"
    "Exit status: 0 after leaving through the menu; 1 when the records cannot be\n"
    "read, memory runs out or another Pantrovo works in the folder; 2 when\n"
    "standard input ends or an argument is wrong.\n"
    "See pantrovo(1), and pantrovo-data(1) for the records in and out as CSV.\n";

// What the arguments ask for: -1 to run the program, else the exit status.
int answer_arguments(int argc, char** argv) {
    if (argc == 1) return -1;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kHelp, stdout);
        // Output to a file or pipe is buffered, so a failed write may show up only at the flush.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("pantrovo " PANTROVO_VERSION " (update " PANTROVO_UPDATE_DATE ")\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // Two known options together, such as --help --version, also land here, because the tests
    // above want exactly one argument.
    if (argc > 2) {
        std::fprintf(stderr, "pantrovo: too many arguments\n%s", kUsage);
    } else {
        std::fprintf(stderr, "pantrovo: unknown argument '%s'\n%s", argv[1], kUsage);
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int answered = answer_arguments(argc, argv);
    if (answered >= 0) return answered;
    // Built outside the try block so that the handlers can still flush it after run_pantrovo's own
    // locals are gone.
    StdConsole con;
    try {
        return run_pantrovo(con, posix_file_system());
    } catch (const InputEnded&) {
        con.flush();
        std::fputs("input ended - leaving without saving\n", stderr);
        return 2;
    } catch (const std::bad_alloc&) {
        con.flush();
        std::fputs("out of memory - leaving without saving\n", stderr);
        return 1;
    }
}
