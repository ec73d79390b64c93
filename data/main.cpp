// pantrovo-data's entry.
#include <iostream>

#include "data/tool.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    return run_data_tool(argc, argv, std::cout, std::cerr);
}
