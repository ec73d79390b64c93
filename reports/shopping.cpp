// The shopping list and best-price comparison, written to the dated ".shp" report.
#include "reports/shopping.h"

groceryItem* findbest(Pantry&) { return nullptr; }
