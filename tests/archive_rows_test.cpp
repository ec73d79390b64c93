// Where the archive's rows end: the scan for quotes and line feeds, which
// looks at eight bytes at a time, held to a look at each byte.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "store/archive.h"

namespace {

std::size_t next_by_bytes(const std::string& text, std::size_t from) {
    for (std::size_t k = from; k < text.size(); k++) {
        if (text[k] == '"' || text[k] == '\n') return k;
    }
    return text.size();
}

// What a row's end is, a byte at a time: a line feed outside quotes.
std::size_t kept_by_bytes(const std::string& text) {
    bool quoted = false;
    std::size_t whole = 0, last_feed = 0;
    for (std::size_t k = 0; k < text.size(); k++) {
        if (text[k] == '"') quoted = !quoted;
        if (text[k] != '\n') continue;
        last_feed = k + 1;
        if (!quoted) whole = k + 1;
    }
    return last_feed <= whole ? whole : text.size();
}

TEST(ArchiveRows, QuotesAndLineFeedsFoundAtEveryPlace) {
    // Bytes a word-at-a-time test could mistake for the two it looks for.
    const std::string alphabet = std::string("ab\"\n\r,\x21\x0b\xa2\x8a\x01", 11) + '\0';
    std::mt19937 rng(7);
    for (int round = 0; round < 4000; round++) {
        std::string text(rng() % 40, 'x');
        for (char& c : text) {
            if (rng() % 3 == 0) c = alphabet[rng() % alphabet.size()];
        }
        for (std::size_t from = 0; from <= text.size(); from++) {
            ASSERT_EQ(next_quote_or_line_end(text.data(), from, text.size()),
                      next_by_bytes(text, from))
                << "from " << from << " in \"" << text << "\"";
        }
        // Fed whole and in pieces of every size, the rows end in the same place.
        ASSERT_EQ(kept_length(text), kept_by_bytes(text)) << "\"" << text << "\"";
        const std::size_t piece = 1 + rng() % 9;
        RowEnds ends;
        for (std::size_t at = 0; at < text.size(); at += piece) {
            ends.feed(text.data() + at, std::min(piece, text.size() - at));
        }
        ASSERT_EQ(ends.kept_length(), kept_by_bytes(text)) << "pieces of " << piece;
    }
}

}  // namespace
