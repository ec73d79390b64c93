// Item entry and re-entry from the keyboard.
#pragma once

#include "console/pantry.h"

// Asks for one purchase after another, each on a cleared screen, and links each
// into the list, until a quit word is typed as the item name. A record whose
// entry is cut short (quit word, end of input) is dropped; those linked before
// stay. When an earlier purchase of the same name has expiration days, offers
// to take them over.
void enter(Pantry& p);

// Runs the deletion dialogue, then asks for exactly one new record, whether or
// not a record was removed.
void modify(Pantry& p);
