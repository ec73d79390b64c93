// The searches by item name, store and purchase date: one walk that differs
// only in its prompt, the field it compares and the wording of its summary.
#include "console/search.h"

#include <string>

#include "store/shown_text.h"

namespace {

struct Search {
    const char* prompt;
    const char* (*field)(const groceryItem&);
    const char* subject;   // what the summary says was searched for
    const char* matching;  // how the summary names the matches
};

// Shows every record whose field equals the typed word; always returns null.
groceryItem* search(Pantry& p, const Search& how) {
    long count = 0;
    long total_found = 0;
    int display_count = 0;
    p.con.write(how.prompt);
    // Compared whole: a word longer than the field, or holding a NUL, matches nothing.
    const std::string word = read_word(p.con);
    for (const groceryItem* info = p.start; info != nullptr; info = info->next) {
        if (word == how.field(*info)) {
            print(p.con, "   %s unit cost: %3.2f Purchased on: %s at %s\n",
                  ShownText(info->item_Name).c_str(), info->item_UnitCost,
                  ShownText(info->item_DatePurchased).c_str(),
                  ShownText(info->item_storeName).c_str());
            total_found++;
            count_line(p.con, display_count);
        }
        count++;
    }
    if (total_found > 0) {
        print(p.con, "\n   Searched %ld items for %s and found %ld %s", count, how.subject,
              total_found, how.matching);
    }
    p.con.write("\n\n");
    if (total_found == 0) p.con.write("                nothing found ");
    p.con.wait_key();
    return nullptr;
}

const char* name_of(const groceryItem& i) {
    return i.item_Name;
}
const char* store_of(const groceryItem& i) {
    return i.item_storeName;
}
const char* date_of(const groceryItem& i) {
    return i.item_DatePurchased;
}

}  // namespace

groceryItem* find_name(Pantry& p) {
    return search(p, {"\n                Enter the item name to search:  ", name_of,
                      "the item name", "item matching"});
}

groceryItem* find_store(Pantry& p) {
    return search(p, {"\n                Enter the store name to search:  ", store_of,
                      "the store name", "matching"});
}

groceryItem* find_date(Pantry& p) {
    return search(p, {"\n                Enter the purchase date of item:   ", date_of,
                      "the date of purchase entered", "matching"});
}
