// The calendar unit edays25: the days from a purchase date to today's date,
// both "yyyymmdd", counted over the leap-year table of 2025 to 2059.
#pragma once

#include <cstdint>

#include "console/console.h"

// Flag values.
inline constexpr int16_t TRUE = 1;
inline constexpr int16_t FALSE = 0;

// Days per month, January first, of a common and of a leap year.
inline constexpr int16_t Normal_Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
inline constexpr int16_t Leap_Days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The years the calendar knows: entry i holds 2025 + i.
inline constexpr int16_t Year[35] = {2025, 2026, 2027, 2028, 2029, 2030, 2031, 2032, 2033,
                                     2034, 2035, 2036, 2037, 2038, 2039, 2040, 2041, 2042,
                                     2043, 2044, 2045, 2046, 2047, 2048, 2049, 2050, 2051,
                                     2052, 2053, 2054, 2055, 2056, 2057, 2058, 2059};

// For each whole group of four entries of Year, the index of its leap year.
// 2057 to 2059 make no whole group and so have no entry.
inline constexpr int16_t Leap_Yr_index[8] = {3, 7, 11, 15, 19, 23, 27, 31};

// The unit's state: the operations below leave their results here, and each
// keeps what the last call set until the next call overwrites it.
extern int16_t leap;  // TRUE or FALSE, set by the last is_it_leap_yr
extern char Purchase_yr[9], Purchase_mo[9], Purchase_day[9];
extern char Current_yr[9], Current_mo[9], Current_day[9];
extern int16_t the_Purchase_year, the_Purchase_month, the_Purchase_day;
extern int16_t the_Current_year, the_Current_month, the_Current_day;
extern int16_t DaysCounted;            // days from the purchase date to today
extern int16_t remaining_days_pmonth;  // days of the purchase month after its day
extern int16_t currentmonth_diff;      // days of today's month after today
extern int16_t elapsed_days_cmonth;    // days of today's month up to today

// Cuts both dates by position (year 1-4, month 5-6, day 7-8; the rest
// ignored, a short text gives short pieces) and converts each piece as atoi
// does.
void parce_and_convert_into_numbers(const char* Dayofpurchase, const char* TodaysDate);

// Sets leap for the year: TRUE only for 2028, 2032, ... 2056. A year above
// 2059 prints " The year is too far out in time" and counts as common.
void is_it_leap_yr(Console& con, int16_t YeartoConvert);

// True when both months are 1 to 12, the only months the day counts take.
bool months_in_calendar();

// Counts DaysCounted for two dates of one year, with the month table that
// leap selects. Makes no count (DaysCounted 0) unless months_in_calendar().
void calculate_same_yr_days();

// Counts DaysCounted for two dates of different years: the rest of the
// purchase year and the start of today's year, whole years between not
// counted, both with the one month table that leap selects. Makes no count
// (DaysCounted 0) unless months_in_calendar().
void calculate_different_yr_days();
