// The calendar unit edays25. It counts as the household's program always has:
// no whole years between the dates, and one month table, the one of the year
// tested last (today's), for both years of a count.
#include "calendar/edays25.h"

#include <cstdlib>
#include <cstring>

int16_t leap = 0;
char Purchase_yr[9], Purchase_mo[9], Purchase_day[9];
char Current_yr[9], Current_mo[9], Current_day[9];
int16_t the_Purchase_year, the_Purchase_month, the_Purchase_day;
int16_t the_Current_year, the_Current_month, the_Current_day;
int16_t DaysCounted;
int16_t remaining_days_pmonth;
int16_t currentmonth_diff;
int16_t elapsed_days_cmonth;

namespace {

// Copies the characters of `text` (of length `len`) at positions [from,
// from + n) into `piece`; fewer, or none, where the text is shorter.
void cut(const char* text, std::size_t len, std::size_t from, std::size_t n, char (&piece)[9]) {
    std::size_t k = 0;
    for (; k < n && from + k < len; k++) piece[k] = text[from + k];
    piece[k] = '\0';
}

int16_t number(const char* piece) {
    return static_cast<int16_t>(std::atoi(piece));
}

bool in_calendar(int16_t month) {
    return month >= 1 && month <= 12;
}

// D(m): the length of month m in the table that leap selects. Only for months
// 1 to 12.
int16_t D(int m) {
    return leap == TRUE ? Leap_Days[m - 1] : Normal_Days[m - 1];
}

void set_month_rests() {
    remaining_days_pmonth = D(the_Purchase_month) - the_Purchase_day;
    currentmonth_diff = D(the_Current_month) - the_Current_day;
    elapsed_days_cmonth = D(the_Current_month) - currentmonth_diff;
}

}  // namespace

void parce_and_convert_into_numbers(const char* Dayofpurchase, const char* TodaysDate) {
    std::size_t plen = strnlen(Dayofpurchase, 8);
    std::size_t tlen = strnlen(TodaysDate, 8);
    cut(Dayofpurchase, plen, 0, 4, Purchase_yr);
    cut(Dayofpurchase, plen, 4, 2, Purchase_mo);
    cut(Dayofpurchase, plen, 6, 2, Purchase_day);
    cut(TodaysDate, tlen, 0, 4, Current_yr);
    cut(TodaysDate, tlen, 4, 2, Current_mo);
    cut(TodaysDate, tlen, 6, 2, Current_day);
    the_Purchase_year = number(Purchase_yr);
    the_Purchase_month = number(Purchase_mo);
    the_Purchase_day = number(Purchase_day);
    the_Current_year = number(Current_yr);
    the_Current_month = number(Current_mo);
    the_Current_day = number(Current_day);
}

void is_it_leap_yr(Console& con, int16_t YeartoConvert) {
    leap = FALSE;
    if (YeartoConvert > 2059) {
        con.write(" The year is too far out in time");
        return;
    }
    constexpr int kGroups = sizeof Leap_Yr_index / sizeof Leap_Yr_index[0];
    for (int i = 0; i < 35; i++) {
        if (Year[i] != YeartoConvert || i / 4 >= kGroups) continue;
        if (Year[Leap_Yr_index[i / 4]] == YeartoConvert) leap = TRUE;
    }
}

bool months_in_calendar() {
    return in_calendar(the_Purchase_month) && in_calendar(the_Current_month);
}

void calculate_same_yr_days() {
    DaysCounted = 0;
    elapsed_days_cmonth = 0;
    if (!months_in_calendar()) return;
    set_month_rests();
    if (the_Current_month == the_Purchase_month) {
        DaysCounted = the_Current_day - the_Purchase_day;
        return;
    }
    int count = elapsed_days_cmonth + remaining_days_pmonth;
    for (int m = the_Purchase_month + 1; m <= the_Current_month - 1; m++) count += D(m);
    DaysCounted = static_cast<int16_t>(count);
}

void calculate_different_yr_days() {
    DaysCounted = 0;
    remaining_days_pmonth = 0;
    elapsed_days_cmonth = 0;
    currentmonth_diff = 0;
    if (!months_in_calendar()) return;
    set_month_rests();
    int count = 0;
    for (int m = the_Purchase_month + 1; m <= 12; m++) count += D(m);
    count += remaining_days_pmonth;
    for (int m = 1; m <= the_Current_month - 1; m++) count += D(m);
    count += elapsed_days_cmonth;
    DaysCounted = static_cast<int16_t>(count);
}
