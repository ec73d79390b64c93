// Start-up and the main menu: the program's one loop.
#pragma once

#include "console/console.h"
#include "store/file_system.h"

// The date of the program's last update, shown at the head of the menu.
#define PANTROVO_UPDATE_DATE "20251015"

// Clears the screen, shows the main menu and returns the first choice typed
// that lies in 0 to 13.
int menu_select(Console& con);

// Runs the program on `con` and `fs` from start-up to the user's leaving,
// holding the lock on the current folder; returns the exit status (0 after choice 12 or
// 13, 1 when another Pantrovo holds the folder, or the data file cannot be
// opened or loaded). Lets InputEnded through.
int run_pantrovo(Console& con, FileSystem& fs);
