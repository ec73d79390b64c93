// Start-up: load the data file when it exists and sweep out expired items;
// then the menu loop runs each command the user picks.
#include "app/menu.h"

#include <cstdio>

#include "calendar/sweep.h"
#include "console/deletion.h"
#include "console/entry.h"
#include "console/saving.h"
#include "console/search.h"
#include "measures/measures.h"
#include "reports/item_count.h"
#include "reports/listing.h"
#include "reports/shopping.h"
#include "store/datafile.h"
#include "store/folder_lock.h"

namespace {

// clang-format off
const char kMenu[] =
    "\n                  Pantrovo  update: " PANTROVO_UPDATE_DATE
    "\n\n\n"
    "                        1.  Create a shopping list\n"
    "                            creates file: \"yyyymmdd.shp\"\n"
    "                        2.  Enter new items to the data list\n"
    "                        3.  Delete a single item from data list\n"
    "                        4.  Show current data list\n"
    "                            creates file: \"yyyymmdd.dat\"\n"
    "                        5.  Search item by its name\n"
    "                        6.  Search by grocery store\n"
    "                        7.  Search by purchase date\n"
    "                        8.  List and Count individual items\n"
    "                            creates file: \"yyyymmdd.itm\"\n"
    "                        9.  Save data list\n"
    "                            creates file: \"grocdat3\"\n"
    "                       10.  Measure conversion\n"
    "                       11.  Remove and re-enter an item\n"
    "                       12.  Exit without saving data list\n"
    "\n                       13.  Save data list and Exit\n";
// clang-format on

// Start-up; returns false when the program must end with status 1.
bool start_up(Pantry& p) {
    p.con.clear_screen();
    p.con.write("\n\n\n");
    switch (load(p)) {
        case LoadResult::kMissing:
            // A folder without a data file is a normal start: the menu opens and there is nothing
            // to sweep.
            p.con.write("list data not found - SKIPPING to menu\n");
            return true;
        case LoadResult::kCannotOpen:
        // Both failures become false, which run_pantrovo turns into exit status 1 before the menu
        // is shown.
        case LoadResult::kOutOfMemory: return false;
        case LoadResult::kLoaded: break;
    }
    // Reached only after kLoaded, since the sweep needs the records in memory.
    remove_expired(p);
    return true;
}

}  // namespace

int menu_select(Console& con) {
    // The bound must match the last number in kMenu and the last case in run_pantrovo's switch; a
    // new command changes all three.
    return menu_choice(con, kMenu, 13);
}

int run_pantrovo(Console& con, FileSystem& fs) {
    // Declared before the Pantry, so it is destroyed after it: the lock outlives the list on every
    // way out, exceptions included.
    FolderLock lock;
    LockResult locked = lock.take_for(fs, kDataFile);
    if (!locked.taken()) {
        std::fprintf(stderr, "%s\n", lock_refusal(locked).c_str());
        return 1;
    }
    // Comes after the lock is taken, so a second program that was refused above leaves the
    // folder's leftovers alone.
    remove_leftovers_at_start(fs);
    Pantry p(con, fs);
    if (!start_up(p)) return 1;
    for (;;) {
        switch (menu_select(con)) {
            case 1: findbest(p); break;
            case 2: enter(p); break;
            case 3: deleteSingleItem(p); break;
            case 4: list(p); break;
            case 5: find_name(p); break;
            case 6: find_store(p); break;
            case 7: find_date(p); break;
            case 8: write_list(p); break;
            // The result is not needed here, because the menu comes back either way; choice 13 is
            // the one that depends on it.
            case 9: save(p); break;
            case 10: measures(con); break;
            case 11: modify(p); break;
            case 12: return 0;
            case 13:
                // A failed save returns to the menu instead of leaving, so the list stays in
                // memory and the user can try again or choose 12.
                if (save(p)) return 0;
                break;
            // A choice of 0 has no command and simply shows the menu again.
            default: break;
        }
    }
}
