// The shopping list and best-price comparison, written to the dated ".shp" report.
//
// One walk of the list serves every wanted name at once, and the report is
// written afterwards wanted name by wanted name, as if each had walked the list
// on its own: a first record named "000000", the guard that opens the list,
// counts for the first wanted name only, while any other first record counts
// like every other record (a name sorting before the guard's, "(tea" say,
// would otherwise be missed by every wanted name but the first); a name wanted
// twice is reported twice, and two stores with the same unit cost read as one
// store.
#include "reports/shopping.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "reports/report.h"
#include "store/shown_text.h"

namespace {

constexpr int kMaxWanted = 24;

// The fields of one record that the comparison needs.
struct storageItem {
    std::string name, brand, store, price_units_compare, date_of_purchase;
    float price = 0.0f;
    float totalpaid = 0.0f;
};

storageItem copy_of(const groceryItem& r) {
    storageItem s;
    s.name = text_of(r.item_Name);
    s.brand = text_of(r.item_Brand);
    s.store = text_of(r.item_storeName);
    s.price_units_compare = text_of(r.item_Comments);
    s.date_of_purchase = text_of(r.item_DatePurchased);
    s.price = r.item_UnitCost;
    s.totalpaid = r.item_actualprice_paid;
    return s;
}

// The units bought: the amount paid over the unit cost, in double. A unit
// cost of 0.0 tells nothing about the units, which are then shown as 0.
double units_of(const storageItem& s) {
    if (s.price == 0.0f) return 0.0;
    return static_cast<double>(s.totalpaid) / static_cast<double>(s.price);
}

// The texts of a taken record as the report shows them. The comparisons are
// made on the texts themselves: two stores that differ only in a control byte
// are two stores.
struct ShownItem {
    explicit ShownItem(const storageItem& s)
        : name(s.name),
          brand(s.brand),
          store(s.store),
          compare(s.price_units_compare),
          date(s.date_of_purchase) {}
    ShownText name, brand, store, compare, date;
};

// The cheapest and the dearest record taken so far for one wanted item.
struct Comparison {
    bool taken = false;  // set by the first taken record, which fills both
    storageItem best, expensive;
};

void take(Comparison& c, const groceryItem& r) {
    if (!c.taken) {
        c.best = copy_of(r);
        c.expensive = c.best;
        c.taken = true;
        return;
    }
    if (r.item_UnitCost < c.best.price) c.best = copy_of(r);
    if (r.item_UnitCost > c.expensive.price) c.expensive = copy_of(r);
}

// The report's state across the wanted items.
struct ShoppingReport {
    ReportFile& shp;
    bool print_all;
    float total_shopping_price = 0.0f;
};

// Writes the two lines that open paragraphs 1 to 4: the cheapest record, then
// the dearest.
void write_both_lines(ReportFile& out, const storageItem& best, const storageItem& expensive) {
    const ShownItem b(best), e(expensive);
    out.print("  %s %s, %3.3f %s, units: %3.0f from %s on %s paid $%3.2f \n", b.brand.c_str(),
              b.name.c_str(), static_cast<double>(best.price), b.compare.c_str(), units_of(best),
              b.store.c_str(), b.date.c_str(), static_cast<double>(best.totalpaid));
    out.print("  %s %s at %3.3f %s, units: %3.0f from %s on %s was\n  the most expensive item.",
              e.brand.c_str(), e.name.c_str(), static_cast<double>(expensive.price),
              e.compare.c_str(), units_of(expensive), e.store.c_str(), e.date.c_str());
}

// Writes the paragraphs that set `best` against `expensive`, and adds the
// cheapest amount paid to the estimated cost.
void write_comparison(ShoppingReport& r, const storageItem& best, const storageItem& expensive) {
    r.total_shopping_price = r.total_shopping_price + best.totalpaid;
    const float amount_saved = expensive.totalpaid - best.totalpaid;
    const bool stores_differ = expensive.store != best.store;
    const bool dates_differ = expensive.date_of_purchase != best.date_of_purchase;
    const ShownItem b(best), e(expensive);

    if (stores_differ && amount_saved >= 0.0f) {
        write_both_lines(r.shp, best, expensive);
        r.shp.print("  You save $%3.2f at %s.\n\n ", static_cast<double>(amount_saved),
                    b.store.c_str());
    }
    if (stores_differ && amount_saved < 0.0f) {
        write_both_lines(r.shp, best, expensive);
        r.shp.print(
            "  Paid a cheaper price at %s because\n  of packaging but cheapest price %s "
            "is at %s.\n\n ",
            e.store.c_str(), b.compare.c_str(), b.store.c_str());
    }
    if (!stores_differ && amount_saved > 0.0f) {
        write_both_lines(r.shp, best, expensive);
        r.shp.print(" Buy the %s brand for best price.\n\n ", b.brand.c_str());
    }
    if (stores_differ && amount_saved == 0.0f && dates_differ) {
        write_both_lines(r.shp, best, expensive);
        r.shp.print(" The dollar amounts are the same.\n\n ");
    }
    if (!stores_differ && !dates_differ) {
        r.shp.print(
            "  %s %s, %3.3f %s, units: %3.0f from %s on %s paid $%3.2f\n  This item "
            "doesn't have any other store to compare with.\n\n ",
            b.brand.c_str(), b.name.c_str(), static_cast<double>(best.price), b.compare.c_str(),
            units_of(best), b.store.c_str(), b.date.c_str(), static_cast<double>(best.totalpaid));
    }
}

void write_record_line(ReportFile& out, const groceryItem& r) {
    out.print("  %s %s, %3.3f %s from %s on %s\n\n", ShownText(r.item_Brand).c_str(),
              ShownText(r.item_Name).c_str(), static_cast<double>(r.item_UnitCost),
              ShownText(r.item_Comments).c_str(), ShownText(r.item_storeName).c_str(),
              ShownText(r.item_DatePurchased).c_str());
}

// The distinct wanted names, at most kMaxWanted, and the slots that want
// each, found by a record's name in a small table keyed by the name's first
// eight bytes; only a name whose eight bytes match is compared whole.
class WantedNames {
public:
    WantedNames() { names_.reserve(kMaxWanted); }

