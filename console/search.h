// The searches by item name, store and purchase date.
#pragma once

#include "console/pantry.h"

// Each asks for one word, shows every record whose field equals it, and ends
// with a summary or "nothing found"; each returns null.
groceryItem* find_name(Pantry& p);
groceryItem* find_store(Pantry& p);
groceryItem* find_date(Pantry& p);
