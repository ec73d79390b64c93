// Item entry and re-entry from the keyboard.
#include "console/entry.h"

void enter(Pantry&) {}

void modify(Pantry&) {}
