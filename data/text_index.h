// Numbers for the distinct texts of one 30-byte field of the records, given
// as they come: the same text always gets the same number, the first text
// seen 0, the next new one 1, and so on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "store/item.h"

class TextIndex {
public:
    // The number of the text in `field`, whose bytes after its NUL are zero,
    // as in every record decoded or made with set_text.
    std::size_t index_of(const char (&field)[kTextSize]);
    // The number of the text in `field`, as index_of gives it, or kNone for a
    // text not numbered yet.
    std::size_t find(const char (&field)[kTextSize]) const;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // The text numbered `index`.
    std::string_view text(std::size_t index) const { return std::string_view(texts_[index].bytes); }
    std::size_t size() const { return texts_.size(); }

private:
    struct Text {
        uint64_t words[4];  // the bytes read as four words, compared at once
        char bytes[kTextSize];
    };
    void grow();
    std::vector<Text> texts_;
    std::vector<std::size_t> slots_ = std::vector<std::size_t>(64, kEmpty);  // indexes + 1
    static constexpr std::size_t kEmpty = 0;
};
