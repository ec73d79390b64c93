// Small facts about item records shared by every command.
#include "store/item.h"

bool is_sentinel_name(const char* name) {
    return std::strcmp(name, "000000") == 0 || std::strcmp(name, "zzzzzz") == 0;
}
