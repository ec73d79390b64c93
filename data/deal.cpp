// Unit costs are taken as the records show them (the shortest text of the
// float), so that the figures agree with what history and plan print of the
// same purchases. A record's texts printed outside the table show a control
// byte as '?', as the table does.
#include "data/deal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/days.h"
#include "data/plan.h"
#include "data/table.h"
#include "store/record_csv.h"
#include "store/shown_text.h"

namespace {

// A price or unit cost from here up is no price, as for plan.
constexpr double kPriceLimit = 1e7;
// Prices converted between units of one family differ in their last bits:
// 0.25 per each and 3.00 per dozen are the same price.
constexpr double kSamePrice = 1e-9;

// Widening 2.6f directly would give 2.5999999046; reading its shortest text back gives 2.6, so
// sums and comparisons use the printed figure.
double shown_value(float f) {
    return std::strtod(float_text(f).c_str(), nullptr);
}

// NaN and the infinities fail here too. Zero passes, so year_of_purchases tests the unit cost
// again.
bool usable(float f) {
    return std::isfinite(f) && f >= 0 && f < kPriceLimit;
}

// True when `a` is the later purchase: a later day, then the lower price per
// base unit, then the store first in byte order.
bool later(const DealPurchase& a, const DealPurchase& b) {
    if (a.day != b.day) return a.day > b.day;
    if (a.per_base != b.per_base) return a.per_base < b.per_base;
    return std::strcmp(a.record->item_storeName, b.record->item_storeName) < 0;
}

// The slack is relative, so it grows with the price, and it works one way: a price a hair above
// the limit still counts as at most the limit.
bool at_most(double price, double limit) {
    return price <= limit * (1 + kSamePrice);
}

// Taken by value, so the caller's order survives the sort. The values must not be empty, or n / 2
// - 1 wraps around; both callers check first. 2.60 and 2.80 give 2.70.
double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Prices are compared per base unit and only turned back into the offer's unit here: 0.25 per each
// prints as 3.000 for a dozen.
std::string price_text(double per_base, const Basis& basis) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", per_base * basis.size);
    return text;
}

}  // namespace

// The result points into the records behind `purchases`, so those must outlive it.
std::vector<DealPurchase> year_of_purchases(const std::vector<const groceryItem*>& purchases,
                                            const std::string& name, long today) {
    std::vector<DealPurchase> year;
    for (const groceryItem* p : purchases) {
        if (name != p->item_Name || is_sentinel_name(p->item_Name)) continue;
        std::optional<long> day = day_number(p->item_DatePurchased);
        // Both ends count: for today 20250310 the earliest day kept is 20240310, exactly 365 days
        // back.
        if (!day || *day > today || today - *day > kDealDays) continue;
        if (!usable(p->item_UnitCost) || !usable(p->item_actualprice_paid)) continue;
        double cost = shown_value(p->item_UnitCost);
        // A cost above 0 also keeps the division by unit cost in stock_up and the one by the
        // median in against_median defined.
        if (!(cost > 0)) continue;  // no quantity and no price to compare
        Basis basis = basis_of(p->item_Comments);
        year.push_back({p, basis, cost / basis.size, *day});
    }
    // Stable, so purchases of one day keep their input order, which decides the order of the notes
    // in not_comparable_line.
    std::stable_sort(year.begin(), year.end(),
                     [](const DealPurchase& a, const DealPurchase& b) { return a.day < b.day; });
    return year;
}

// The pointer leads into `year`, which must stay alive and unchanged while it is used. On a full
// tie the earlier element stays.
const DealPurchase* latest_purchase(const std::vector<DealPurchase>& year) {
    const DealPurchase* latest = nullptr;
    for (const DealPurchase& p : year) {
        if (latest == nullptr || later(p, *latest)) latest = &p;
    }
    return latest;
}

