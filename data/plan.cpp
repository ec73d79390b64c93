// The prices a plan is made of. Unit costs are taken as the records show them
// (the shortest text of the float), so that a cost agrees with the figures
// printed beside it; each line's cost is rounded to cents once.
#include "data/plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include "data/days.h"
#include "store/record_csv.h"

namespace {

constexpr double kMostWanted = 10000;
// A price or unit cost from here up is no price: a float holds no cents
// there, and sums of many would leave the range of the counts.
constexpr double kPriceLimit = 1e7;
constexpr double kLineLimit = 1e13;  // cents

double shown_value(float f) {
    return std::strtod(float_text(f).c_str(), nullptr);
}

// Cents of a cost, half a cent up; a decimal half cent that the double
// holds just below it goes up too, as on paper.
long long cents_of(double cost) {
    return std::llround(std::floor(cost * 100 + 0.5 + 1e-7));
}

bool usable_price(float f) {
    return std::isfinite(f) && f >= 0 && f < kPriceLimit;
}

// One fresh purchase of a wanted name.
struct Fresh {
    const groceryItem* record;
    Basis basis;
    double per_base;  // the unit cost per base unit of the family
    long day;
};

// True when `a` goes before `b` as the price to take: later, then cheaper
// per base unit, then at the store first in byte order.
bool taken_before(const Fresh& a, const Fresh& b) {
    if (a.day != b.day) return a.day > b.day;
    if (a.per_base != b.per_base) return a.per_base < b.per_base;
    return std::strcmp(a.record->item_storeName, b.record->item_storeName) < 0;
}

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string quantity_number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
}

bool parse_wanted(const std::string& text, Wanted& wanted, std::string& error) {
    wanted = Wanted();
    wanted.text = text;
    std::size_t equals = text.find('=');
    wanted.name = text.substr(0, equals);
    if (wanted.name.empty()) {
        error = "wanted \"" + text + "\": the name is empty";
        return false;
    }
    if (equals == std::string::npos) return true;
    std::string quantity = text.substr(equals + 1);
    std::size_t digits = 0;
    bool point = false;
    while (digits < quantity.size() &&
           (std::isdigit(static_cast<unsigned char>(quantity[digits])) ||
            (quantity[digits] == '.' && !point))) {
        point = point || quantity[digits] == '.';
        digits++;
    }
    double number = std::strtod(quantity.substr(0, digits).c_str(), nullptr);
    if (quantity.find_first_of("0123456789") >= digits || !(number > 0) || number > kMostWanted) {
        error = "wanted \"" + text + "\": the quantity is not a number above 0 and at most 10000";
        return false;
    }
    wanted.number = number;
    wanted.unit = quantity.substr(digits);
    return true;
}

TextIndex wanted_names(const std::vector<Wanted>& wanted) {
    TextIndex names;
    for (const Wanted& w : wanted) {
        // A longer name is no record's.
        if (w.name.size() >= kTextSize) continue;
        char field[kTextSize];
        set_text(field, w.name);
        names.index_of(field);
    }
    return names;
}

std::vector<const groceryItem*> purchases_named(
    const TextIndex& names, const std::vector<groceryItem>& named,
    const std::vector<const ArchivedRecord*>& archived) {
    std::vector<const groceryItem*> found;
    // The list holds names in order, a name's records in the reverse of
    // their file order.
    for (auto i = named.rbegin(); i != named.rend(); ++i) found.push_back(&*i);
    std::stable_sort(found.begin(), found.end(), [](const groceryItem* a, const groceryItem* b) {
        return std::strcmp(a->item_Name, b->item_Name) < 0;
    });
    for (const ArchivedRecord* r : archived) {
        if (names.find(r->item.item_Name) != TextIndex::kNone) found.push_back(&r->item);
    }
    return found;
}

namespace {

// The fresh purchases of each wanted name among `purchases`, the others
// counted in `table`.
std::vector<std::vector<Fresh>> fresh_purchases(const std::vector<Wanted>& wanted,
                                                const std::vector<const groceryItem*>& purchases,
                                                const PlanRules& rules, PriceTable& table) {
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t w = 0; w < wanted.size(); w++) index.emplace(wanted[w].name, w);
    std::vector<std::vector<Fresh>> fresh(wanted.size());
    for (const groceryItem* p : purchases) {
        auto w = index.find(p->item_Name);
        if (w == index.end() || is_sentinel_name(p->item_Name)) continue;
        if (rules.city != nullptr && *rules.city != p->item_City) continue;
        std::optional<long> day = day_number(p->item_DatePurchased);
        if (!day) {
            table.undated++;
        } else if (!usable_price(p->item_UnitCost) || !usable_price(p->item_actualprice_paid)) {
            table.unpriced++;
        } else if (*day > rules.today) {
            table.future++;
        } else if (rules.today - *day > rules.max_age) {
            table.stale++;
        } else {
            Basis basis = basis_of(p->item_Comments);
            fresh[w->second].push_back(
                {p, basis, shown_value(p->item_UnitCost) / basis.size, *day});
        }
    }
    return fresh;
}

