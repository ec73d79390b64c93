// Where the money went: purchases summed by calendar month or by store, in
// whole cents, as a table, as CSV, and the figures behind the chart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/text_index.h"
#include "store/item.h"

// What spending needs of one purchase.
struct Purchase {
    std::string name, store, city, date;
    float price_paid = 0;
};

// The purchase a record stands for.
Purchase purchase_of(const groceryItem& item);

// The price in whole cents as "%.2f" prints it, so that sums agree with every
// printed price (2.675f prints 2.67, so it is 267). Nothing for a price that
// is not finite, is negative, or is 10000000.00 or more.
std::optional<long long> price_cents(float price);

// Whole cents as "12.34" ("-0.05" for -5).
std::string money_text(long long cents);

// True for a date of eight digits with a month 01 to 12.
bool usable_date(std::string_view date);

// Which purchases count: the dates inclusive, each empty for no bound; the
// city area, when set.
struct SpendingFilter {
    std::string from, to;
    std::optional<std::string> city;
};

// One purchase that counts.
struct Spent {
    std::string month;  // "yyyy-mm"
    std::string store;
    long long cents = 0;
};

struct Selection {
    std::vector<Spent> spent;     // the purchases counted, in the order given
    std::size_t undated = 0;      // of the city area, but without a usable date
    long long undated_cents = 0;  // what those cost
    std::size_t unpriced = 0;     // of the city area, but without a usable price
};

// The purchases that count, the sentinel records "000000" and "zzzzzz" always
// left out, and those left out for their date or price counted.
Selection select_spending(const std::vector<Purchase>& purchases, const SpendingFilter& filter);

struct MonthTable;
struct StoreRow;

// The purchases that count, taken one at a time and summed at once by month
// and store: the same figures as select_spending and the views, holding only
// the sums and never the purchases.
class SpendingTally {
public:
    explicit SpendingTally(SpendingFilter filter) : filter_(std::move(filter)) {}
    // Takes one purchase, a record of the data file or of its archive.
    void add(const groceryItem& item);
    // The purchases left out for their date or price; its `spent` stays empty.
    const Selection& left_out() const { return left_out_; }
    MonthTable by_month() const;
    std::vector<StoreRow> by_store() const;

    struct Cell {
        std::size_t purchases = 0;
        long long cents = 0;
    };
    // Cells by month "yyyy-mm", then by store.
    using Sums = std::map<std::string, std::map<std::string, Cell, std::less<>>, std::less<>>;

private:
    Sums sums() const;
    SpendingFilter filter_;
    Selection left_out_;
    // The cell of a key: the store's number and the month as yyyymm, one
    // above the other.
    Cell& cell(uint64_t key);
    void grow();
    TextIndex stores_;
    // Open addressing: each key plus one beside its cell, 0 for no key.
    std::vector<uint64_t> keys_ = std::vector<uint64_t>(256, 0);
    std::vector<Cell> cells_ = std::vector<Cell>(256);
    std::size_t used_ = 0;
};

// Spending by calendar month and store.
struct MonthTable {
    std::vector<std::string> stores;            // the stores with a purchase, in name order
    std::vector<std::string> months;            // the months with a purchase, oldest first
    std::vector<std::vector<long long>> cents;  // [month][store]
    std::vector<long long> month_totals;        // per month
    std::vector<long long> store_totals;        // per store
    long long total = 0;
};
MonthTable spending_by_month(const std::vector<Spent>& spent);

// Spending at one store.
struct StoreRow {
    std::string store;
    std::size_t purchases = 0;
    long long cents = 0;
};

// One row per store, dearest first, stores of equal totals in name order.
std::vector<StoreRow> spending_by_store(const std::vector<Spent>& spent);

// The share of `part` in `whole` in tenths of a percent, rounded half up;
// 0 when `whole` is 0.
long long share_tenths(long long part, long long whole);

// The month view as an aligned table, then the average per month over the
// months shown.
void write_month_text(const MonthTable& table, std::ostream& out);
// The month view as CSV: header `month,total,STORE...`, rows, then `all`.
void write_month_csv(const MonthTable& table, std::ostream& out);
// The store view as an aligned table.
void write_store_text(const std::vector<StoreRow>& rows, std::ostream& out);
// The store view as CSV: header `store,purchases,total,share`, rows, `all`.
void write_store_csv(const std::vector<StoreRow>& rows, std::ostream& out);