// The characters are screened first because strtod alone would also take signs, exponents and
// "inf". ".5" and "5." pass, while "." and the empty text have no digit. `price` may be set even
// when the range test returns false, so read it only on true.
bool parse_offer_price(const std::string& text, double& price) {
    std::size_t digits = 0, points = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits++;
        } else if (c == '.') {
            points++;
        } else {
            return false;
        }
    }
    if (digits == 0 || points > 1) return false;
    price = std::strtod(text.c_str(), nullptr);
    return price > 0 && price < kPriceLimit;
}

// The number is put in front only when the unit is not one whole word: a size of 100 times
// word_size with the word g gives "100g".
std::string unit_text(const Basis& basis) {
    if (basis.family == Family::kOther || basis.size == basis.word_size) {
        return shown_text(basis.word);
    }
    return quantity_number(basis.size / basis.word_size) + basis.word;
}

namespace {

// The line naming the purchases left out for their basis, as plan names them.
std::string not_comparable_line(const Offer& offer, const std::vector<const DealPurchase*>& other) {
    if (other.empty()) return "";
    std::vector<std::pair<std::string, std::size_t>> notes;  // in the order first met
    for (const DealPurchase* p : other) {
        // Notes are matched by exact text, so "Per-Loaf" and "per-loaf" are counted apart.
        auto same = std::find_if(notes.begin(), notes.end(), [&](const auto& n) {
            return n.first == p->record->item_Comments;
        });
        if (same == notes.end()) {
            notes.push_back({p->record->item_Comments, 1});
        } else {
            same->second++;
        }
    }
    std::string text = offer.name + ": ";
    for (std::size_t k = 0; k < notes.size(); k++) {
        // Only the first count carries the noun, as in "eggs: 2 purchases per-kg, 1 per-lb not
        // comparable with per dozen".
        text += k == 0 ? counted(notes[k].second, "purchase", "purchases")
                       : ", " + std::to_string(notes[k].second);
        text += " " + shown_text(notes[k].first);
    }
    return text + " not comparable with per " + unit_text(offer.basis);
}

}  // namespace

Deal weigh_offer(const Offer& offer, const std::vector<DealPurchase>& year,
                 const DealFilter& filter) {
    Deal deal;
    std::vector<const DealPurchase*> other;
    for (const DealPurchase& p : year) {
        // The filter comes before the basis test, so purchases of other stores or areas are not
        // reported as not comparable either.
        if (filter.store != nullptr && *filter.store != p.record->item_storeName) continue;
        if (filter.city != nullptr && *filter.city != p.record->item_City) continue;
        (comparable(p.basis, offer.basis) ? deal.compared : other).push_back(&p);
    }
    deal.not_comparable = not_comparable_line(offer, other);
    // `lowest` is still null and `median` 0 here, so such a deal must not go to write_deal, which
    // dereferences `lowest`. The line on other bases is already set for the caller to use.
    if (deal.compared.empty()) return deal;
    std::vector<double> prices;
    // The offer is brought to the base unit that per_base uses, so 3.00 per dozen meets 0.25 per
    // each as equals.
    const double offered = offer.price / offer.basis.size;
    for (const DealPurchase* p : deal.compared) {
        prices.push_back(p->per_base);
        // Of equal prices the later one, the one a shopper remembers.
        if (deal.lowest == nullptr || p->per_base < deal.lowest->per_base ||
            (p->per_base == deal.lowest->per_base && later(*p, *deal.lowest))) {
            deal.lowest = p;
        }
        // With an offer of 2.50 among 2.40, 2.60 and 2.80, only 2.40 qualifies; with 2.80 all
        // three do and the latest is taken, not the cheapest.
        if (at_most(p->per_base, offered) &&
            (deal.this_low == nullptr || later(*p, *deal.this_low))) {
            deal.this_low = p;
        }
    }
    deal.median = median_of(prices);
    return deal;
}