    // The slots of `name`, added with none when it is not there yet.
    std::vector<int>& slots_of(std::string_view name) {
        std::size_t s = first_slot(name);
        for (; table_[s] != 0; s = (s + 1) % kTable) {
            Name& n = names_[table_[s] - 1];
            if (n.name == name) return n.slots;
        }
        names_.push_back({name, prefix(name), {}});
        table_[s] = static_cast<int>(names_.size());
        return names_.back().slots;
    }

    // The slots of the wanted name equal to `name`, or null.
    const std::vector<int>* find(std::string_view name) const {
        const uint64_t key = prefix(name);
        for (std::size_t s = first_slot(key); table_[s] != 0; s = (s + 1) % kTable) {
            const Name& n = names_[table_[s] - 1];
            if (n.prefix == key && n.name == name) return &n.slots;
        }
        return nullptr;
    }

private:
    static constexpr std::size_t kTable = 4 * kMaxWanted;

    struct Name {
        std::string_view name;
        uint64_t prefix;
        std::vector<int> slots;
    };

    // The name's first eight bytes as one number, zeros after its end.
    static uint64_t prefix(std::string_view name) {
        uint64_t key = 0;
        std::memcpy(&key, name.data(), std::min<std::size_t>(name.size(), sizeof key));
        return key;
    }
    static std::size_t first_slot(uint64_t key) {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 32) % kTable;
    }
    static std::size_t first_slot(std::string_view name) { return first_slot(prefix(name)); }

    std::vector<Name> names_;
    std::array<int, kTable> table_{};  // 1 + the index into names_, 0 for none
};

// What the walk found for each wanted slot, in list order.
struct Found {
    std::vector<Comparison> comparisons;  // per slot, in the best-price report
    // In the full report: the opening guard when the first wanted name takes
    // it, and per distinct wanted name the other records it takes, shared by
    // the slots that want that name.
    const groceryItem* first_taken = nullptr;
    std::vector<std::vector<const groceryItem*>> taken;
    std::vector<std::size_t> name_of_slot;  // index into `taken`
};

