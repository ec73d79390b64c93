// pantrovo-data deal: an offer against a household's eggs bought per each,
// per dozen and per kg, one of them only in the archive and one in both;
// the stock-up count on its own; the errors.
#include "data/deal.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "data/days.h"
#include "data/test_support.h"
#include "tests/test_support.h"

namespace {

// Today is 20250310. Per dozen, the eggs of the year cost 2.40 (archived),
// 3.20 (Westside), 2.80, 3.00 (per each) and 2.60 (the latest, in the file and
// archived again after a crash): median 2.80. The per-kg eggs are of another
// family; one purchase is older than a year, one after today. Their dates
// lie 10, 26, 14, 1 and 3 days apart: bought every 10 days.
const std::vector<Item> kRecords = {
    {"000000", "-", "20250101", "-", 32767, 0, 0, "-", "-"},
    {"eggs", "StoreA", "20250301", "Eastside", 30, 0.25f, 3.00f, "per-each", "Hen"},
    {"eggs", "StoreB", "20250305", "Eastside", 30, 2.60f, 2.60f, "per-dozen", "Hen"},
    {"eggs", "StoreC", "20250302", "Eastside", 30, 4.00f, 2.40f, "per-kg", "Hen"},
    {"eggs", "StoreB", "20250215", "Eastside", 30, 2.80f, 5.60f, "per-dozen", "Hen"},
    {"eggs", "StoreD", "20250110", "Westside", 30, 3.20f, 3.20f, "per-dozen", "Hen"},
    {"eggs", "StoreA", "20240301", "Eastside", 30, 1.50f, 1.50f, "per-dozen", "Hen"},
    {"eggs", "StoreB", "20250320", "Eastside", 30, 1.00f, 1.00f, "per-dozen", "Hen"},
    {"milk", "StoreA", "20250309", "Eastside", 7, 0.10f, 1.00f, "per-dozen", "Dairy"},
    {"bread", "StoreA", "20250301", "Eastside", 5, 2.80f, 2.80f, "Per-Loaf", "Loaf"},
    {"bread", "StoreC", "20250307", "Eastside", 5, 2.50f, 2.50f, "per-loaf", "Loaf"},
    {"zzzzzz", "-", "20250101", "-", 32767, 0, 0, "-", "-"},
};

const std::vector<std::pair<std::string, Item>> kArchive = {
    {"20250301", {"eggs", "StoreA", "20250120", "Eastside", 30, 0.20f, 2.40f, "per-each", "Hen"}},
    {"20250306", kRecords[2]},  // the crash: the latest eggs are in the file too
};

struct Household {
    TempDir dir;
    Household() {
        write_file("grocdat3", file_bytes(kRecords));
        write_file("grocdat3.removed.csv", archive_text(kArchive));
    }
};

std::vector<std::string> deal_args(std::vector<std::string> more) {
    std::vector<std::string> args = {"deal", "eggs"};
    args.insert(args.end(), more.begin(), more.end());
    args.insert(args.end(), {"--today", "20250310"});
    return args;
}

const char kStock[] =
    "bought every 10 days, the median gap between 6 purchase dates\n"
    "a pack of 1 dozen, as bought on 20250305, keeps 30 days: up to 3 packs keep\n";

const char kKgLeftOut[] = "pantrovo-data: eggs: 1 purchase per-kg not comparable with per ";

TEST(Deal, AnOfferBelowAtAndAboveTheMedian) {
    Household h;
    struct Case {
        std::vector<std::string> args;
        std::string text;
    } cases[] = {
        {{"2.50"},
         "eggs at 2.500 per dozen, against 5 purchases from 20240310 to 20250310, all stores, "
         "all areas\n"
         "\n"
         "        per dozen  store   bought\n"
         "offer       2.500\n"
         "median      2.800\n"
         "lowest      2.400  StoreA  20250120\n"
         "\n"
         "the offer is 11% below the median\n"
         "last paid this low: 20250120 at StoreA, 2.400\n"},
        {{"2.8"},
         "eggs at 2.800 per dozen, against 5 purchases from 20240310 to 20250310, all stores, "
         "all areas\n"
         "\n"
         "        per dozen  store   bought\n"
         "offer       2.800\n"
         "median      2.800\n"
         "lowest      2.400  StoreA  20250120\n"
         "\n"
         "the offer is at the median\n"
         "last paid this low: 20250305 at StoreB, 2.600\n"},
        {{"0.30", "--per", "each"},
         "eggs at 0.300 per each, against 5 purchases from 20240310 to 20250310, all stores, "
         "all areas\n"
         "\n"
         "        per each  store   bought\n"
         "offer      0.300\n"
         "median     0.233\n"
         "lowest     0.200  StoreA  20250120\n"
         "\n"
         "the offer is 29% above the median\n"
         "last paid this low: 20250305 at StoreB, 0.217\n"},
    };
    for (const Case& c : cases) {
        ToolRun run = tool(deal_args(c.args));
        EXPECT_EQ(run.status, 0) << c.args[0];
        EXPECT_EQ(run.out, c.text + kStock) << c.args[0];
        EXPECT_EQ(run.err, kKgLeftOut + std::string(c.args.size() > 1 ? "each\n" : "dozen\n"));
    }
}

// --store and --city narrow what the offer is compared with, not the buying
// rate: the household buys eggs every 10 days wherever it buys them.
TEST(Deal, OnlyTheStoreOrAreaAsked) {
    Household h;
    ToolRun run = tool(deal_args({"2.50", "--store", "StoreB"}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string("eggs at 2.500 per dozen, against 2 purchases from 20240310 to "
                                   "20250310, at StoreB, all areas\n"
                                   "\n"
                                   "        per dozen  store   bought\n"
                                   "offer       2.500\n"
                                   "median      2.700\n"
                                   "lowest      2.600  StoreB  20250305\n"
                                   "\n"
                                   "the offer is 7% below the median\n"
                                   "last paid this low: never from 20240310 to 20250310\n") +
                           kStock);
    EXPECT_EQ(run.err, "");
    run = tool(deal_args({"3.20", "--city", "Westside", "--store", "StoreD"}));
    EXPECT_EQ(run.out, std::string("eggs at 3.200 per dozen, against 1 purchase from 20240310 to "
                                   "20250310, at StoreD, in Westside\n"
                                   "\n"
                                   "        per dozen  store   bought\n"
                                   "offer       3.200\n"
                                   "median      3.200\n"
                                   "lowest      3.200  StoreD  20250110\n"
                                   "\n"
                                   "the offer is at the median\n"
                                   "last paid this low: 20250110 at StoreD, 3.200\n") +
                           kStock);
}

// A note of no basis of the table compares with the same note in any case;
// a pack that expires before the next purchase is still one pack.
TEST(Deal, ABasisOfItsOwn) {
    Household h;
    ToolRun run = tool({"deal", "bread", "2.60", "--today", "20250310"});
    EXPECT_EQ(run.out,
              "bread at 2.600 per loaf, against 2 purchases from 20240310 to 20250310, all stores, "
              "all areas\n"
              "\n"
              "        per loaf  store   bought\n"
              "offer      2.600\n"
              "median     2.650\n"
              "lowest     2.500  StoreC  20250307\n"
              "\n"
              "the offer is 2% below the median\n"
              "last paid this low: 20250307 at StoreC, 2.500\n"
              "bought every 6 days, the median gap between 2 purchase dates\n"
              "a pack of 1 loaf, as bought on 20250307, keeps 5 days: up to 1 pack keeps\n");
    EXPECT_EQ(run.err, "");
}

TEST(Deal, NoComparablePurchaseIsSaidWithStatusZero) {
    Household h;
    const struct {
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        {{"eggs", "5", "--per", "kg", "--store", "StoreA"},
         "no purchase of eggs per kg to compare with from 20240310 to 20250310, at StoreA, all "
         "areas\n"},
        {{"eggs", "2", "--city", "Northside"},
         "no purchase of eggs per dozen to compare with from 20240310 to 20250310, all stores, in "
         "Northside\n"},
        {{"tea", "2"},
         "no purchase of tea to compare with from 20240310 to 20250310, all stores, all areas\n"},
        {{"zzzzzz", "2", "--per", "each"},
         "no purchase of zzzzzz per each to compare with from 20240310 to 20250310, all stores, "
         "all areas\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"deal"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--today", "20250310"});
        ToolRun run = tool(args);
        EXPECT_EQ(run.status, 0) << c.out;
        EXPECT_EQ(run.out, c.out);
    }
}

TEST(Deal, ABadPriceUnitOrDateIsStatusTwo) {
    Household h;
    const std::vector<std::vector<std::string>> cases = {
        {"abc"},
        {"0"},
        {"0.00"},
        {"1e3"},
        {"2,40"},
        {"."},
        {"1.2.3"},
        {"10000000"},
        {"-1"},
        {"inf"},
        {"2", "--per", "loaf"},
        {"2", "--per", "per-tray"},
        {"2", "--today", "20250229"},
        {"2", "--today", "2025031"},
        {"2", "--today", "20251301"},
    };
    for (const std::vector<std::string>& c : cases) {
        std::vector<std::string> args = {"deal", "eggs"};
        args.insert(args.end(), c.begin(), c.end());
        ToolRun run = tool(args);
        EXPECT_EQ(run.status, 2) << c.back();
        EXPECT_EQ(run.out, "") << c.back();
        EXPECT_NE(run.err.find(c.back()), std::string::npos) << run.err;
    }
}

// The latest of `dates`.
std::string latest_of(const std::vector<const char*>& dates) {
    return *std::max_element(dates.begin(), dates.end(),
                             [](const char* a, const char* b) { return std::string(a) < b; });
}

// Purchases of 2 kg on the given dates; the latest keeps `keeps` days, the
// others longer, so that only the pack's expiration days can give the count.
std::vector<DealPurchase> bought_on(const std::vector<const char*>& dates, int keeps,
                                    std::vector<groceryItem>& records) {
    records.clear();
    for (const char* d : dates) {
        int days = d == latest_of(dates) ? keeps : 999;
        records.push_back(make_item({"rice", "S", d, "E", days, 0.5f, 1.0f, "per-kg"}));
    }
    std::vector<const groceryItem*> purchases;
    for (const groceryItem& r : records) purchases.push_back(&r);
    return year_of_purchases(purchases, "rice", *day_number("20251231"));
}

// A pack of 2 kg, the latest purchase's, is used every median gap, and counts
// when it is used up before its expiration days run out; one at least.
TEST(Deal, StockUpCount) {
    const struct {
        std::vector<const char*> dates;
        int keeps;
        double gap;
        long packs;
    } cases[] = {
        {{"20250101", "20250111", "20250121"}, 30, 10, 3},
        {{"20250101", "20250111", "20250121"}, 29, 10, 2},
        {{"20250101", "20250111", "20250121"}, 5, 10, 1},
        {{"20250101", "20250111", "20250121"}, 0, 10, 1},
        {{"20250101", "20250111", "20250111", "20250111", "20250121"}, 30, 10, 3},  // one day once
        {{"20250101", "20250102", "20250111", "20250121"}, 30, 9, 3},               // gaps 1, 9, 10
        {{"20250101", "20250103", "20250111", "20250121", "20250122"}, 30, 5, 6},   // 1, 2, 8, 10
        {{"20250121", "20250101", "20250111"}, 30, 10, 3},                          // any order
        {{"20250121"}, 30, 0, 1},
    };
    for (const auto& c : cases) {
        std::vector<groceryItem> records;
        std::vector<DealPurchase> year = bought_on(c.dates, c.keeps, records);
        Stock stock = stock_up(year);
        EXPECT_EQ(stock.gap, c.gap) << c.dates.size() << " " << c.keeps;
        EXPECT_EQ(stock.packs, c.packs) << c.dates.size() << " " << c.keeps;
        EXPECT_EQ(stock.pack_quantity, "2 kg");
        EXPECT_EQ(stock.pack->record->item_DatePurchased, latest_of(c.dates));
    }
}

}  // namespace
