// The item count and expiration guide, written to the dated ".itm" report.
#pragma once

#include "console/pantry.h"

// Asks for a city area and a multiplier and writes the area's distinct item
// names with the expiration guide to the report.
void write_list(Pantry& p);
