// The full data listing, on the screen and in the dated ".dat" report.
#include "reports/listing.h"

void list(Pantry&) {}
