// Item entry and re-entry from the keyboard.
#pragma once

#include "console/pantry.h"

// Asks for one purchase after another and links each into the list, until a
// quit word is typed as the item name.
void enter(Pantry& p);

// Runs the deletion dialogue, then asks for exactly one new record.
void modify(Pantry& p);
