// An offered price of one name weighed against the household's own purchases
// of it over the last year, compared per base unit: the median, the lowest,
// when a price this low was last paid, and how many packs bought now are used
// before they expire at the rate the name is bought.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "data/bases.h"
#include "store/item.h"

// The days before today that a purchase may lie and still be weighed.
constexpr long kDealDays = 365;

// One purchase of the name that gives a price.
struct DealPurchase {
    const groceryItem* record;
    Basis basis;
    double per_base;  // the unit cost per base unit of its family
    long day;         // day_number() of its date
};

// The purchases of `name` among `purchases` bought on one of the kDealDays
// days before `today` (a day number) or on it, with a unit cost above 0 and a
// usable price paid, oldest first; the records 000000 and zzzzzz left out.
std::vector<DealPurchase> year_of_purchases(const std::vector<const groceryItem*>& purchases,
                                            const std::string& name, long today);

// The latest of `year` (on one day, the lower price per base unit, then the
// store first in byte order), or null when it is empty.
const DealPurchase* latest_purchase(const std::vector<DealPurchase>& year);

// Reads PRICE: digits with at most one '.', above 0 and below 10^7. False
// for any other text.
bool parse_offer_price(const std::string& text, double& price);

// The unit of a basis as the report names it: "dozen", "100g", "loaf"; a
// control byte of a note as '?'.
std::string unit_text(const Basis& basis);

struct Offer {
    std::string name;
    double price = 0;  // per `basis`
    Basis basis;
};

// Which purchases the offer is compared with; null: every store, every area.
struct DealFilter {
    const std::string* store = nullptr;
    const std::string* city = nullptr;
};

// The offer against the purchases compared with it.
struct Deal {
    std::vector<const DealPurchase*> compared;  // comparable, of the store and area asked
    double median = 0;                          // per base unit
    const DealPurchase* lowest = nullptr;       // the lowest, the latest of equal ones
    const DealPurchase* this_low = nullptr;     // the latest at or below the offer; null: none
    std::string not_comparable;                 // the line naming those of another basis, or empty
};

// Compares `offer` with the purchases of `year` that `filter` lets through and
// that are on a basis comparable with the offer's.
Deal weigh_offer(const Offer& offer, const std::vector<DealPurchase>& year,
                 const DealFilter& filter);

// How many packs bought now are used before they expire.
struct Stock {
    std::size_t dates = 0;               // distinct purchase dates of the year
    double gap = 0;                      // their median gap in days; 0 with fewer than two
    const DealPurchase* pack = nullptr;  // the latest purchase, whose quantity is a pack
    std::string pack_quantity;           // "1 dozen", "500 g"
    long packs = 1;                      // packs used within the pack's expiration days
};

// The stock-up count of the name bought as in `year`, in every store and area:
// one pack of the latest purchase's quantity is used every median gap
// between the purchase dates, and a pack counts when it is used up within
// the latest purchase's expiration days; always at least 1. `year` must
// not be empty.
Stock stock_up(const std::vector<DealPurchase>& year);

// What the report says of its scope.
struct DealScope {
    std::string from, today;  // the dates of the purchases weighed, yyyymmdd
    std::string where;        // "all stores, all areas", "at Greengate, in Eastside"
};

// The report: the offer, the median and the lowest in a table, the offer's
// distance from the median, when a price this low was last paid, the buying
// rate and the stock-up count.
void write_deal(const Offer& offer, const Deal& deal, const Stock& stock, const DealScope& scope,
                std::ostream& out);
