// The days since a purchase exactly as the program's start-up sweep counts
// them: no whole years between the dates, one month table (today's year's)
// for both years, and no count when a month is outside 1 to 12.
#pragma once

#include <cstdint>

struct SweepDays {
    bool counted = false;  // false: a month outside 1 to 12, and the record stays
    int16_t days = 0;      // the count, as the sweep's 16-bit counter holds it
};

// The count for the purchase date and today's date as the records hold them
// (texts "yyyymmdd", read up to their NUL, eight characters at most).
SweepDays sweep_days(const char* purchase_date, const char* today);

// True when the sweep on `today` removes a record of these fields: its days
// counted and reached its expiration days.
bool sweep_removes(const char* purchase_date, int16_t expiration_days, const char* today);