Stock stock_up(const std::vector<DealPurchase>& year) {
    Stock stock;
    std::vector<long> days;
    for (const DealPurchase& p : year) days.push_back(p.day);
    std::sort(days.begin(), days.end());
    // unique drops only neighbouring repeats, hence the sort. Two purchases on one day would
    // otherwise add a gap of 0 and pull the median down.
    days.erase(std::unique(days.begin(), days.end()), days.end());
    stock.dates = days.size();
    std::vector<double> gaps;
    for (std::size_t k = 1; k < days.size(); k++) gaps.push_back(days[k] - days[k - 1]);
    // Gaps of 10, 26, 14, 1 and 3 days have the median 10, so one long pause hardly moves the
    // rate.
    if (!gaps.empty()) stock.gap = median_of(gaps);
    stock.pack = latest_purchase(year);
    const groceryItem& r = *stock.pack->record;
    const Basis& b = stock.pack->basis;
    // Price paid over unit cost is the number of units bought: 1.00 at 0.20 per 100g is 5 units,
    // and the next line makes that "500 g".
    double bases = shown_value(r.item_actualprice_paid) / shown_value(r.item_UnitCost);
    stock.pack_quantity = quantity_number(bases * b.size / b.word_size) + " " + b.word;
    if (stock.gap > 0) {
        // Only packs used up completely in time count: at a gap of 10 days, 30 days give 3 and 29
        // give 2. 5 days give 0, which is raised to 1.
        long used = static_cast<long>(std::floor(r.item_days_until_expiration / stock.gap));
        stock.packs = std::max(1L, used);
    }
    return stock;
}

namespace {

// "the offer is 11% below the median", to the whole percent.
std::string against_median(double offered, double median) {
    // The rounded figure picks the wording: 2.50 against 2.80 is -10.7, so 11% below, while
    // anything that rounds to 0 reads as at the median. The sign is dropped because the word after
    // it carries it.
    long percent = std::lround((offered - median) / median * 100);
    if (percent == 0) return "the offer is at the median";
    return "the offer is " + std::to_string(std::labs(percent)) + "% " +
           (percent < 0 ? "below" : "above") + " the median";
}

}  // namespace

void write_deal(const Offer& offer, const Deal& deal, const Stock& stock, const DealScope& scope,
                std::ostream& out) {
    const Basis& b = offer.basis;
    const double offered = offer.price / b.size;
    out << offer.name << " at " << price_text(offered, b) << " per " << unit_text(b) << ", against "
        << counted(deal.compared.size(), "purchase", "purchases") << " from " << scope.from
        << " to " << scope.today << ", " << scope.where << "\n\n";
    // The deal must have at least one compared purchase, or `lowest` is null.
    const groceryItem& low = *deal.lowest->record;
    write_table({{"", "per " + unit_text(b), "store", "bought"},
                 {"offer", price_text(offered, b)},
                 {"median", price_text(deal.median, b)},
                 {"lowest", price_text(deal.lowest->per_base, b), low.item_storeName,
                  low.item_DatePurchased}},
                {false, true, false, false}, out);
    out << "\n" << against_median(offered, deal.median) << "\n";
    if (deal.this_low != nullptr) {
        const groceryItem& r = *deal.this_low->record;
        out << "last paid this low: " << r.item_DatePurchased << " at "
            << shown_text(r.item_storeName) << ", " << price_text(deal.this_low->per_base, b)
            << "\n";
    } else {
        out << "last paid this low: never from " << scope.from << " to " << scope.today << "\n";
    }
    // Distinct dates lie at least a day apart, so a gap of 0 means a single purchase date.
    if (stock.gap > 0) {
        out << "bought every " << quantity_number(stock.gap) << (stock.gap == 1 ? " day" : " days")
            << ", the median gap between " << stock.dates << " purchase dates\n";
    } else {
        out << "bought on one day only: no buying rate\n";
    }
    // The pack comes from the whole year's purchases, so it may be from a store that the filter
    // kept out of the table above.
    const groceryItem& pack = *stock.pack->record;
    out << "a pack of " << shown_text(stock.pack_quantity) << ", as bought on "
        << pack.item_DatePurchased << ", keeps " << pack.item_days_until_expiration
        << (pack.item_days_until_expiration == 1 ? " day" : " days") << ": up to "
        << counted(static_cast<std::size_t>(stock.packs), "pack keeps", "packs keep") << "\n";
}