// The line naming the purchases of `line` left out for their basis.
std::string not_comparable_line(const WantedLine& line, const std::vector<Fresh>& fresh) {
    std::vector<std::pair<std::string, std::size_t>> notes;  // in the order first met
    for (const Fresh& f : fresh) {
        if (comparable(f.basis, line.basis)) continue;
        auto same = std::find_if(notes.begin(), notes.end(),
                                 [&](const auto& n) { return n.first == f.record->item_Comments; });
        if (same == notes.end()) {
            notes.push_back({f.record->item_Comments, 1});
        } else {
            same->second++;
        }
    }
    if (notes.empty()) return "";
    std::string text = line.name + ": ";
    for (std::size_t k = 0; k < notes.size(); k++) {
        text += k == 0 ? counted(notes[k].second, "purchase", "purchases")
                       : ", " + std::to_string(notes[k].second);
        text += " " + notes[k].first;
    }
    return text + " not comparable with " + line.reference->item_Comments;
}

// Sets the quantity of `line` from `w`, or the reference purchase's own.
// False, with `error` set, when the unit does not fit the reference's basis.
bool set_quantity(const Wanted& w, WantedLine& line, std::string& error) {
    const Basis& b = line.basis;
    const groceryItem& ref = *line.reference;
    if (!w.number) {
        double cost = shown_value(ref.item_UnitCost);
        double bases = cost > 0 ? shown_value(ref.item_actualprice_paid) / cost : 1;
        line.base_quantity = bases * b.size;
        line.quantity = quantity_number(line.base_quantity / b.word_size) + " " + b.word;
        return true;
    }
    if (w.unit.empty()) {
        line.base_quantity = *w.number * b.size;
        line.quantity = quantity_number(line.base_quantity / b.word_size) + " " + b.word;
        return true;
    }
    std::optional<Unit> unit = unit_named(w.unit);
    if (unit && unit->family == b.family) {
        line.base_quantity = *w.number * unit->size;
    } else if (!unit && b.family == Family::kOther &&
               basis_of(w.unit).key == basis_of(b.word).key) {
        line.base_quantity = *w.number;
    } else {
        error = "wanted \"" + w.text + "\": " + w.unit + " is " +
                (unit ? family_name(unit->family) : "no unit of the table") + ", but " + w.name +
                " was last bought " + ref.item_Comments + ", " + family_name(b.family);
        return false;
    }
    line.quantity = quantity_number(*w.number) + " " + w.unit;
    return true;
}

}  // namespace

bool price_table(const std::vector<Wanted>& wanted,
                 const std::vector<const groceryItem*>& purchases, const PlanRules& rules,
                 PriceTable& table, std::string& error) {
    std::vector<std::vector<Fresh>> fresh = fresh_purchases(wanted, purchases, rules, table);
    // The latest comparable purchase of each name at each store.
    std::vector<std::map<std::string, const Fresh*>> at(wanted.size());
    std::set<std::string> stores;
    for (std::size_t w = 0; w < wanted.size(); w++) {
        WantedLine line;
        line.name = wanted[w].name;
        const Fresh* ref = nullptr;
        for (const Fresh& f : fresh[w]) {
            if (ref == nullptr || taken_before(f, *ref)) ref = &f;
        }
        if (ref != nullptr) {
            line.reference = ref->record;
            line.basis = ref->basis;
            if (!set_quantity(wanted[w], line, error)) return false;
            line.not_comparable = not_comparable_line(line, fresh[w]);
            for (const Fresh& f : fresh[w]) {
                if (!comparable(f.basis, line.basis)) continue;
                const Fresh*& best = at[w][f.record->item_storeName];
                if (best == nullptr || taken_before(f, *best)) best = &f;
            }
            for (const auto& [store, f] : at[w]) {
                if (f->per_base * line.base_quantity * 100 < kLineLimit) stores.insert(store);
            }
        }
        table.lines.push_back(line);
    }
    table.stores.assign(stores.begin(), stores.end());
    for (std::size_t w = 0; w < wanted.size(); w++) {
        WantedLine& line = table.lines[w];
        line.prices.assign(table.stores.size(), Price());
        for (std::size_t s = 0; s < table.stores.size(); s++) {
            auto f = at[w].find(table.stores[s]);
            if (f == at[w].end()) continue;
            double cost = f->second->per_base * line.base_quantity;
            if (cost * 100 >= kLineLimit) continue;
            line.prices[s] = {f->second->record, cents_of(cost)};
        }
    }
    return true;
}

CostTable cost_table(const PriceTable& table) {
    CostTable cents;
    for (const WantedLine& line : table.lines) {
        cents.emplace_back();
        for (const Price& p : line.prices) cents.back().push_back(p.record ? p.cents : -1);
    }
    return cents;
}