// Walks the list once for the `count` wanted names of `shop` in the city area.
Found walk(const groceryItem* start, const std::string* shop, int count, const std::string& City,
           bool print_all) {
    Found f;
    f.comparisons.resize(count);
    WantedNames wanted;
    for (int i = 0; i < count; i++) {
        std::vector<int>& slots = wanted.slots_of(shop[i]);
        if (slots.empty()) f.taken.emplace_back();
        f.name_of_slot.push_back(slots.empty() ? f.taken.size() - 1 : f.name_of_slot[slots[0]]);
        slots.push_back(i);
    }
    // No record's city area holds a NUL, so such an answer takes nothing.
    if (City.find('\0') != std::string::npos) return f;
    for (const groceryItem* info = start; info != nullptr; info = info->next) {
        if (!holds(info->item_City, City)) continue;
        const std::vector<int>* found = wanted.find(text_of(info->item_Name));
        if (found == nullptr) continue;
        const std::vector<int>& slots = *found;
        if (info == start && std::strcmp(info->item_Name, "000000") == 0) {
            // The opening guard is examined for the first wanted name alone.
            if (slots[0] != 0) continue;
            if (print_all) {
                f.first_taken = info;
            } else {
                take(f.comparisons[0], *info);
            }
            continue;
        }
        if (print_all) {
            f.taken[f.name_of_slot[slots[0]]].push_back(info);
        } else {
            for (int i : slots) take(f.comparisons[i], *info);
        }
    }
    return f;
}

// Writes what was found for each of the `count` wanted names of `shop`, in
// the order they were typed, each headed by its name.
void write_wanted(ShoppingReport& r, const std::string* shop, int count, const Found& found) {
    // A wanted name is shown like a stored one: the report is read on a
    // terminal long after the name was typed.
    if (count > 0) r.shp.print("  First item: %s\n\n", ShownText(shop[0]).c_str());
    for (int index = 0; index < count;) {
        if (r.print_all) {
            if (index == 0 && found.first_taken != nullptr) {
                write_record_line(r.shp, *found.first_taken);
            }
            for (const groceryItem* info : found.taken[found.name_of_slot[index]]) {
                write_record_line(r.shp, *info);
            }
        }
        const Comparison& c = found.comparisons[index];
        index++;
        if (c.taken) write_comparison(r, c.best, c.expensive);
        if (!is_quit_word(shop[index])) {
            r.shp.print("  Next/New item: %s\n\n", ShownText(shop[index]).c_str());
        }
    }
}

// Reads the wanted names into `shop` until a quit word or the 24th name; the
// quit word stays in the slot after the last name. Returns how many were read.
int read_wanted(Console& con, std::string (&shop)[kMaxWanted + 1]) {
    for (int index = 0;;) {
        print(con, "\n            Enter item name for %d of number of 24:  ", index + 1);
        shop[index] = read_word(con);
        if (is_quit_word(shop[index])) {
            con.clear_screen();
            con.write("                       Quitting entry .. moving to search \n");
            con.wait_key();
            return index;
        }
        if (++index == kMaxWanted) {
            con.clear_screen();
            con.write("                       Max entries reached .. moving to search \n");
            con.wait_key();
            return index;
        }
    }
}

}  // namespace

groceryItem* findbest(Pantry& p) {
    Console& con = p.con;
    const std::string newfilename = report_name(p, ".shp");
    con.clear_screen();
    con.write("\n                       Enter city area to shop:  ");
    const std::string City = read_word(con);  // compared whole, however long
    std::string shop[kMaxWanted + 1];
    const int count = read_wanted(con, shop);
    print(con, "\n                    You have a shopping list size of %d items.\n", count);

    // Only the two modes exist, so any other answer is asked again.
    const int choice = read_int(con,
                                "\n                     Enter 0: To print all matching items"
                                "\n                     Enter 1: To print best priced items:   ",
                                0, 1);

    ReportFile shp(p.fs, newfilename);
    con.clear_screen();
    if (!shp) {
        cannot_open_file(con, "write", newfilename, std::strerror(shp.error()));
        con.wait_key();
        return nullptr;
    }
    ShoppingReport r{shp, choice == 0};
    r.shp.print("                 Shopping list for             >> %s  <<\n\n", p.TodaysDate);

    write_wanted(r, shop, count, walk(p.start, shop, count, City, r.print_all));

    if (!r.print_all) {
        r.shp.print("\n           Your estimated cost for groceries today is $%3.2f ",
                    static_cast<double>(r.total_shopping_price));
    }
    r.shp.print("\n          List complete. You have selected %d items to shop for. ", count);
    if (shp.finish()) {
        print(con, "\n        Done building list. Your shopping list saved to %s ",
              newfilename.c_str());
    } else {
        cannot_open_file(con, "write", newfilename, std::strerror(shp.error()));
    }
    con.wait_key();
    return nullptr;
}
