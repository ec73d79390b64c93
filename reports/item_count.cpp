// The item count and expiration guide, written to the dated ".itm" report.
//
// Only the first record of a run of equal names can be listed: a name whose
// first record belongs to another city area is left out, as users know it.
#include "reports/item_count.h"

#include "reports/report.h"
#include "store/shown_text.h"

namespace {

struct GuideLine {
    const char* format;
    float days;  // held in single precision; the product is formed in double
};

// The last factor is 65 although its line says "63+".
const GuideLine kGuide[] = {
    {"  Purchase made every 7 days..........set expiration to %3.0f days\n", 7.0f},
    {"  Purchase made every 14 days.........set expiration to %3.0f days\n", 14.0f},
    {"  Purchase made every 21 days.........set expiration to %3.0f days\n", 21.0f},
    {"  Purchase made every 28 days.........set expiration to %3.0f days\n", 28.0f},
    {"  Purchase made every 35 days.........set expiration to %3.0f days\n", 35.0f},
    {"  Purchase made every 42 days.........set expiration to %3.0f days\n", 42.0f},
    {"  Purchase made every 63+ days........set expiration to %3.0f days\n\n", 65.0f},
};

// Writes each distinct name of the city area once, by the first record of its
// run of equal names, and returns how many were written.
long write_items(ReportFile& out, const groceryItem* start, std::string_view City) {
    std::string buffer_previousName = "empty";
    long count = 0;
    for (const groceryItem* info = start; info != nullptr; info = info->next) {
        std::string_view name = text_of(info->item_Name);
        if (!is_sentinel_name(info->item_Name) && text_of(info->item_City) == City &&
            name != buffer_previousName) {
            out.print("  %d  %s  (%s)\n\n\n", info->item_days_until_expiration,
                      ShownText(info->item_Name).c_str(), ShownText(info->item_Comments).c_str());
            count++;
        }
        buffer_previousName = name;
    }
    return count;
}

void write_guide(ReportFile& out, float expiration_multiplier) {
    out.print("\n\n             Expiration is %3.2f x the purchase frequency\n\n",
              static_cast<double>(expiration_multiplier));
    for (const GuideLine& line : kGuide) {
        out.print(line.format,
                  static_cast<double>(line.days) * static_cast<double>(expiration_multiplier));
    }
    out.print("  Item quality 1 - poor 2 - fair 3 - average 4 - good 5 - very good\n\n");
}

}  // namespace

void write_list(Pantry& p) {
    Console& con = p.con;
    const std::string newfilename = report_name(p, ".itm");
    con.clear_screen();
    con.write("\n                        Enter city area to list:  ");
    const std::string City = read_word(con);  // compared whole, however long
    const float expiration_multiplier =
        read_float(con,
                   "\n                        Set purchase frequency..."
                   "\n          Usually a number between 2.5 and 3 (2.9 works good):  ");
    con.write("                  Printing the list of items from ...\"grocdat3\"\n\n ");

    ReportFile text_listing(p.fs, newfilename);
    if (!text_listing) {
        cannot_open_file(con, "write", newfilename, std::strerror(text_listing.error()));
        con.wait_key();
        return;
    }
    ReportFile& out = text_listing;
    out.print("  Exp. Item                                 Date printed:  %s\n\n", p.TodaysDate);
    long count = write_items(out, p.start, City);
    write_guide(out, expiration_multiplier);
    out.print("  There are currently %ld different items in the grocery list database", count);
    out.print("\n\n");
    out.print("  New items to add..");
    if (!text_listing.finish()) {
        cannot_open_file(con, "write", newfilename, std::strerror(text_listing.error()));
        con.wait_key();
        return;
    }

    print(con, "       The text file: %s  has been created - press any key", newfilename.c_str());
    con.wait_key();
}
