// The single-item deletion dialogue.
#pragma once

#include "console/pantry.h"

// Asks for item name, purchase date and store and removes the first record that
// matches all three, then waits for a key.
void deleteSingleItem(Pantry& p);
