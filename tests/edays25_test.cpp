// The calendar's day counts and leap test.
#include "calendar/edays25.h"

#include <gtest/gtest.h>

#include <string>

#include "day_count.h"

namespace {

struct CountCase {
    const char* purchase;
    const char* today;
    int days;
    const char* screen;  // what the two leap tests print
};

TEST(Edays25, CountsDaysBetweenDates) {
    const CountCase cases[] = {
        {"20250115", "20250310", 54, ""},
        {"20280115", "20280310", 55, ""},
        {"20250110", "20250105", -5, ""},
        {"20250131", "20250201", 1, ""},
        {"20251215", "20260105", 21, ""},
        {"20250101", "20270101", 365, ""},  // the year between is not counted
        {"20280115", "20290105", 355, ""},  // 2029's table gives February 28 days
        {"20270115", "20280310", 421, ""},  // 2028's table gives February 29 days
        {"20240201", "20240301", 28, ""},   // 2024 is outside the table: common
        {"20560110", "20560310", 60, ""},
        {"20570110", "20570310", 59, ""},
        {"20591215", "20600105", 21, " The year is too far out in time"},
        // Purchase dates later than today count as the steps give them.
        {"20250310", "20250115", 36, ""},
        {"20270101", "20260101", 365, ""},
        {"20251231", "20251231", 0, ""},
    };
    for (const CountCase& c : cases) {
        StringConsole con("");
        EXPECT_EQ(count_days(con, c.purchase, c.today), c.days) << c.purchase << " " << c.today;
        EXPECT_EQ(con.output, c.screen) << c.purchase << " " << c.today;
    }
}

TEST(Edays25, LeapYearsAreTheTablesOnly) {
    const struct {
        int year;
        int16_t leap;
        const char* screen;
    } cases[] = {
        {2024, FALSE, ""}, {2025, FALSE, ""},
        {2028, TRUE, ""},  {2032, TRUE, ""},
        {2056, TRUE, ""},  {2057, FALSE, ""},
        {2059, FALSE, ""}, {2060, FALSE, " The year is too far out in time"},
    };
    for (const auto& c : cases) {
        StringConsole con("");
        leap = TRUE;  // every test starts by clearing the flag
        is_it_leap_yr(con, static_cast<int16_t>(c.year));
        EXPECT_EQ(leap, c.leap) << c.year;
        EXPECT_EQ(con.output, c.screen) << c.year;
    }
}

TEST(Edays25, CutsDatesByPosition) {
    parce_and_convert_into_numbers("2025", "2025-01-15");
    EXPECT_STREQ(Purchase_yr, "2025");
    EXPECT_STREQ(Purchase_mo, "");
    EXPECT_STREQ(Purchase_day, "");
    EXPECT_EQ(the_Purchase_year, 2025);
    EXPECT_EQ(the_Purchase_month, 0);
    EXPECT_EQ(the_Purchase_day, 0);
    EXPECT_STREQ(Current_mo, "-0");
    EXPECT_STREQ(Current_day, "1-");
    EXPECT_EQ(the_Current_month, 0);
    EXPECT_EQ(the_Current_day, 1);

    parce_and_convert_into_numbers("abcd0x07", "2025031099");  // past the eighth: ignored
    EXPECT_EQ(the_Purchase_year, 0);
    EXPECT_EQ(the_Purchase_month, 0);
    EXPECT_EQ(the_Purchase_day, 7);
    EXPECT_STREQ(Current_day, "10");
    EXPECT_EQ(the_Current_day, 10);
}

// The month tables have twelve entries; other months make no count (and the
// sanitizer build would catch a read past a table).
TEST(Edays25, MonthsOutsideTheYearMakeNoCount) {
    const struct {
        const char *purchase, *today;
    } cases[] = {
        {"20251305", "20251310"}, {"20250015", "20250310"}, {"20250115", "20251310"},
        {"20259915", "20260110"}, {"20250115", "2026-110"}, {"20250115", "2025"},
    };
    for (const auto& c : cases) {
        StringConsole con("");
        DaysCounted = 99;
        EXPECT_EQ(count_days(con, c.purchase, c.today), 0) << c.purchase << " " << c.today;
        EXPECT_FALSE(months_in_calendar()) << c.purchase << " " << c.today;
    }
}

}  // namespace
