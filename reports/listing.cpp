// The full data listing, on the screen and in the dated ".dat" report.
//
// The screen and file lines carry the same fields but differ in their blanks;
// both are kept as users know them.
#include "reports/listing.h"

#include <cstring>

#include "reports/report.h"
#include "store/shown_text.h"

// Walks the list once from p.start and sends each shown record to the screen and, if the report
// could be opened, to the report too. A report that fails to open does not stop the listing: the
// writes to it are skipped, and the user is told at the end, after the screen output. The report
// is finished only after its total line, and the closing message depends on that result.
void list(Pantry& p) {
    Console& con = p.con;
    const std::string newfilename = report_name(p, ".dat");
    ReportFile makelist(p.fs, newfilename);
    con.clear_screen();
    if (makelist) {
        makelist.print(
            "   This is the entire listing of items in the file:  \"grocdat3 \"\n"
            "   Date: %s \n\n",
            p.TodaysDate);
    }
    con.write("    This is the entire listing of items in the file: \"grocdat3\"");
    con.write("\n\n\n\n");

    long count = 0;  // every record walked, sentinel records too
    int display_count = 0;
    for (const groceryItem* info = p.start; info != nullptr; info = info->next) {
        if (!is_sentinel_name(info->item_Name)) {
            // Named objects keep the converted texts alive for both prints below, which take only
            // pointers into them.
            const ShownText name(info->item_Name), comments(info->item_Comments),
                brand(info->item_Brand), date(info->item_DatePurchased),
                store(info->item_storeName);
            print(con, "  %s  %3.3f  %s  %s  %s  %s  paid $%3.2f\n", name.c_str(),
                  static_cast<double>(info->item_UnitCost), comments.c_str(), brand.c_str(),
                  date.c_str(), store.c_str(), static_cast<double>(info->item_actualprice_paid));
            if (makelist) {
                makelist.print("  %s  %3.3f %s  %s  %s  %s paid $%3.2f\n", name.c_str(),
                               static_cast<double>(info->item_UnitCost), comments.c_str(),
                               brand.c_str(), date.c_str(), store.c_str(),
                               static_cast<double>(info->item_actualprice_paid));
            }
        }
        // Counted outside the sentinel test: three items between two sentinels give a total of 5.
        count++;
        count_line(con, display_count);
    }

    if (makelist) {
        makelist.print(
            "\n               There are currently %ld items in the grocery list database", count);
    }
    // Flushes and closes the report and commits it under its name, so nothing can be printed to it
    // afterwards. It also returns false when the report never opened, so the else branch serves
    // both failures.
    if (makelist.finish()) {
        print(con,
              "\n  There are currently %ld items in the grocery list database. \n  File: %s "
              "created.",
              count, newfilename.c_str());
        con.write("\n\n");
    } else {
        print(con, "\n  There are currently %ld items in the grocery list database. \n", count);
        cannot_open_file(con, "write", newfilename, std::strerror(makelist.error()));
        con.write("\n");
    }
    // Reached only with an empty list, since a list of nothing but sentinels still has a count
    // above 0.
    if (count == 0) con.write("                    nothing found ");
    con.wait_key();
}
