#include "store/shown_text.h"

#include <cstring>

bool has_control_byte(std::string_view text) {
    for (char c : text) {
        if (is_control_byte(static_cast<unsigned char>(c))) return true;
    }
    return false;
}

std::string shown_text(std::string_view text) {
    std::string s(text);
    for (char& c : s) {
        if (is_control_byte(static_cast<unsigned char>(c))) c = '?';
    }
    return s;
}

ShownText::ShownText(const char* text) : text_(text) {
    const char* p = text;
    while (!is_control_byte(static_cast<unsigned char>(*p))) p++;
    // The loop stops at the NUL, itself a control byte, or at the first other one.
    if (*p == '\0') return;
    copy_ = shown_text(std::string_view(text, std::strlen(text)));
    text_ = copy_.c_str();
}
