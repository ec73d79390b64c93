// The data file's dialogues: saving the list to "grocdat3" and its copy
// "grocdat3.bak", loading it at start-up, and clearing away what a killed run
// left behind.
#pragma once

#include "console/pantry.h"
#include "store/datafile.h"

// Writes the list to "grocdat3" and prints "\n           saved grocdat3...".
// The first save after a sweep that removed records appends them to the
// archive "grocdat3.removed.csv" before "grocdat3" is replaced. On failure (of
// the append too) the old file stays whole; "cannot open file\n" is printed, a
// key awaited, and false returned.
bool save(Pantry& p);

// The same for "grocdat3.bak", whose message waits for a key. A new backup
// takes the mode of "grocdat3".
bool saveDataBackup(Pantry& p);

// Replaces the list by the records of "grocdat3". Loaded: prints the loading
// message and waits for a key. Cannot open: prints "cannot open file\n". Out
// of memory: prints "out of memory". Missing: prints nothing.
LoadResult load(Pantry& p);

// Removes the temporary files that a killed run left of the data file, its
// backup, the archive and the reports. Call it holding the folder lock.
void remove_leftovers_at_start();
