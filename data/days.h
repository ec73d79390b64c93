// Purchase dates yyyymmdd as day numbers, so that the days between two dates
// are a subtraction.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The days from 1970-01-01 to `date`, eight digits yyyymmdd of a day that the
// calendar has (20240229 but not 20250229); nothing for any other text.
std::optional<long> day_number(std::string_view date);

// The date yyyymmdd of a day number, for a day from 0000-03-01 to 9999-12-31.
std::string date_of_day(long day);
