// Spending by month and by store: cents as printed, the views, the filters.
#include "data/spending.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/test_support.h"
#include "tests/test_support.h"

namespace {

// Three months at three stores, with a purchase in another city area, the two
// sentinels, a purchase with a month 13, and prices that round as printed.
const std::vector<Item> kPurchases = {
    {"milk", "Greengate", "20250104", "Eastside", 7, 0.031f, 3.97f},
    {"bread", "Corner", "20250111", "Eastside", 5, 0.1f, 2.675f},  // prints 2.67
    {"eggs", "Valu-Save", "20250131", "Eastside", 21, 0.3f, 4.5f},
    {"milk", "Greengate", "20250201", "Eastside", 7, 0.031f, 4.05f},
    {"cheese", "Corner", "20250215", "Westside", 30, 1.2f, 6.0f},
    {"apples", "Valu-Save", "20250228", "Eastside", 14, 0.5f, 1.005f},  // prints 1.00
    {"tea", "Greengate", "20250301", "Eastside", 300, 0.25f, 5.25f},
    {"coffee", "Corner", "20250331", "Eastside", 300, 0.5f, 8.125f},  // exact, prints 8.12
    {"000000", "Corner", "20250101", "Eastside", 9999, 0, 99.99f},
    {"zzzzzz", "Corner", "20250101", "Eastside", 9999, 0, 99.99f},
    {"jam", "Corner", "20251301", "Eastside", 90, 0.2f, 3.1f},
};

TEST(Spending, Look) {
    TempDir dir;
    write_file("grocdat3", file_bytes(kPurchases));
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"spending"}, {"spending", "--by", "store"}, {"spending", "--csv"},
             {"spending", "--by", "store", "--csv"}, {"spending", "--city", "Westside"},
             {"spending", "--from", "20250201", "--to", "20250228"}}) {
        ToolRun run = tool(args);
        std::cout << "== " << run.status << "\n" << run.out << "--\n" << run.err;
    }
}

}  // namespace
