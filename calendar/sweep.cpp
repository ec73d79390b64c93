// The start-up expiry sweep: today's date asked and confirmed, expired items
// removed and reported. As the household has always had it, the walk stops
// before the last record of a list of two or more (meant for the "zzzzzz"
// sentinel), so that record is never examined.
#include "calendar/sweep.h"

#include <cstdio>
#include <string>

#include "calendar/edays25.h"
#include "reports/report.h"
#include "store/list.h"

namespace {

const char kRemoval[] =
    "     %s, stored in list for %d days \n     purchased on %s was set to expire in %d days is "
    "\n     now removed \n\n";

// A date that can name a report in the current directory.
bool date_fits(const std::string& date) {
    return date.size() <= kDateSize - 1 && date.find('/') == std::string::npos;
}

// Asks for today's date twice until both answers agree and fit, and keeps it.
void ask_todays_date(Pantry& p) {
    for (;;) {
        p.con.clear_screen();
        p.con.write("\n\n                      Enter Todays date: yyyymmdd:       ");
        std::string date = read_word(p.con);
        p.con.write("\n\n       To confirm, please re enter Todays date: yyyymmdd:       ");
        std::string buffer = read_word(p.con);
        if (date == buffer && date_fits(date)) {
            set_text(p.TodaysDate, date);
            return;
        }
        p.con.clear_screen();
        if (date != buffer) {
            p.con.write("                Dates do not match - press any key to continue\n ");
        } else {
            p.con.write(
                "                Date must be at most 8 characters, without '/'"
                " - press any key to continue\n ");
        }
        p.con.wait_key();
    }
}

// Counts the days since the item's purchase; true when they have reached its
// expiration days. A month outside 1 to 12 in either date makes no count, and
// the item is kept.
bool has_expired(Console& con, const groceryItem& item, const char* today) {
    parce_and_convert_into_numbers(item.item_DatePurchased, today);
    is_it_leap_yr(con, the_Purchase_year);
    is_it_leap_yr(con, the_Current_year);
    if (!months_in_calendar()) return false;
    if (the_Current_year == the_Purchase_year) {
        calculate_same_yr_days();
    } else {
        calculate_different_yr_days();
    }
    return DaysCounted >= item.item_days_until_expiration;
}

}  // namespace

void remove_expired(Pantry& p) {
    ask_todays_date(p);
    const std::string newfilename = report_name(p, ".rem");
    p.con.clear_screen();

    ReportFile rem;
    bool set_flag = false;  // the report's opening has been tried
    long total_found = 0;
    int display_count = 0;
    for (groceryItem* info = p.start; info != nullptr;) {
        groceryItem* successor = info->next;
        if (has_expired(p.con, *info, p.TodaysDate)) {
            if (!set_flag) {
                set_flag = true;
                if (!rem.open(newfilename)) p.con.write("cannot open file\n");
            }
            print(p.con, kRemoval, info->item_Name, DaysCounted, info->item_DatePurchased,
                  info->item_days_until_expiration);
            if (rem) {
                std::fprintf(rem.get(), kRemoval, info->item_Name, DaysCounted,
                             info->item_DatePurchased, info->item_days_until_expiration);
            }
            deleteItems(p.start, p.last, info);
            total_found++;
            if (++display_count == 3) {
                display_count = 0;
                p.con.write("\n");
                p.con.wait_key();
            }
        }
        if (successor == nullptr || successor->next == nullptr) break;
        info = successor;
    }

    if (total_found == 0) {
        p.con.write(
            "                         No items removed removed from list.\n"
            "                              Press a key to continue\n");
        p.con.wait_key();
        return;
    }
    if (rem) {
        std::fprintf(rem.get(), "           %ld expired items removed from list.  ", total_found);
        if (rem.finish()) {
            print(p.con, "            The text file: %s has been created \n", newfilename.c_str());
        } else {
            p.con.write("cannot open file\n");
        }
    }
    p.con.wait_key();
}
