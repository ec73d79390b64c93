// A stored text as the screen and the reports show it. A record's texts come
// from answers, imports and data files that anyone may have written, and a
// byte below 0x20 or 0x7f (DEL) in one would reach the terminal inside a
// control sequence (ESC ] 0 ; ... BEL retitles it): such a byte is shown as
// '?', every other byte, UTF-8 included, as it is.
#pragma once

#include <string>
#include <string_view>

inline bool is_control_byte(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

// True when `text` holds a byte that is shown as '?'.
bool has_control_byte(std::string_view text);

// `text` with every control byte as '?'.
std::string shown_text(std::string_view text);

// A NUL-terminated text as shown, for printf's "%s": the text itself when it
// holds no control byte, which is every text but a hostile one, so the
// listing of a large list copies nothing; else a copy with the '?'s. Use it
// inside the one expression that prints it: ShownText(item.item_Name).c_str().
class ShownText {
public:
    explicit ShownText(const char* text);
    explicit ShownText(const std::string& text) : ShownText(text.c_str()) {}
    ShownText(const ShownText&) = delete;
    ShownText& operator=(const ShownText&) = delete;

    const char* c_str() const { return text_; }

private:
    const char* text_;
    std::string copy_;
};
