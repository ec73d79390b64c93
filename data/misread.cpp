// The detector reads the text back into the bytes Windows-1252 would have
// shown as these characters, and takes a run of them only where those bytes
// are one well-formed UTF-8 character of two to four bytes. A lead alone is
// common in real words ("São", "Ålesund", "naïve"); a lead followed by the
// right number of characters from the continuation range, which are mostly
// punctuation and symbols (€, „, ©, ¨), is not.
#include "data/misread.h"

#include "data/text.h"

namespace {

// The characters Windows-1252 gives the bytes 0x80 to 0x9F; 0 where it gives
// none, and a byte read as Latin-1 (or by Windows for the five it leaves
// out) stands for itself as U+0080 to U+009F.
constexpr unsigned long kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte that Windows-1252 or Latin-1 shows as `code`, or -1.
int byte_of(unsigned long code) {
    if (code <= 0xFF) return static_cast<int>(code);
    for (int k = 0; k < 32; k++) {
        if (kHighControls[k] == code) return 0x80 + k;
    }
    return -1;
}

bool continuation(int byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

// The length of the run of characters at the start of `text` that are the
// bytes of one UTF-8 character read one by one, those bytes in `bytes`; 0
// when there is none.
std::size_t misread_run(std::string_view text, std::string& bytes) {
    unsigned long code = 0;
    std::size_t len = utf8_char(text, code);
    if (len == 0 || code < 0xC2 || code > 0xF4) return 0;
    const std::size_t more = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : 1;
    bytes.assign(1, static_cast<char>(code));
    std::size_t at = len;
    for (std::size_t k = 0; k < more; k++) {
        len = utf8_char(text.substr(at), code);
        if (len == 0 || !continuation(byte_of(code))) return 0;
        bytes += static_cast<char>(byte_of(code));
        at += len;
    }
    return utf8_char(bytes, code) == bytes.size() ? at : 0;
}

}  // namespace

bool misread_as_windows_1252(std::string_view text, std::string& original) {
    if (!valid_utf8(text)) return false;
    original.clear();
    bool found = false;
    std::string bytes;
    while (!text.empty()) {
        std::size_t run = misread_run(text, bytes);
        if (run > 0) {
            found = true;
            original += bytes;
        } else {
            unsigned long code = 0;
            run = utf8_char(text, code);
            original.append(text.substr(0, run));
        }
        text.remove_prefix(run);
    }
    return found;
}

bool only_question_marks(std::string_view text) {
    return !text.empty() && text.find_first_not_of('?') == std::string_view::npos;
}

std::string misread_warning(const char* column, std::string_view text, const char* advice) {
    std::string original;
    if (misread_as_windows_1252(text, original)) {
        return std::string(column) + " " + shown(text) + " looks like UTF-8 read as Windows-1252" +
               advice + " (it would be " + shown(original) + ")";
    }
    if (only_question_marks(text)) {
        return std::string(column) + " " + shown(text) +
               " holds only '?', what a spreadsheet writes for characters its encoding lacks";
    }
    return "";
}
