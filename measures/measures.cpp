// The measure conversion sub-menu and its seven two-way converters.
#include "measures/measures.h"

int measures(Console&) { return 0; }
