// The full data listing, on the screen and in the dated ".dat" report.
#pragma once

#include "console/pantry.h"

// Shows every record but the sentinel records and writes them to the report.
void list(Pantry& p);
