// The records "000000" and "zzzzzz" through the built program: lists with
// and without them, and names outside them at either end. Every record is
// examined by the sweep and by the shopping list as the others are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

const Item kFirstGuard = {"000000", "-", "20250101", "-", 32767};
const Item kLastGuard = {"zzzzzz", "-", "20250101", "-", 32767};
// Sorts before "000000": a name beginning with a parenthesis.
const Item kEggs = {"(organic)eggs", "Greengate", "20250301", "East", 400, 0.25f, 3.0f};
const Item kMilk = {"milk", "Greengate", "20250301", "East", 400, 0.031f, 3.97f};
// Sorts after "zzzzzz", as every name beyond ASCII does; bought long ago.
const Item kTofu = {"\xe8\xb1\x86\xe8\x85\x90", "Corner", "20250102", "East", 7, 0.5f, 2.0f};

TEST(Guards, EveryRecordIsExaminedWithOrWithoutThem) {
    const struct {
        const char* what;
        std::vector<Item> records;
    } rows[] = {
        {"without guards", {kEggs, kMilk, kTofu}},
        {"with both guards", {kFirstGuard, kEggs, kMilk, kTofu, kLastGuard}},
        {"only the first guard", {kFirstGuard, kMilk, kTofu}},
        {"only the last guard", {kEggs, kMilk, kLastGuard}},
    };
    for (const auto& row : rows) {
        TempDir dir;
        write_file("grocdat3", file_bytes(row.records));
        // Start on 20250401: the tofu has expired. Then the shopping list
        // in East for milk and, second, the eggs; then leave.
        RunResult r =
            run_program(dir.path(), "k20250401 20250401\n1\nEast milk (organic)eggs quit\n1\n12\n");
        EXPECT_EQ(r.status, 0) << row.what << "\n" << r.out;
        bool has_tofu = false, has_eggs = false;
        for (const Item& i : row.records) {
            has_tofu = has_tofu || i.name == kTofu.name;
            has_eggs = has_eggs || i.name == kEggs.name;
        }
        if (has_tofu) {
            EXPECT_NE(read_file("20250401.rem").find(kTofu.name), std::string::npos) << row.what;
        }
        const std::string shopping = read_file("20250401.shp");
        if (has_eggs) {
            EXPECT_NE(shopping.find("(organic)eggs, 0.250 per-oz"), std::string::npos)
                << row.what << "\n"
                << shopping;
        }
        EXPECT_NE(shopping.find("milk, 0.031 per-oz"), std::string::npos) << row.what;
    }
}

}  // namespace
