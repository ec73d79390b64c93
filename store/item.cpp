// Small facts about item records shared by every command.
#include "store/item.h"

std::size_t cut_length(std::string_view text, std::size_t width) {
    std::size_t n = text.size() < width ? text.size() : width;
    for (int back = 0; back < 3 && n > 0 && n < text.size() &&
                       (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80;
         back++) {
        n--;
    }
    return n;
}

bool is_sentinel_name(const char* name) {
    // Most names start otherwise, and are told at their first byte.
    if (name[0] == '0') return std::strcmp(name, "000000") == 0;
    return name[0] == 'z' && std::strcmp(name, "zzzzzz") == 0;
}
