// The single-item deletion dialogue.
#include "console/deletion.h"

#include <string>

#include "store/list.h"
#include "store/shown_text.h"

namespace {

// A field holds no NUL inside its text, so an answer that does can match none.
bool has_nul(const std::string& answer) {
    return answer.find('\0') != std::string::npos;
}

}  // namespace

void deleteSingleItem(Pantry& p) {
    p.con.write("\n                Enter item name:  ");
    std::string n = read_word(p.con);
    p.con.write("\n                Enter item date purchased:  ");
    std::string d = read_word(p.con);
    p.con.write("\n                Enter store item bought from:  ");
    std::string s = read_word(p.con);

    // The answers go to the lookup whole, so one longer than its field matches
    // nothing; with a NUL inside, the lookup sees an empty list and says so.
    groceryItem* from = has_nul(n) || has_nul(d) || has_nul(s) ? nullptr : p.start;
    groceryItem* rec = find_single_item(from, n.c_str(), d.c_str(), s.c_str());
    if (rec == nullptr) {
        p.con.write("                nothing found ");
    } else {
        unlink_item(p.start, p.last, rec);
        print(p.con, "   DELETED - %s unit cost: %3.3f Purchased on: %s at %s\n",
              ShownText(rec->item_Name).c_str(), rec->item_UnitCost,
              ShownText(rec->item_DatePurchased).c_str(), ShownText(rec->item_storeName).c_str());
        release_item(rec);
    }
    p.con.wait_key();
}
