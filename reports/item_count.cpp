// The item count and expiration guide, written to the dated ".itm" report.
#include "reports/item_count.h"

void write_list(Pantry&) {}
