// Open addressing over the whole field, the texts' bytes read as words.
#include "data/text_index.h"

#include <cstdint>
#include <cstring>

#include "store/record.h"

namespace {

// Four words cover the 30 bytes, the last two overlapping: equal words are
// equal texts.
void words_of(const char* bytes, uint64_t (&words)[4]) {
    words[0] = load_little_endian64(bytes);
    words[1] = load_little_endian64(bytes + 8);
    words[2] = load_little_endian64(bytes + 16);
    // Starts at 22 so that the load ends with byte 29, the field's last.
    words[3] = load_little_endian64(bytes + 22);
}

std::size_t hash_of(const uint64_t (&words)[4]) {
    uint64_t h = words[0] * 0x9E3779B97F4A7C15ULL;
    h ^= words[1] * 0xC2B2AE3D27D4EB4FULL;
    h ^= words[2] * 0x165667B19E3779F9ULL;
    h ^= words[3] * 0x27D4EB2F165667C5ULL;
    // Every bit of the words reaches the low bits the tables use.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    return static_cast<std::size_t>(h ^ (h >> 33));
}

bool same_words(const uint64_t (&a)[4], const uint64_t (&b)[4]) {
    return ((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3])) == 0;
}

}  // namespace

std::size_t TextIndex::find(const char (&field)[kTextSize]) const {
    uint64_t words[4];
    words_of(field, words);
    // The slot count starts at 64 and only doubles, so it stays a power of two and the mask wraps
    // a probe around.
    const std::size_t mask = slots_.size() - 1;
    // An empty slot proves the text absent, since no text is ever removed. One always exists,
    // because index_of keeps at least half the slots empty.
    for (std::size_t s = hash_of(words) & mask; slots_[s] != kEmpty; s = (s + 1) & mask) {
        if (same_words(texts_[slots_[s] - 1].words, words)) return slots_[s] - 1;
    }
    return kNone;
}

std::size_t TextIndex::index_of(const char (&field)[kTextSize]) {
    const std::size_t found = find(field);
    if (found != kNone) return found;
    const std::size_t mask = slots_.size() - 1;
    Text t;
    std::memcpy(t.bytes, field, kTextSize);
    t.bytes[kTextSize - 1] = '\0';
    words_of(t.bytes, t.words);
    texts_.push_back(t);
    // The new text is already in texts_, so grow() places it with the rest. With 64 slots, the
    // 33rd text triggers this.
    if (2 * texts_.size() > slots_.size()) {
        grow();
    } else {
        for (std::size_t s = hash_of(t.words) & mask;; s = (s + 1) & mask) {
            if (slots_[s] == kEmpty) {
                // The size after the push is the new index plus one, which keeps 0 free to mean
                // empty.
                slots_[s] = texts_.size();
                break;
            }
        }
    }
    return texts_.size() - 1;
}

void TextIndex::grow() {
    // Positions depend on the mask, so all slots are refilled; texts_ keeps its order, so numbers
    // already given out stand.
    slots_.assign(2 * slots_.size(), kEmpty);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t k = 0; k < texts_.size(); k++) {
        // The stored texts are distinct, so the first free slot will do without comparing.
        std::size_t s = hash_of(texts_[k].words) & mask;
        while (slots_[s] != kEmpty) s = (s + 1) & mask;
        slots_[s] = k + 1;
    }
}
