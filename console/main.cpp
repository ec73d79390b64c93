// The program's entry: the real console, and end of input as status 2.
#include <cstdio>

#include "console/menu.h"
#include "console/terminal.h"

int main() {
    StdConsole con;
    try {
        return run_pantrovo(con);
    } catch (const InputEnded&) {
        con.flush();
        std::fputs("input ended - leaving without saving\n", stderr);
        return 2;
    }
}
