// The run's shared state.
#include "console/pantry.h"

#include <cstring>

// Joins bounded copies of date and extension; an empty date leaves the extension alone.
std::string report_name(const Pantry& p, const char* extension) {
    return std::string(p.TodaysDate, strnlen(p.TodaysDate, kDateSize - 1)) +
           std::string(extension, strnlen(extension, 4));
}
