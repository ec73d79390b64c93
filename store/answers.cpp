// The rules of a typed answer.
#include "store/answers.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstdlib>

bool is_answer_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool is_quit_word(std::string_view word) {
    return word == "Quit" || word == "quit" || word == "QUIT";
}

WholeNumber whole_number(const std::string& word, long lo, long hi, long& value) {
    std::size_t i = !word.empty() && (word[0] == '+' || word[0] == '-') ? 1 : 0;
    if (i == word.size()) return WholeNumber::kNotWhole;
    for (std::size_t k = i; k < word.size(); k++) {
        if (word[k] < '0' || word[k] > '9') return WholeNumber::kNotWhole;
    }
    errno = 0;
    long n = std::strtol(word.c_str(), nullptr, 10);
    if (errno != 0 || n < lo || n > hi) return WholeNumber::kOutOfRange;
    value = n;
    return WholeNumber::kTaken;
}

bool float_number(std::string_view word, float& value) {
    if (read_plain_decimal(word, value)) return true;
    if (word.empty()) return false;
    const std::string text(word);  // strtof wants its NUL
    char* end = nullptr;
    float f = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return false;
    value = f;
    return true;
}

// With at most seven digits m, and k of them after the point, m and 10^k are
// exact floats and their quotient is rounded once, to the float nearest the
// text, as strtof rounds it; longer ones are read by from_chars, which rounds
// alike. Where floats are divided in a wider type and rounded twice, all are
// left to from_chars.
bool read_plain_decimal(std::string_view number, float& value) {
    static const float kTens[] = {1, 10, 100, 1e3f, 1e4f, 1e5f, 1e6f};
    const std::size_t size = number.size();
    const std::size_t start = size > 0 && number[0] == '-' ? 1 : 0;
    if (size <= start || size - start > 20 || number[start] < '0' || number[start] > '9') {
        return false;
    }
    std::size_t point = 0;
    uint32_t m = 0;  // wraps past nine digits, where it is not used
    for (std::size_t k = start; k < size; k++) {
        const char c = number[k];
        if (c >= '0' && c <= '9') {
            m = m * 10 + static_cast<uint32_t>(c - '0');
        } else if (c != '.' || point != 0 || k + 1 == size) {
            return false;
        } else {
            point = k;
        }
    }
    const std::size_t after = point == 0 ? 0 : size - point - 1;
    if (size - start - (point == 0 ? 0 : 1) > 7 || FLT_EVAL_METHOD != 0) {
        std::from_chars(number.data(), number.data() + size, value);
        return true;
    }
    const float f = static_cast<float>(m) / kTens[after];
    value = start == 1 ? -f : f;
    return true;
}
