// The rules of a typed answer.
#include "store/answers.h"

#include <cerrno>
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

bool float_number(const std::string& word, float& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    float f = std::strtof(word.c_str(), &end);
    if (end != word.c_str() + word.size()) return false;
    value = f;
    return true;
}
