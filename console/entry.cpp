// Item entry and re-entry from the keyboard, and the lookup that offers the
// expiration days of an earlier purchase of the same item.
#include "console/entry.h"

#include <cstring>
#include <memory>
#include <string>

#include "console/deletion.h"
#include "store/list.h"

namespace {

// The last item name typed in either dialogue; the lookup compares against it.
char search_name[kTextSize] = "empty";
// The expiration days the lookup found, 0 when none was found or the offer was
// declined.
int16_t expires = 0;

struct ReleaseItem {
    void operator()(groceryItem* item) const { release_item(item); }
};
// The record being typed: given back to the pool on every way out but the list.
using PendingItem = std::unique_ptr<groceryItem, ReleaseItem>;

const char kEnterNamePrompt[] = "\n     Enter the item name or type Quit to quit entry: ";
const char kModifyNamePrompt[] = "\n        Re-enter the item name or type Quit to quit entry:   ";

// Sets `expires` to the expiration days of the first record named
// `search_name`. The name is compared with the one of the record before, so
// that only the first of a run of equal names counts; the walk starts from the
// text "empty", so records of that name standing first never count.
void search4_item_expiration(const Pantry& p) {
    char buffer_previousName[kTextSize] = "empty";
    expires = 0;
    for (const groceryItem* info = p.start; info != nullptr; info = info->next) {
        if (!is_sentinel_name(info->item_Name) &&
            std::strcmp(info->item_Name, buffer_previousName) != 0 &&
            std::strcmp(info->item_Name, search_name) == 0) {
            expires = info->item_days_until_expiration;
        }
        set_text(buffer_previousName, info->item_Name);
    }
}

// Offers the earlier expiration days; true when the user took them.
bool take_previous_expiration(Pantry& p, groceryItem& info) {
    print(p.con,
          "                  Found same item with expiration date. of %d days.\n"
          "                  Do you want to use it? (1 = yes 0 = no)",
          expires);
    int use_previous_expiration = read_int(p.con, "\n                  Enter 1 or 0: ");
    if (use_previous_expiration != 1) {
        expires = 0;
        return false;
    }
    info.item_days_until_expiration = expires;
    p.con.write(
        "            Previous expiration used for this item. \n"
        "            press any key to continue. \n");
    p.con.wait_key();
    return true;
}

// Asks for one record and links it into the list; false when the dialogue is
// over (a quit word, or no memory for the record).
bool enter_one(Pantry& p, const char* name_prompt) {
    PendingItem info(allocate_item());
    if (!info) {
        p.con.write("\n out of memory");
        return false;
    }
    p.con.clear_screen();
    p.con.write("\n\n");
    p.con.write(name_prompt);
    std::string name = read_word(p.con);
    set_text(info->item_Name, name);
    set_text(search_name, name);
    if (is_quit_word(name)) return false;

    p.con.write("\n            Enter the item brand:   ");
    set_text(info->item_Brand, read_word(p.con));
    p.con.write("\n            Enter name of the store:   ");
    set_text(info->item_storeName, read_word(p.con));

    search4_item_expiration(p);
    if (expires <= 0 || !take_previous_expiration(p, *info)) {
        info->item_days_until_expiration =
            static_cast<int16_t>(read_int(p.con, "\n            Enter expiration days:   "));
    }
    info->item_UnitCost = read_float(p.con, "\n            Enter the cost per unit:   ");
    info->item_actualprice_paid =
        read_float(p.con, "\n            Enter the actual price paid per item:   ");
    p.con.write(
        "\n            Enter how unit cost calculated:\n"
        "               29 characters maximum:   ");
    set_text(info->item_Comments, read_word(p.con));
    p.con.write(
        "\n            Enter the date of purchase\n"
        "               the format for entry is yyyymmdd:   ");
    set_text(info->item_DatePurchased, read_word(p.con));
    info->item_quality_rating = static_cast<int16_t>(
        read_int(p.con, "\n            Enter a quality rating from 1 to 5:   "));
    p.con.write("\n            Enter the list, City Area:   ");
    set_text(info->item_City, read_word(p.con));

    Make_Linked_List(info.release(), p.start, p.last);
    return true;
}

}  // namespace

void enter(Pantry& p) {
    while (enter_one(p, kEnterNamePrompt)) {
    }
}

void modify(Pantry& p) {
    deleteSingleItem(p);
    enter_one(p, kModifyNamePrompt);
}
