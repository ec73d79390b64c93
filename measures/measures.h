// The measure conversion sub-menu and its seven two-way converters.
#pragma once

#include "console/console.h"

// Shows the conversion sub-menu and runs conversions until its item 8; the
// result carries nothing.
int measures(Console& con);

// Clears the screen, shows the sub-menu and reads choice lines until one is
// from 0 to 8, which it returns.
int submenu1(Console& con);

// Each runs one conversion dialogue: asks the direction (0 or 1) and, for
// those two, a quantity, prints it converted, and ends with a key wait.
void quarts_ounces_quarts(Console& con);
void quarts_ML_quarts(Console& con);
void ounces_ML_ounces(Console& con);
void ounces_Gal_ounces(Console& con);
void Gal_ML_Gal(Console& con);
void Gal_liters_Gal(Console& con);
void Pnts_ounces_Pnts(Console& con);
