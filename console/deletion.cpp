// The single-item deletion dialogue.
#include "console/deletion.h"

void deleteSingleItem(Pantry&) {}
