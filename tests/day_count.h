// A day count worked out alone, in the sweep's order, for checking the
// calendar and the sweep against it.
#pragma once

#include "calendar/edays25.h"
#include "console/console.h"

// Runs a count in the sweep's order: leap tests for the purchase year, then
// today's year, whose flag is the one in force. Returns DaysCounted, which is
// 0 when a month is outside the calendar (months_in_calendar() tells).
inline int count_days(Console& con, const char* purchase, const char* today) {
    parce_and_convert_into_numbers(purchase, today);
    is_it_leap_yr(con, the_Purchase_year);
    is_it_leap_yr(con, the_Current_year);
    if (the_Current_year == the_Purchase_year) {
        calculate_same_yr_days();
    } else {
        calculate_different_yr_days();
    }
    return DaysCounted;
}
