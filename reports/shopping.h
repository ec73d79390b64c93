// The shopping list and best-price comparison, written to the dated ".shp" report.
#pragma once

#include "console/pantry.h"

// Asks for a city area and up to 24 wanted names and writes every matching
// purchase or the best-price comparison to the report; returns null.
groceryItem* findbest(Pantry& p);
