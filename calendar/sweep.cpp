// The start-up expiry sweep: today's date asked and confirmed, expired items
// removed and reported. The walk stops before a last record named "zzzzzz",
// the guard that ends the list, so that record is never examined; any other
// last record is, since a name sorting after the guard's (every non-ASCII
// name) would otherwise never expire.
#include "calendar/sweep.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/edays25.h"
#include "store/list.h"
#include "store/report_file.h"
#include "store/shown_text.h"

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

// The purchase date's first eight bytes, which hold its text whole, as one
// number: equal numbers are equal texts. Bytes after the NUL are taken too, so
// equal texts with different bytes after them count as two dates; fields
// are stored with zeros after the NUL, so that is rare and only costs a count.
uint64_t date_key(const char (&date)[kDateSize]) {
    static_assert(kDateSize - 1 == sizeof(uint64_t), "a date's text fits eight bytes");
    uint64_t key;
    std::memcpy(&key, date, sizeof key);
    return key;
}

// Counts the days since each item's purchase, working each distinct purchase
// date out once: today's date is the same for every item, so the count of a
// date seen before is taken again. Only the leap tests' message for a year
// past the calendar is given again for it, so that every item still earns it.
class DateCounts {
public:
    // True when the item's days have reached its expiration days; DaysCounted
    // is then the count. A month outside 1 to 12 in either date makes no
    // count, and the item is kept.
    bool has_expired(Console& con, const groceryItem& item, const char* today) {
        const uint64_t key = date_key(item.item_DatePurchased);
        Count& c = slot_of(key);
        if (c.known) {
            if (c.purchase_year > kLastYear) is_it_leap_yr(con, c.purchase_year);
            if (c.current_year > kLastYear) is_it_leap_yr(con, c.current_year);
            DaysCounted = c.days;
        } else {
            const bool counted = count_days(con, item, today);
            c = {true, key, counted, the_Purchase_year, the_Current_year, DaysCounted};
            dates_++;
        }
        return c.counted && DaysCounted >= item.item_days_until_expiration;
    }

private:
    static constexpr int16_t kLastYear = Year[34];  // leap tests above it say so

    struct Count {
        bool known;
        uint64_t date;
        bool counted;  // both months in the calendar
        int16_t purchase_year, current_year, days;
    };

    // The calendar's steps for one item; false when no count is made.
    static bool count_days(Console& con, const groceryItem& item, const char* today) {
        parce_and_convert_into_numbers(item.item_DatePurchased, today);
        is_it_leap_yr(con, the_Purchase_year);
        is_it_leap_yr(con, the_Current_year);
        if (!months_in_calendar()) return false;
        if (the_Current_year == the_Purchase_year) {
            calculate_same_yr_days();
        } else {
            calculate_different_yr_days();
        }
        return true;
    }

    // The slot of `date`: its count, or a free slot for it. The table is kept
    // at most half full, so every date keeps its count however many there are.
    Count& slot_of(uint64_t date) {
        if (2 * (dates_ + 1) > slots_.size()) grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t s = first_slot(date);; s = (s + 1) & mask) {
            if (!slots_[s].known || slots_[s].date == date) return slots_[s];
        }
    }

    void grow() {
        std::vector<Count> old(2 * slots_.size());
        old.swap(slots_);
        slot_bits_++;
        const std::size_t mask = slots_.size() - 1;
        for (const Count& c : old) {
            if (!c.known) continue;
            std::size_t s = first_slot(c.date);
            while (slots_[s].known) s = (s + 1) & mask;
            slots_[s] = c;
        }
    }

    // The top bits of the product, which every byte of the date moves.
    std::size_t first_slot(uint64_t date) const {
        return static_cast<std::size_t>((date * 0x9E3779B97F4A7C15u) >> (64 - slot_bits_));
    }

    int slot_bits_ = 12;
    std::vector<Count> slots_ = std::vector<Count>(std::size_t{1} << slot_bits_);
    std::size_t dates_ = 0;  // slots in use
};

// True for the last record of the list when it is the guard "zzzzzz".
bool is_end_guard(const groceryItem& item) {
    return item.next == nullptr && std::strcmp(item.item_Name, "zzzzzz") == 0;
}

}  // namespace

void remove_expired(Pantry& p) {
    ask_todays_date(p);
    const std::string newfilename = report_name(p, ".rem");
    p.con.clear_screen();

    ReportFile rem(p.fs);
    bool set_flag = false;  // the report's opening has been tried
    long total_found = 0;
    int display_count = 0;
    DateCounts counts;
    for (groceryItem* info = p.start; info != nullptr;) {
        groceryItem* successor = info->next;
        if (counts.has_expired(p.con, *info, p.TodaysDate)) {
            if (!set_flag) {
                set_flag = true;
                if (!rem.open(newfilename)) {
                    cannot_open_file(p.con, "write", newfilename, std::strerror(rem.error()));
                }
            }
            const ShownText name(info->item_Name), date(info->item_DatePurchased);
            print(p.con, kRemoval, name.c_str(), DaysCounted, date.c_str(),
                  info->item_days_until_expiration);
            if (rem) {
                rem.print(kRemoval, name.c_str(), DaysCounted, date.c_str(),
                          info->item_days_until_expiration);
            }
            p.removed.push_back(*info);  // for the archive, at the first save
            p.removed.back().prior = p.removed.back().next = nullptr;
            deleteItems(p.start, p.last, info);
            total_found++;
            count_line(p.con, display_count);
        }
        if (successor == nullptr || is_end_guard(*successor)) break;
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
        rem.print("           %ld expired items removed from list.  ", total_found);
        if (rem.finish()) {
            print(p.con, "            The text file: %s has been created \n", newfilename.c_str());
        } else {
            cannot_open_file(p.con, "write", newfilename, std::strerror(rem.error()));
        }
    }
    p.con.wait_key();
}
