// Conversion through the family's base unit, from the unit cost as the
// record shows it (its shortest text), so that per-each and per-dozen figures
// agree with what is printed of them.
#include "data/history_per.h"

#include <cstdlib>

#include "data/bases.h"
#include "store/record_csv.h"

bool converted_costs(const Purchases& purchases, const std::string& unit, PerUnit& per,
                     std::string& error) {
    Basis to = basis_of(unit);
    if (to.family == Family::kOther) {
        error =
            "--per " + unit + ": not a unit of the table (each, dozen, g, kg, oz, lb, ml, l, ...)";
        return false;
    }
    // The header says "per 100g", not "per per-100g".
    std::size_t prefix = unit.rfind("per-", 0) == 0 ? 4 : unit.rfind('/', 0) == 0 ? 1 : 0;
    per.unit = unit.substr(prefix);
    for (const groceryItem* p : purchases) {
        Basis from = basis_of(p->item_Comments);
        if (from.family != to.family) continue;
        double shown = std::strtod(float_text(p->item_UnitCost).c_str(), nullptr);
        per.cost[p] = shown / from.size * to.size;
    }
    return true;
}
