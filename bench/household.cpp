// The household's files, written once for each size.
#include "household.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "bench_data.h"
#include "store/archive.h"
#include "store/record.h"

namespace {

// Makes repeatable purchase files for a given record count and remembers where they are.
// household() looks the count up in its map and, on a miss, creates the folder and has
// write_household fill it before storing the entry. One generator with a fixed seed feeds
// household_purchase for the data file first and then the archive, so an added draw shifts the
// values of the records after it.
const char* const kCities[] = {"Eastside", "Westside", "Downtown", "Harbor", "Hillcrest"};
// The bases of one name's purchases, as a household notes them.
const char* const kNotes[][3] = {{"per-each", "per-dozen", "each"},
                                 {"per-oz", "per-lb", "per-kg"},
                                 {"per-l", "per-gal", "per-qt"},
                                 {"per-bag", "per-Bag", "per-bag"}};

void write_household(const Household& h, std::size_t n) {
    std::mt19937_64 rng(2025);
    FILE* data = std::fopen((h.dir + "/grocdat3").c_str(), "wb");
    FILE* archive = std::fopen((h.dir + "/grocdat3.removed.csv").c_str(), "wb");
    FILE* session = std::fopen(h.input.c_str(), "w");
    // A folder that household() could not create shows up here, as a failed open.
    if (data == nullptr || archive == nullptr || session == nullptr) std::abort();
    std::vector<unsigned char> records(4096 * kRecordSize);
    for (std::size_t k = 0; k < n; k += 4096) {
        // The last batch may be short: for n = 100000 it starts at k = 98304 and holds 1696
        // records.
        std::size_t m = std::min<std::size_t>(4096, n - k);
        for (std::size_t r = 0; r < m; r++) {
            encode_record(household_purchase(rng), records.data() + r * kRecordSize);
        }
        std::fwrite(records.data(), kRecordSize, m, data);
    }
    std::fprintf(archive, "%s\r\n", archive_header().c_str());
    for (std::size_t k = 0; k < 10000; k++) {
        std::fprintf(archive, "%s\r\n", archive_row("20251001", household_purchase(rng)).c_str());
    }
    std::fputs("\n20251231 20251231\n12\n", session);
    close_synced(data);
    close_synced(archive);
    close_synced(session);
}

}  // namespace

std::string household_name(std::size_t k) {
    char name[16];
    std::snprintf(name, sizeof name, "item%03zu", k);
    return name;
}

groceryItem household_purchase(std::mt19937_64& rng) {
    groceryItem item{};
    std::size_t name = rng() % kHouseholdNames;
    set_text(item.item_Name, household_name(name));
    set_text(item.item_storeName, "Store" + std::to_string(rng() % kHouseholdStores));
    char date[kDateSize];
    // Days stop at 28 so that the date exists in every month.
    std::snprintf(date, sizeof date, "202%d%02d%02d", static_cast<int>(4 + rng() % 2),
                  static_cast<int>(1 + rng() % 12), static_cast<int>(1 + rng() % 28));
    set_text(item.item_DatePurchased, date);
    set_text(item.item_City, kCities[rng() % 5]);
    // The row follows from the name, so a name keeps to one family of units: item007 takes row 7 %
    // 4 = 3, the per-bag spellings.
    set_text(item.item_Comments, kNotes[name % 4][rng() % 3]);
    set_text(item.item_Brand, "BrandX");
    item.item_days_until_expiration = static_cast<int16_t>(1000 + rng() % 60);
    item.item_quality_rating = 3;
    item.item_UnitCost = static_cast<float>(1 + rng() % 1000) / 100.0f;
    item.item_actualprice_paid = static_cast<float>(rng() % 5000) / 100.0f;
    return item;
}

const Household& household(std::size_t n) {
    // Map entries stay in place when others are added, so references returned earlier remain
    // valid.
    static std::map<std::size_t, Household> written;
    auto found = written.find(n);
    if (found != written.end()) return found->second;
    Household h;
    h.dir = bench_path("household_" + std::to_string(n));
    h.input = h.dir + ".in";
    mkdir(h.dir.c_str(), 0700);
    write_household(h, n);
    return written.emplace(n, h).first->second;
}
