// Open addressing over the whole field, the texts' bytes read as words.
#include "data/text_index.h"

#include <cstdint>
#include <cstring>

#include "store/record.h"

namespace {

std::size_t hash_of(const char* bytes) {
    // Four words cover the 30 bytes, the last two overlapping.
    uint64_t h = load_little_endian64(bytes) * 0x9E3779B97F4A7C15ULL;
    h ^= load_little_endian64(bytes + 8) * 0xC2B2AE3D27D4EB4FULL;
    h ^= load_little_endian64(bytes + 16) * 0x165667B19E3779F9ULL;
    h ^= load_little_endian64(bytes + 22) * 0x27D4EB2F165667C5ULL;
    // Every bit of the words reaches the low bits the tables use.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    return static_cast<std::size_t>(h ^ (h >> 33));
}

}  // namespace

std::size_t TextIndex::find(const char (&field)[kTextSize]) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = hash_of(field) & mask; slots_[s] != kEmpty; s = (s + 1) & mask) {
        const Text& t = texts_[slots_[s] - 1];
        if (std::memcmp(t.bytes, field, kTextSize) == 0) return slots_[s] - 1;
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
    texts_.push_back(t);
    if (2 * texts_.size() > slots_.size()) {
        grow();
    } else {
        for (std::size_t s = hash_of(field) & mask;; s = (s + 1) & mask) {
            if (slots_[s] == kEmpty) {
                slots_[s] = texts_.size();
                break;
            }
        }
    }
    return texts_.size() - 1;
}

void TextIndex::grow() {
    slots_.assign(2 * slots_.size(), kEmpty);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t k = 0; k < texts_.size(); k++) {
        std::size_t s = hash_of(texts_[k].bytes) & mask;
        while (slots_[s] != kEmpty) s = (s + 1) & mask;
        slots_[s] = k + 1;
    }
}
