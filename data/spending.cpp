// Spending. Every amount is a whole number of cents, each price first rounded
// as "%.2f" prints it, so the columns of every view add up to the totals shown
// and agree with the prices that the other reports print.
#include "data/spending.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "data/table.h"
#include "store/record_csv.h"

namespace {

// The most a single purchase may cost, in cents: beyond it a float no longer
// holds cents at all, and sums of many could leave the range of the counts.
constexpr long long kPriceLimit = 1000000000;

// The tenths must be zero or more: 57 gives "5.7" and 1000 gives "100.0".
std::string share_text(long long tenths) {
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// Divides by the number of months, so the caller must pass a table with at least one.
std::string average_line(const MonthTable& table) {
    long long months = static_cast<long long>(table.months.size());
    // Adding half the divisor before the integer division does the rounding: 1001 cents over 2
    // months is (2002 + 2) / 4 = 501, for 500.5.
    long long average = (2 * table.total + months) / (2 * months);  // half up
    return "average per month over " + std::to_string(months) +
           (months == 1 ? " month: " : " months: ") + money_text(average);
}

}  // namespace

// The values fill the fields of Purchase by position, so their order here must follow the
// declaration there.
Purchase purchase_of(const groceryItem& item) {
    return {item.item_Name, item.item_storeName, item.item_City, item.item_DatePurchased,
            item.item_actualprice_paid};
}

std::optional<long long> price_cents(float price) {
    // NaN and the infinities go first, since NaN would pass both comparisons after it. The limit
    // divides to 10000000, which a float holds exactly, so the upper comparison is exact too.
    if (!std::isfinite(price) || price < 0 || price >= kPriceLimit / 100) return std::nullopt;
    // A float times 100 is exact in a double (24 bits and 7), so rounding it
    // half to even gives the cents "%.2f" prints, without the printing: so
    // for every float below the limit.
    // Adding and taking away 2^52 rounds a double below 2^52 to a whole
    // number, half to even, as nearbyint does, without its call.
    const double hundredths = static_cast<double>(price) * 100.0;
    // From 2^52 up, neighbouring doubles lie 1 apart, so the addition itself does the rounding, in
    // the default rounding mode. 0.125f gives 12.5, a tie, and becomes 12. The two steps must stay
    // in this order: folded into one they would cancel and the cast would merely truncate.
    long long cents = static_cast<long long>((hundredths + 0x1p52) - 0x1p52);
    if (cents >= kPriceLimit) return std::nullopt;
    return cents;
}

std::string money_text(long long cents) {
    // Negated as unsigned, because the lowest long long has no positive counterpart and negating
    // it as signed would overflow.
    unsigned long long magnitude = cents < 0 ? 0ULL - static_cast<unsigned long long>(cents)
                                             : static_cast<unsigned long long>(cents);
    // Enough for the longest result: a sign, 17 digits, the point, two digits and the NUL.
    char text[32];
    std::snprintf(text, sizeof text, "%s%llu.%02llu", cents < 0 ? "-" : "", magnitude / 100,
                  magnitude % 100);
    return text;
}

namespace {

// usable_date of a NUL-terminated text, read no further than its NUL.
bool usable_date_text(const char* date) {
    // A NUL is not a digit, so a short text ends the loop at its own end and nothing beyond it is
    // read.
    for (int k = 0; k < 8; k++) {
        if (date[k] < '0' || date[k] > '9') return false;
    }
    int month = (date[4] - '0') * 10 + (date[5] - '0');
    // Reading date[8] is in bounds only because eight digits came before it. The day is not
    // checked: "20240199" passes.
    return date[8] == '\0' && month >= 1 && month <= 12;
}

}  // namespace

bool usable_date(std::string_view date) {
    // A view need not end in a NUL, hence the copy. The size is compared first, so a longer text
    // is never copied.
    return date.size() == 8 && usable_date_text(std::string(date).c_str());
}

namespace {

// What spending looks at in a purchase, wherever it comes from.
struct Fields {
    // Borrowed pointers: the record or strings they point into must outlive this struct.
    const char *name, *store, *city, *date;
    float price_paid;
};

// Whether the purchase counts under `filter`: true with its price in
// `cents`, else those left out for their date or price counted in `s`.
bool weigh(const Fields& p, const SpendingFilter& filter, Selection& s, long long& cents) {
    if (is_sentinel_name(p.name)) return false;
    // Tested before price and date, so that purchases of other cities never reach the left-out
    // counts.
    if (filter.city && std::strcmp(p.city, filter.city->c_str()) != 0) return false;
    std::optional<long long> price = price_cents(p.price_paid);
    if (!price) {
        // A purchase lacking both a usable price and a usable date counts here only, as there is
        // no cost to add to undated_cents. The date bounds have not been applied yet, so they do
        // not narrow either count.
        s.unpriced++;
        return false;
    }
    if (!usable_date_text(p.date)) {
        s.undated++;
        s.undated_cents += *price;
        return false;
    }
    // Eight digits each, so the text order is the order of the dates.
    if (!filter.from.empty() && p.date < filter.from) return false;
    if (!filter.to.empty() && p.date > filter.to) return false;
    cents = *price;
    return true;
}

// "yyyy-mm" of a usable date.
std::string month_of(std::string_view date) {
    // No NUL ends this array, so the string is built with its length. "20240315" gives "2024-03".
    char month[] = {date[0], date[1], date[2], date[3], '-', date[4], date[5]};
    return std::string(month, sizeof month);
}

// The maps compare with std::less<>, so the store is looked up as a view and a string is made only
// for a store new to that month.
void add_to(SpendingTally::Sums& sums, const std::string& month, std::string_view store,
            long long cents) {
    auto m = sums.find(month);
    if (m == sums.end()) m = sums.emplace(month, SpendingTally::Sums::mapped_type()).first;
    auto k = m->second.find(store);
    if (k == m->second.end())
        k = m->second.emplace(std::string(store), SpendingTally::Cell()).first;
    k->second.purchases++;
    k->second.cents += cents;
}

SpendingTally::Sums sums_of(const std::vector<Spent>& spent) {
    SpendingTally::Sums sums;
    for (const Spent& s : spent) add_to(sums, s.month, s.store, s.cents);
    return sums;
}

// Works in two passes: the first collects every store name so that the columns are known, the
// second fills the rows. January with 500 at A and February with 300 at B give the rows {500, 0}
// and {0, 300}.
MonthTable month_table(const SpendingTally::Sums& sums) {
    // The views point at the keys of `sums`, which must stay unchanged while this map is in use.
    std::map<std::string_view, std::size_t> stores;
    for (const auto& month : sums) {
        for (const auto& cell : month.second) stores[cell.first];
    }
    MonthTable t;
    for (auto& [store, index] : stores) {
        // Numbered in the map's order, so the columns come out in name order.
        index = t.stores.size();
        t.stores.emplace_back(store);
    }
    t.store_totals.assign(t.stores.size(), 0);
    for (const auto& [month, cells] : sums) {
        t.months.push_back(month);
        // Every row starts at full width with zeros, so a store without purchases in a month still
        // has its cell.
        t.cents.emplace_back(t.stores.size(), 0);
        t.month_totals.push_back(0);
        for (const auto& [store, cell] : cells) {
            t.cents.back()[stores[store]] += cell.cents;
            t.month_totals.back() += cell.cents;
            t.store_totals[stores[store]] += cell.cents;
            t.total += cell.cents;
        }
    }
    return t;
}

std::vector<StoreRow> store_rows(const SpendingTally::Sums& sums) {
    std::map<std::string_view, StoreRow> stores;
    for (const auto& month : sums) {
        for (const auto& [store, cell] : month.second) {
            StoreRow& row = stores[store];
            row.store = store;
            row.purchases += cell.purchases;
            row.cents += cell.cents;
        }
    }
    std::vector<StoreRow> rows;
    for (const auto& entry : stores) rows.push_back(entry.second);
    // Stable on rows in name order, so equal totals stay in name order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const StoreRow& a, const StoreRow& b) { return a.cents > b.cents; });
    return rows;
}

}  // namespace

Selection select_spending(const std::vector<Purchase>& purchases, const SpendingFilter& filter) {
    Selection s;
    for (const Purchase& p : purchases) {
        long long cents = 0;
        const Fields f{p.name.c_str(), p.store.c_str(), p.city.c_str(), p.date.c_str(),
                       p.price_paid};
        if (weigh(f, filter, s, cents)) {
            // month_of relies on a usable date, which weigh has just confirmed.
            s.spent.push_back({month_of(p.date), p.store, cents});
        }
    }
    return s;
}

MonthTable spending_by_month(const std::vector<Spent>& spent) {
    return month_table(sums_of(spent));
}

std::vector<StoreRow> spending_by_store(const std::vector<Spent>& spent) {
    return store_rows(sums_of(spent));
}

void SpendingTally::add(const groceryItem& item) {
    const Fields fields{item.item_Name, item.item_storeName, item.item_City,
                        item.item_DatePurchased, item.item_actualprice_paid};
    long long cents = 0;
    if (!weigh(fields, filter_, left_out_, cents)) return;
    const std::string_view d = fields.date;
    uint64_t month = 0;
    // The first six digits as a number: "20240315" gives 202403.
    for (char c : d.substr(0, 6)) month = month * 10 + static_cast<uint64_t>(c - '0');
    // The month is below 2^32, so it cannot run into the store number in the upper half, and
    // sums() can take the two apart again.
    Cell& c = cell(static_cast<uint64_t>(stores_.index_of(item.item_storeName)) << 32 | month);
    c.purchases++;
    c.cents += cents;
}

namespace {

std::size_t slot_of(uint64_t key, std::size_t mask) {
    // The bits from 32 up depend on both store and month, while the lower ones would depend on the
    // month alone and put all stores of a month in one slot. The mask requires a power of two as
    // table size.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
}

}  // namespace

// The reference holds only until a later call grows the table.
SpendingTally::Cell& SpendingTally::cell(uint64_t key) {
    const std::size_t mask = keys_.size() - 1;
    std::size_t s = slot_of(key, mask);
    // Ends at the key or at a free slot. There is always a free one, as the table is kept at most
    // half full.
    for (; keys_[s] != 0; s = (s + 1) & mask) {
        if (keys_[s] == key + 1) return cells_[s];
    }
    // Checked only for a new key. With 256 slots the 129th key makes the table grow.
    if (2 * (used_ + 1) > keys_.size()) {
        grow();
        // The slot found belongs to the old table, so the search starts again. One repeat
        // suffices, since the doubled table has room.
        return cell(key);
    }
    used_++;
    keys_[s] = key + 1;
    return cells_[s];
}

void SpendingTally::grow() {
    std::vector<uint64_t> keys(2 * keys_.size(), 0);
    std::vector<Cell> cells(keys.size());
    const std::size_t mask = keys.size() - 1;
    for (std::size_t k = 0; k < keys_.size(); k++) {
        if (keys_[k] == 0) continue;
        // The keys are distinct, so only a free slot is sought, with no comparison. Slots depend
        // on the mask and must be worked out anew.
        std::size_t s = slot_of(keys_[k] - 1, mask);
        while (keys[s] != 0) s = (s + 1) & mask;
        keys[s] = keys_[k];
        cells[s] = cells_[k];
    }
    keys_.swap(keys);
    cells_.swap(cells);
}

SpendingTally::Sums SpendingTally::sums() const {
    Sums sums;
    for (std::size_t k = 0; k < keys_.size(); k++) {
        if (keys_[k] == 0) continue;
        const uint64_t key = keys_[k] - 1;
        const Cell& cell = cells_[k];
        char month[16];
        // Must give the same form as month_of, so that both paths sort and print alike: 202403
        // becomes "2024-03".
        std::snprintf(month, sizeof month, "%04u-%02u",
                      static_cast<unsigned>((key & 0xffffffff) / 100),
                      static_cast<unsigned>((key & 0xffffffff) % 100));
        Cell& sum = sums[month][std::string(stores_.text(key >> 32))];
        sum.purchases += cell.purchases;
        sum.cents += cell.cents;
    }
    return sums;
}

MonthTable SpendingTally::by_month() const {
    return month_table(sums());
}

std::vector<StoreRow> SpendingTally::by_store() const {
    return store_rows(sums());
}

// Each share is rounded by itself, so shares need not add up to 1000: three equal stores get 333
// each. Multiplying in floating point avoids integer overflow.
long long share_tenths(long long part, long long whole) {
    if (whole == 0) return 0;
    return std::llround(1000.0L * static_cast<long double>(part) / static_cast<long double>(whole));
}

void write_month_text(const MonthTable& t, std::ostream& out) {
    std::vector<std::vector<std::string>> rows(1, {"month", "total"});
    for (const std::string& store : t.stores) rows[0].push_back(store);
    for (std::size_t m = 0; m < t.months.size(); m++) {
        rows.push_back({t.months[m], money_text(t.month_totals[m])});
        for (long long cents : t.cents[m]) rows.back().push_back(money_text(cents));
    }
    rows.push_back({"all", money_text(t.total)});
    for (long long cents : t.store_totals) rows.back().push_back(money_text(cents));
    std::vector<bool> right(rows[0].size(), true);
    right[0] = false;
    write_table(rows, right, out);
    // Without months there is nothing to divide by, so the average is left out.
    if (!t.months.empty()) out << "\n" << average_line(t) << "\n";
}

void write_month_csv(const MonthTable& t, std::ostream& out) {
    out << "month,total";
    for (const std::string& store : t.stores) out << "," << csv_field(store);
    out << "\r\n";
    for (std::size_t m = 0; m < t.months.size(); m++) {
        out << t.months[m] << "," << money_text(t.month_totals[m]);
        for (long long cents : t.cents[m]) out << "," << money_text(cents);
        out << "\r\n";
    }
    out << "all," << money_text(t.total);
    for (long long cents : t.store_totals) out << "," << money_text(cents);
    out << "\r\n";
}

namespace {

struct StoreTotals {
    std::size_t purchases = 0;
    long long cents = 0;
};

StoreTotals totals_of(const std::vector<StoreRow>& rows) {
    StoreTotals all;
    for (const StoreRow& r : rows) {
        all.purchases += r.purchases;
        all.cents += r.cents;
    }
    return all;
}

}  // namespace

void write_store_text(const std::vector<StoreRow>& rows, std::ostream& out) {
    // Needed before the first row is built, as each share is a part of this total.
    StoreTotals all = totals_of(rows);
    std::vector<std::vector<std::string>> table = {{"store", "purchases", "total", "share"}};
    for (const StoreRow& r : rows) {
        table.push_back({r.store, std::to_string(r.purchases), money_text(r.cents),
                         share_text(share_tenths(r.cents, all.cents)) + "%"});
    }
    // The share here is fixed text, not the sum of the rounded shares above it.
    table.push_back({"all", std::to_string(all.purchases), money_text(all.cents), "100.0%"});
    write_table(table, {false, true, true, true}, out);
}

void write_store_csv(const std::vector<StoreRow>& rows, std::ostream& out) {
    StoreTotals all = totals_of(rows);
    out << "store,purchases,total,share\r\n";
    for (const StoreRow& r : rows) {
        // The share goes out without a percent sign, so the column holds plain numbers.
        out << csv_field(r.store) << "," << r.purchases << "," << money_text(r.cents) << ","
            << share_text(share_tenths(r.cents, all.cents)) << "\r\n";
    }
    out << "all," << all.purchases << "," << money_text(all.cents) << ",100.0\r\n";
}
