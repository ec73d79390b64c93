// pantrovo-data's entry.
#include <iostream>
#include <new>

#include "data/tool.h"

// Hands the arguments, standard streams and POSIX file system to run_data_tool, and turns an
// escaping std::bad_alloc into exit status 1.
int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    try {
        return run_data_tool(argc, argv, std::cout, std::cerr, posix_file_system());
    } catch (const std::bad_alloc&) {
        std::cerr << "pantrovo-data: out of memory\n";
        return 1;
    }
}
