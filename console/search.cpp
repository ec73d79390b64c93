// The searches by item name, store and purchase date.
#include "console/search.h"

groceryItem* find_name(Pantry&) {
    return nullptr;
}
groceryItem* find_store(Pantry&) {
    return nullptr;
}
groceryItem* find_date(Pantry&) {
    return nullptr;
}
