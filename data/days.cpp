// The proleptic Gregorian calendar, counted in eras of 400 years from 1 March
// so that the leap day falls at the end of a year.
#include "data/days.h"

#include <cstdio>

namespace {

bool leap(long year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(long year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<long> day_number(std::string_view date) {
    if (date.size() != 8) return std::nullopt;
    long n = 0;
    for (char c : date) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    long year = n / 10000;
    int month = static_cast<int>(n / 100 % 100), day = static_cast<int>(n % 100);
    // The month is tested before days_in_month is called, which would otherwise index its table
    // out of bounds.
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) {
        return std::nullopt;
    }
    // January and February belong to the year that began the March before: 20240229 has y = 2023
    // and is its day 365, counted from 0.
    long y = month <= 2 ? year - 1 : year;
    long era = y / 400;  // years are never negative here
    long of_era = y - era * 400;
    // March to July have 153 days, as do August to December, so this sums the months before: April
    // gives (153 + 2) / 5 = 31.
    long of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    long days_of_era = of_era * 365 + of_era / 4 - of_era / 100 + of_year;
    // 719468 is the count at 1970-01-01, which makes that day 0.
    return era * 146097 + days_of_era - 719468;
}

std::string date_of_day(long day) {
    long z = day + 719468;
    long era = z / 146097;
    long of_era = z - era * 146097;
    // Leap days are taken out before dividing by 365. The last term keeps the era's final day,
    // 146096, in year 399 instead of 400.
    long year_of_era = (of_era - of_era / 1460 + of_era / 36524 - of_era / 146096) / 365;
    long of_year = of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    long m = (5 * of_year + 2) / 153;
    long d = of_year - (153 * m + 2) / 5 + 1;
    long month = m < 10 ? m + 3 : m - 9;
    long year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    char text[64];
    std::snprintf(text, sizeof text, "%04ld%02ld%02ld", year, month, d);
    return text;
}
