// The measure conversion sub-menu and its seven two-way converters.
#pragma once

#include "console/console.h"

// Shows the conversion sub-menu and runs conversions until its item 8; the
// result carries nothing.
int measures(Console& con);
