// The history of one item: its table, each store's unit costs, the chart.
#include "data/history.h"

#include <gtest/gtest.h>

#include "data/test_support.h"
#include "tests/test_support.h"

namespace {

// Milk bought at three stores on several dates, in no order of date; one milk
// of another city area, and another item.
const std::vector<Item> kShopping = {
    {"milk", "StoreB", "20250115", "Eastside", 7, 0.12f, 3.84f, "per-oz", "Acme", 4},
    {"milk", "StoreA", "20250101", "Eastside", 7, 0.1f, 3.2f, "per-oz", "Acme", 4},
    {"bread", "StoreA", "20250101", "Eastside", 5, 2.5f, 2.5f, "each", "Loaf", 3},
    {"milk", "StoreC", "20250201", "Eastside", 7, 0.09f, 2.88f, "per-quart", "Farm", 5},
    {"milk", "StoreA", "20250301", "Eastside", 7, 0.11f, 3.52f, "per-oz", "Acme", 4},
    {"milk", "StoreC", "20250305", "Westside", 7, 0.08f, 2.56f, "per-oz", "Farm", 4},
    {"milk", "StoreB", "20250310", "Eastside", 7, 0.094f, 3.01f, "per-oz", "Acme", 4},
    {"milk", "StoreA", "20250301", "Eastside", 7, 0.105f, 1.68f, "half-gallon", "Valley", 4},
};

// Pins the whole output byte for byte, so a change in padding, in rounding to three or two
// decimals, or in the order of the rows fails here.
TEST(History, TableOldestFirstThenEachStoreSummedUp) {
    TempDir dir;
    write_file("grocdat3", file_bytes(kShopping));
    // The city drops the Westside milk of 20250305. At 0.08 it would otherwise add a row, lower
    // StoreC's lowest and latest, and become the cheapest. Without --per the costs stay as stored,
    // so the per-quart 0.090 is compared with per-oz figures unconverted.
    ToolRun run = tool({"history", "milk", "--city", "Eastside"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The two purchases of 20250301 stand in list order: the later in the
    // file comes first after loading.
    EXPECT_EQ(run.out,
              "date      store   brand   unit cost  price paid  note\n"
              "20250101  StoreA  Acme        0.100        3.20  per-oz\n"
              "20250115  StoreB  Acme        0.120        3.84  per-oz\n"
              "20250201  StoreC  Farm        0.090        2.88  per-quart\n"
              "20250301  StoreA  Valley      0.105        1.68  half-gallon\n"
              "20250301  StoreA  Acme        0.110        3.52  per-oz\n"
              "20250310  StoreB  Acme        0.094        3.01  per-oz\n"
              "\n"
              "store   purchases  lowest   mean  highest  latest\n"
              "StoreA          3   0.100  0.105    0.110   0.110\n"
              "StoreB          2   0.094  0.107    0.120   0.094\n"
              "StoreC          1   0.090  0.090    0.090   0.090\n"
              "\n"
              "latest cheapest: StoreC at 0.090\n");
    // Status 0 alone would not rule out a message on the error stream.
    EXPECT_EQ(run.err, "");
}

// "Tea" differs from "tea" only in case and must not match: its 0.1 would be the oldest row and
// Corner's lowest.
TEST(History, EveryCityAreaWithoutTheOptionAndTiesNamed) {
    TempDir dir;
    std::vector<Item> items = {
        {"tea", "Corner", "20240105", "Eastside", 90, 0.25f, 5.0f, "per-bag", "Leaf", 4},
        {"tea", "Market", "20240102", "Westside", 90, 0.5f, 10.0f, "per-bag", "Leaf", 4},
        {"tea", "Market", "20240110", "Westside", 90, 0.25f, 5.0f, "per-bag", "Leaf", 4},
        {"Tea", "Corner", "20240101", "Eastside", 90, 0.1f, 1.0f, "per-bag", "Leaf", 4},
    };
    write_file("grocdat3", file_bytes(items));
    ToolRun run = tool({"history", "tea"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Market has the oldest purchase yet stands below Corner, so the stores are not listed by
    // first date. Both end at 0.25, though on different dates, and a tie names both. Market's mean
    // is (0.5 + 0.25) / 2 = 0.375.
    EXPECT_EQ(run.out,
              "date      store   brand  unit cost  price paid  note\n"
              "20240102  Market  Leaf       0.500       10.00  per-bag\n"
              "20240105  Corner  Leaf       0.250        5.00  per-bag\n"
              "20240110  Market  Leaf       0.250        5.00  per-bag\n"
              "\n"
              "store   purchases  lowest   mean  highest  latest\n"
              "Corner          1   0.250  0.250    0.250   0.250\n"
              "Market          2   0.250  0.375    0.500   0.250\n"
              "\n"
              "latest cheapest: Corner, Market at 0.250\n");
}

TEST(History, ColumnsAlignedByDisplayWidth) {
    TempDir dir;
    // 超市 is four columns wide in six bytes; café five columns in five
    // characters; a combining accent takes no column.
    std::vector<Item> items = {
        {"tea", "\xe8\xb6\x85\xe5\xb8\x82", "20240101", "E", 9, 0.25f, 5.0f, "c", "Leaf"},
        {"tea", "caf\xc3\xa9", "20240102", "E", 9, 0.25f, 5.0f, "c", "Leaf"},
        {"tea", "cafe\xcc\x81", "20240103", "E", 9, 0.25f, 5.0f, "c", "Leaf"},
    };
    write_file("grocdat3", file_bytes(items));
    ToolRun run = tool({"history", "tea"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Only the first table is compared: the cut falls at the blank line, before the newline that
    // ends the last row. Each store name fills four columns, so one space pads it to the five of
    // "store" and two more separate the columns. Padding by bytes would give the three rows
    // different gaps.
    EXPECT_EQ(run.out.substr(0, run.out.find("\n\n")),
              "date      store  brand  unit cost  price paid  note\n"
              "20240101  \xe8\xb6\x85\xe5\xb8\x82   Leaf       0.250        5.00  c\n"
              "20240102  caf\xc3\xa9   Leaf       0.250        5.00  c\n"
              "20240103  cafe\xcc\x81   Leaf       0.250        5.00  c");
}

TEST(History, NothingFoundIsAnErrorAndWritesNoChart) {
    TempDir dir;
    write_file("grocdat3", file_bytes(kShopping));
    // Names match by case, so "Milk" finds nothing although the file is full of "milk".
    ToolRun run = tool({"history", "Milk", "--svg", "milk.svg"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "pantrovo-data: no purchase of Milk in grocdat3\n");
    run = tool({"history", "milk", "--city", "Northside"});
    // The city joins the message only when --city was given; the item is named as it was typed.
    EXPECT_EQ(run.err, "pantrovo-data: no purchase of milk in Northside in grocdat3\n");
    // Looks at the directory itself, so a chart left empty or half written by the first run would
    // fail too.
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"grocdat3"});
}

// Stored texts with control bytes reach the tables as '?'; the UTF-8 beside
// them is kept and the columns stay in line.
TEST(History, ControlBytesInTheTextsAreShownAsQuestionMarks) {
    TempDir dir;
    // ESC ] 0 ; up to BEL is the sequence that sets a terminal's title; printed raw, it would act
    // on the terminal instead of being shown.
    const std::string retitle = "\x1b]0;owned\x07";
    std::vector<Item> items = {
        {"tea", retitle, "20240101", "E", 9, 0.25f, 5.0f, "a\x7f", "caf\xc3\xa9\x01"},
        {"tea", "Market", "20240102", "E", 9, 0.5f, 5.0f, "c", "Leaf"},
    };
    write_file("grocdat3", file_bytes(items));
    ToolRun run = tool({"history", "tea"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Each control byte becomes one '?', DEL (0x7f) in the note included, so the store takes ten
    // columns and sets the width for Market. The brand is six bytes but five columns, just the
    // width of its heading. The summary and the last line must replace the bytes as well, not only
    // the first table.
    EXPECT_EQ(run.out,
              "date      store       brand  unit cost  price paid  note\n"
              "20240101  ?]0;owned?  caf\xc3\xa9?      0.250        5.00  a?\n"
              "20240102  Market      Leaf       0.500        5.00  c\n"
              "\n"
              "store       purchases  lowest   mean  highest  latest\n"
              "?]0;owned?          1   0.250  0.250    0.250   0.250\n"
              "Market              1   0.500  0.500    0.500   0.500\n"
              "\n"
              "latest cheapest: ?]0;owned? at 0.250\n");
}

}  // namespace
