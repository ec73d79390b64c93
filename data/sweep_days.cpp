// The sweep's count, worked out on its own: pantrovo-data stands on the
// records alone, and tests hold it to the program's own count.
#include "data/sweep_days.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int16_t kNormal[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int16_t kLeap[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The piece of `text` at [from, from + n), converted as atoi does, kept in
// 16 bits as the sweep keeps it.
int16_t piece(const char* text, std::size_t from, std::size_t n) {
    const std::size_t len = strnlen(text, 8);
    std::string cut = from < len ? std::string(text + from, std::min(n, len - from)) : "";
    return static_cast<int16_t>(std::atoi(cut.c_str()));
}

// The calendar's leap years: 2028 to 2056, every fourth. 2057 to 2059 and
// every year outside 2025 to 2059 count as common.
bool is_leap(int16_t year) {
    return year >= 2028 && year <= 2056 && (year - 2028) % 4 == 0;
}

}  // namespace

SweepDays sweep_days(const char* purchase_date, const char* today) {
    const int16_t py = piece(purchase_date, 0, 4), pm = piece(purchase_date, 4, 2),
                  pd = piece(purchase_date, 6, 2);
    const int16_t cy = piece(today, 0, 4), cm = piece(today, 4, 2), cd = piece(today, 6, 2);
    SweepDays r;
    if (pm < 1 || pm > 12 || cm < 1 || cm > 12) return r;
    r.counted = true;
    const int16_t* D = is_leap(cy) ? kLeap : kNormal;  // today's year is tested last
    const int16_t remaining = static_cast<int16_t>(D[pm - 1] - pd);
    const int16_t elapsed = static_cast<int16_t>(D[cm - 1] - static_cast<int16_t>(D[cm - 1] - cd));
    int count = 0;
    if (cy == py) {
        if (cm == pm) {
            r.days = static_cast<int16_t>(cd - pd);
            return r;
        }
        count = elapsed + remaining;
        for (int m = pm + 1; m <= cm - 1; m++) count += D[m - 1];
    } else {
        for (int m = pm + 1; m <= 12; m++) count += D[m - 1];
        count += remaining;
        for (int m = 1; m <= cm - 1; m++) count += D[m - 1];
        count += elapsed;
    }
    r.days = static_cast<int16_t>(count);
    return r;
}

bool sweep_removes(const char* purchase_date, int16_t expiration_days, const char* today) {
    const SweepDays d = sweep_days(purchase_date, today);
    return d.counted && d.days >= expiration_days;
}
