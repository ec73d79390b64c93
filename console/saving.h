// The data file's dialogues: saving the list to "grocdat3" and its copy
// "grocdat3.bak", loading it at start-up, and clearing away what a killed run
// left behind.
#pragma once

#include "console/pantry.h"
#include "store/datafile.h"

// Choices 9 and 13: writes the list to "grocdat3" and prints "\n
// saved grocdat3...", then to "grocdat3.bak" and prints "\n           saved
// grocdat3.bak - press a key to continue" and waits for a key. The first save
// after a sweep that removed records appends them to the archive
// "grocdat3.removed.csv" before "grocdat3" is replaced. When a step fails (the
// append too) the file it would have replaced stays whole, "cannot open
// file\n" is printed, a key awaited, and false returned.
bool save(Pantry& p);

// Replaces the list by the records of "grocdat3". Loaded: prints the loading
// message and waits for a key. Cannot open: prints "cannot open file\n". Out
// of memory: prints "out of memory". Missing: prints nothing.
LoadResult load(Pantry& p);

// Removes the temporary files that a killed run left of the data file, its
// backup, the archive and the reports. Call it holding the folder lock.
void remove_leftovers_at_start(FileSystem& fs);
