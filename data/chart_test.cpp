// The history chart: a well-formed SVG with one line per store.
#include "data/chart.h"

#include <gtest/gtest.h>

#include "data/test_support.h"
#include "tests/test_support.h"

namespace {

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        n++;
    }
    return n;
}

// xmllint's verdict on the file.
RunResult xmllint(const std::string& path) {
    return run_command({"/usr/bin/xmllint", "--noout", path}, ".", "");
}

TEST(HistoryChart, WellFormedWithOneLineAndLegendEntryPerStore) {
    TempDir dir;
    write_file("grocdat3",
               file_bytes({
                   {"milk", "StoreB", "20250115", "East", 7, 0.12f, 3.84f, "per-oz", "Acme", 4},
                   {"milk", "StoreA", "20250101", "East", 7, 0.1f, 3.2f, "per-oz", "Acme", 4},
                   {"milk", "StoreC", "20250201", "East", 7, 0.09f, 2.88f, "per-oz", "Farm", 5},
                   {"milk", "StoreA", "20250301", "East", 7, 0.11f, 3.52f, "per-oz", "Acme", 4},
                   {"milk", "StoreB", "20250310", "East", 7, 0.094f, 3.01f, "per-oz", "Acme", 4},
               }));
    ToolRun run = tool({"history", "milk", "--svg", "milk.svg"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"grocdat3", "milk.svg"}));
    std::string svg = read_file("milk.svg");
    RunResult lint = xmllint("milk.svg");
    EXPECT_EQ(lint.status, 0) << lint.err;
    EXPECT_EQ(count_of(svg, "<polyline"), 3u);
    EXPECT_EQ(count_of(svg, "<circle"), 5u);  // a dot per purchase
    for (const char* label : {">StoreA<", ">StoreB<", ">StoreC<", ">Unit cost of milk<",
                              ">purchase date<", ">unit cost<", ">2025-01-01<", ">2025-03-10<"}) {
        EXPECT_EQ(count_of(svg, label), 1u) << label;
    }
    // StoreA's line: 2025-01-01 at the left edge, 2025-03-01 at 59 of the 68
    // days; unit costs on a scale from 0 to 0.15.
    EXPECT_EQ(count_of(svg, "<polyline class=\"store\" points=\"80.0,153.3 487.8,132.7\""), 1u);
}

TEST(HistoryChart, AnyStoreNameGivesWellFormedXml) {
    TempDir dir;
    groceryItem odd[] = {
        make_item({"x", "A&B<C>\"D\"", "20250101"}),
        make_item({"x", "bad\xff\xc0\x80utf8\x01", "20250102"}),
        make_item({"x", "caf\xc3\xa9", "2025-bad"}),  // no dot: the date has no day
    };
    Purchases purchases = {&odd[0], &odd[1], &odd[2]};
    std::string svg = history_svg(purchases, "T&<");
    write_file("odd.svg", svg);
    RunResult lint = xmllint("odd.svg");
    EXPECT_EQ(lint.status, 0) << lint.err;
    EXPECT_NE(svg.find(">A&amp;B&lt;C&gt;&quot;D&quot;<"), std::string::npos);
    EXPECT_NE(svg.find(">caf\xc3\xa9<"), std::string::npos);
    EXPECT_EQ(count_of(svg, "<polyline"), 3u);
    EXPECT_EQ(count_of(svg, "<circle"), 2u);
}

TEST(HistoryChart, AChartThatCannotBeWrittenIsAnError) {
    TempDir dir;
    write_file("grocdat3", file_bytes({{"milk"}}));
    ToolRun run = tool({"history", "milk", "--svg", "no/such/dir/milk.svg"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot create a file beside no/such/dir/milk.svg"), std::string::npos)
        << run.err;
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"grocdat3"});
}

}  // namespace
