// The table of bases. Every base unit is exact: the ounce, pound and US
// liquid measures by their definitions in grams and millilitres.
#include "data/bases.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <set>

#include "data/text.h"

namespace {

// Reads a purchase's note as a basis, and warns when the notes of one name keep its purchases
// apart. A note goes to basis_of, which strips the prefix and number and looks up what is left in
// kUnits; a note that fails a step stays a basis of its own, keyed by its lower-case text.
// NoteWarnings collects distinct pairs of name and note through a hash index, with a short memory
// of the current name in front of it. Its warnings() then sorts the pairs, groups them by name and
// passes each group of two or more notes to warn_of_notes, which relies on that byte order.
struct Word {
    const char* word;
    Family family;
    double size;
};

// unit_named compares these with a lower-cased word, so an entry with a capital letter would not
// be found. The sizes of a family must agree with each other: 16 ounces of 28.349523125 make the
// pound of 453.59237, and 4 quarts of 946.352946 the gallon of 3785.411784.
constexpr Word kUnits[] = {
    {"each", Family::kCount, 1},
    {"ea", Family::kCount, 1},
    {"piece", Family::kCount, 1},
    {"pieces", Family::kCount, 1},
    {"pc", Family::kCount, 1},
    {"pcs", Family::kCount, 1},
    {"unit", Family::kCount, 1},
    {"units", Family::kCount, 1},
    {"item", Family::kCount, 1},
    {"items", Family::kCount, 1},
    {"dozen", Family::kCount, 12},
    {"doz", Family::kCount, 12},
    {"g", Family::kMass, 1},
    {"gram", Family::kMass, 1},
    {"grams", Family::kMass, 1},
    {"kg", Family::kMass, 1000},
    {"kilo", Family::kMass, 1000},
    {"kilos", Family::kMass, 1000},
    {"kilogram", Family::kMass, 1000},
    {"kilograms", Family::kMass, 1000},
    {"oz", Family::kMass, 28.349523125},
    {"ounce", Family::kMass, 28.349523125},
    {"ounces", Family::kMass, 28.349523125},
    {"lb", Family::kMass, 453.59237},
    {"lbs", Family::kMass, 453.59237},
    {"pound", Family::kMass, 453.59237},
    {"pounds", Family::kMass, 453.59237},
    {"ml", Family::kVolume, 1},
    {"cl", Family::kVolume, 10},
    {"dl", Family::kVolume, 100},
    {"l", Family::kVolume, 1000},
    {"liter", Family::kVolume, 1000},
    {"liters", Family::kVolume, 1000},
    {"litre", Family::kVolume, 1000},
    {"litres", Family::kVolume, 1000},
    {"fl-oz", Family::kVolume, 29.5735295625},
    {"floz", Family::kVolume, 29.5735295625},
    {"pt", Family::kVolume, 473.176473},
    {"pint", Family::kVolume, 473.176473},
    {"pints", Family::kVolume, 473.176473},
    {"qt", Family::kVolume, 946.352946},
    {"quart", Family::kVolume, 946.352946},
    {"quarts", Family::kVolume, 946.352946},
    {"gal", Family::kVolume, 3785.411784},
    {"gallon", Family::kVolume, 3785.411784},
    {"gallons", Family::kVolume, 3785.411784},
};

std::string lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char matters because tolower is undefined for the negative values a
    // plain char may hold. Bytes are changed one for one, so an offset found in the result fits
    // the original text too.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The length of the "per-", "per" or "/" that `lowered` begins with, or 0.
std::size_t prefix_length(std::string_view lowered) {
    // The longest prefix is tried first: with "per" ahead of "per-", "per-kg" would leave "-kg",
    // which is no unit.
    if (starts_with(lowered, "per-")) return 4;
    if (starts_with(lowered, "per")) return 3;
    if (starts_with(lowered, "/")) return 1;
    return 0;
}

// The digits, with at most one '.', that `text` begins with, as a number
// above 0; `length` 0 when there are none.
double leading_number(std::string_view text, std::size_t& length) {
    length = 0;
    bool point = false, digit = false;
    while (length < text.size()) {
        char c = text[length];
        // A second '.' ends the number, so "1.2.3" gives length 3 and the value 1.2.
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digit = true;
        } else {
            break;
        }
        length++;
    }
    // A lone "." has no digit and counts as no number, while ".5" is one.
    if (!digit) {
        length = 0;
        return 0;
    }
    // A string_view need not end in a NUL, so the digits are copied out for strtod, which also
    // keeps it from reading on into the unit.
    return std::strtod(std::string(text.substr(0, length)).c_str(), nullptr);
}

}  // namespace

std::optional<Unit> unit_named(std::string_view word) {
    std::string lowered = lower(word);
    for (const Word& w : kUnits) {
        if (lowered == w.word) return Unit{w.family, w.size};
    }
    return std::nullopt;
}

Basis basis_of(std::string_view note) {
    Basis basis;
    // Set before the checks, so that the early returns below leave a complete kOther basis. The
    // key keeps the prefix: "per-bag" and "bag" do not match.
    basis.key = lower(note);
    std::string_view rest = note.substr(prefix_length(basis.key));
    // A bare "per-" leaves nothing after the prefix, so the whole note serves as the word.
    basis.word = std::string(rest.empty() ? note : rest);
    std::size_t digits = 0;
    double number = leading_number(rest, digits);
    // Refuses "per-0g", whose size would be 0, and a run of digits too long for a double, which
    // strtod turns into infinity. A missing number also comes back as 0, hence the test of digits
    // first.
    if (digits > 0 && !(number > 0 && std::isfinite(number))) return basis;
    std::optional<Unit> unit = unit_named(rest.substr(digits));
    if (!unit) return basis;
    basis.family = unit->family;
    basis.word_size = unit->size;
    // "per-2.5kg" gives 2.5 * 1000 = 2500 here, while word_size stays 1000. Without a number the
    // basis is one unit.
    basis.size = (digits > 0 ? number : 1) * unit->size;
    basis.word = std::string(rest.substr(digits));
    basis.key.clear();
    return basis;
}

bool comparable(const Basis& a, const Basis& b) {
    // Within a family of the table the sizes may differ, since they convert; two kOther bases have
    // no size in common, so their keys must be equal.
    return a.family == b.family && (a.family != Family::kOther || a.key == b.key);
}

const char* family_name(Family family) {
    switch (family) {
        case Family::kCount: return "a count";
        case Family::kMass: return "a mass";
        case Family::kVolume: return "a volume";
        case Family::kOther: break;
    }
    return "a basis of its own";
}

namespace {

// The note in the form that case, separators and a plural ending do not
// change: "Per-Bags" and "per_bag" are both "bag".
std::string plain_form(std::string_view note) {
    std::string lowered = lower(note);
    std::string plain;
    for (char c : lowered.substr(prefix_length(lowered))) {
        if (std::isalnum(static_cast<unsigned char>(c))) plain += c;
    }
    // "es" is tried before "s" so that "boxes" becomes "box" and not "boxe". It also cuts "slices"
    // to "slic" while "slice" stays whole, a gap of one letter that look_alike still accepts. The
    // length limits keep very short words from shrinking to a single letter.
    if (plain.size() > 3 && plain.compare(plain.size() - 2, 2, "es") == 0) {
        plain.resize(plain.size() - 2);
    } else if (plain.size() > 2 && plain.back() == 's') {
        plain.pop_back();
    }
    return plain;
}

// True when `b` is `a` with one letter added, dropped, changed, or two
// neighbours swapped.
bool one_slip_apart(const std::string& a, const std::string& b) {
    // Puts the shorter text in `a`, so the cases below need to handle a letter added to `b` but
    // not one dropped from it.
    if (a.size() > b.size()) return one_slip_apart(b, a);
    if (b.size() - a.size() > 1) return false;
    std::size_t k = 0;
    while (k < a.size() && a[k] == b[k]) k++;
    // `a` ran out first: the two are equal, or `b` has one letter more at its end.
    if (k == a.size()) return true;
    // Skips the extra letter of `b`. For "cartn" and "carton" k is 4, and the "n" left in `a`
    // equals what follows the "o" in `b`.
    if (a.size() < b.size()) return a.compare(k, std::string::npos, b, k + 1) == 0;
    if (a.compare(k + 1, std::string::npos, b, k + 1) == 0) return true;
    // The swap of neighbours: "tary" and "tray" part at k = 1, cross over there, and agree again
    // from "y". The bound on k + 1 comes first because it keeps both the index and the start k + 2
    // inside the string.
    return k + 1 < a.size() && a[k] == b[k + 1] && a[k + 1] == b[k] &&
           a.compare(k + 2, std::string::npos, b, k + 2) == 0;
}

// Two notes that keep purchases apart although they mean the same basis.
bool look_alike(const std::string& a, const std::string& b) {
    std::string pa = plain_form(a), pb = plain_form(b);
    if (pa == pb) return true;
    // Short words are too easily one letter apart, as "bag" and "tag" are, so a slip counts from
    // four letters up. Equal plain forms count at any length.
    return std::min(pa.size(), pb.size()) >= 4 && one_slip_apart(pa, pb);
}

std::string family_warning(const std::string& name, const std::map<Family, std::string>& seen) {
    std::string text = "warning: " + shown(name) + " is recorded";
    std::size_t k = 0;
    // The map goes through the families in the order of the enum, so counts come before masses and
    // masses before volumes, whatever the order of the notes.
    for (const auto& [family, note] : seen) {
        text += std::string(k == 0                 ? " "
                            : k + 1 == seen.size() ? " and "
                                                   : ", ") +
                note + " (" + family_name(family) + ")";
        k++;
    }
    return text + ": plan compares only the purchases of one family with each other";
}

// Adds the warnings for the distinct `notes` of `name`, in byte order.
void warn_of_notes(const std::string& name, const std::vector<std::string>& notes,
                   std::vector<std::string>& warnings) {
    std::map<Family, std::string> families;  // the first note of each family
    for (const std::string& note : notes) {
        Family family = basis_of(note).family;
        // emplace keeps the note already there, so with notes in byte order a family is
        // represented by its lowest one: "per-dozen" rather than "per-each".
        if (family != Family::kOther) families.emplace(family, note);
    }
    if (families.size() > 1) warnings.push_back(family_warning(name, families));
    for (auto a = notes.begin(); a != notes.end(); ++a) {
        // Starting after `a` takes each pair of notes once, the one lower in byte order named
        // first.
        for (auto b = std::next(a); b != notes.end(); ++b) {
            // Two notes of the table are passed over even when they look alike, as "per-lb" and
            // "per-lbs" do, because their units are known. One unmatched note is enough to compare
            // them.
            bool unmatched =
                basis_of(*a).family == Family::kOther || basis_of(*b).family == Family::kOther;
            if (!unmatched || !look_alike(*a, *b)) continue;
            warnings.push_back("warning: " + shown(name) + " is recorded under " + shown(*a) +
                               " and " + shown(*b) +
                               ", which differ only by case, spelling or plural: plan takes "
                               "them as different bases");
        }
    }
}

}  // namespace

std::vector<std::string> note_warnings(const std::vector<groceryItem>& items) {
    NoteWarnings notes;
    for (const groceryItem& i : items) notes.add(i);
    return notes.warnings();
}

bool NoteWarnings::Pair::operator==(const Pair& other) const {
    uint64_t differ = 0;
    // The differences of the eight words are gathered and tested once, without a branch for each
    // word.
    for (int k = 0; k < 8; k++) differ |= words[k] ^ other.words[k];
    return differ == 0;
}

bool NoteWarnings::Pair::same_name(const Pair& other) const {
    uint64_t differ = 0;
    // The name fills words 0 to 3 and the note words 4 to 7.
    for (int k = 0; k < 4; k++) differ |= words[k] ^ other.words[k];
    return differ == 0;
}

uint64_t NoteWarnings::hash(const Pair& pair) {
    // Each word by a multiplier of its own, so that the products need not wait on each other.
    static constexpr uint64_t kTimes[8] = {
        0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u, 0xD6E8FEB86659FD93u,
        0xFF51AFD7ED558CCDu, 0xC4CEB9FE1A85EC53u, 0x94D049BB133111EBu, 0xBF58476D1CE4E5B9u};
    uint64_t h = 0;
    // A product carries bits upward only, so the shift first folds a word's high bits into its low
    // ones. The shifts after the loop do the same for the sum, whose low bits choose the slot.
    for (int k = 0; k < 8; k++) h += (pair.words[k] ^ (pair.words[k] >> 31)) * kTimes[k];
    h = (h ^ (h >> 29)) * 0xBF58476D1CE4E5B9u;
    return h ^ (h >> 32);
}

// Splits a slot's value into the hash above and the place in pairs_ below, so that place plus 1
// must fit in 32 bits.
constexpr uint64_t kLowHalf = 0xFFFFFFFFu;

std::size_t NoteWarnings::slot_of(const Pair& pair, uint64_t h) const {
    const std::size_t mask = slots_.size() - 1;
    // Steps to the next slot and wraps at the end, which needs a size that is a power of two. A
    // free slot is what ends the search for a new pair, so the index must not fill up. The halves
    // of the hash are compared first to spare most reads of pairs_.
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        const uint64_t s = slots_[i];
        if (s == 0 || ((s & ~kLowHalf) == (h & ~kLowHalf) && pairs_[(s & kLowHalf) - 1] == pair)) {
            return i;
        }
    }
}

void NoteWarnings::grow() {
    slots_.assign(slots_.size() * 2, 0);
    for (std::size_t k = 0; k < pairs_.size(); k++) {
        // Hashed afresh because a slot keeps only the high half, and the low bits are needed to
        // place the pair. The pairs are distinct, so slot_of finds a free slot for each.
        const uint64_t h = hash(pairs_[k]);
        slots_[slot_of(pairs_[k], h)] = (h & ~kLowHalf) | (k + 1);
    }
}

void NoteWarnings::add(std::string_view name, std::string_view note) {
    // The zeros are the padding: equal texts must give equal words, and the copies below write
    // only the text itself.
    Pair pair = {};
    char* bytes = reinterpret_cast<char*>(pair.words);
    // Stops at 31 bytes so that a NUL always follows the text.
    std::memcpy(bytes, name.data(), name.size() < 32 ? name.size() : 31);
    std::memcpy(bytes + 32, note.data(), note.size() < 32 ? note.size() : 31);
    add(pair);
}

namespace {

// The 32 bytes from `text` with those from `length` on made NULs, as four
// words in the order of memory.
void pad_text(const unsigned char* text, std::size_t length, uint64_t* words) {
    static const unsigned char kKept[64] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                            0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                            0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                            0xff, 0xff, 0xff, 0xff, 0xff};  // then NULs
    // Slides a window of 32 bytes over the table: for length 5 it starts at byte 27 and holds five
    // 0xff, then 27 NULs. A length above 32 would start before the table.
    const unsigned char* kept = kKept + 32 - length;
    for (std::size_t k = 0; k < 4; k++) {
        uint64_t word, mask;
        // memcpy reads the word wherever the field lies, aligned or not.
        std::memcpy(&word, text + 8 * k, sizeof word);
        std::memcpy(&mask, kept + 8 * k, sizeof mask);
        words[k] = word & mask;
    }
}

}  // namespace

void NoteWarnings::add_fields(const unsigned char* name, std::size_t name_length,
                              const unsigned char* note, std::size_t note_length) {
    Pair pair;
    pad_text(name, name_length, pair.words);
    pad_text(note, note_length, pair.words + 4);
    add(pair);
}

void NoteWarnings::add(const Pair& pair) {
    // A new name empties the run. The first pair after that goes to run_[0], which is why that
    // entry can stand for the name of the run.
    if (!pair.same_name(run_[0])) run_size_ = 0;
    for (std::size_t k = 0; k < run_size_; k++) {
        if (pair == run_[k]) return;
    }
    // A fifth distinct note of a run is not remembered here; its repeats go on to the index, which
    // finds them.
    if (run_size_ < std::size(run_)) run_[run_size_++] = pair;
    const uint64_t h = hash(pair);
    const std::size_t slot = slot_of(pair, h);
    if (slots_[slot] != 0 || is_sentinel_name(reinterpret_cast<const char*>(pair.words))) return;
    pairs_.push_back(pair);
    // Filled after push_back, so the size is the pair's place plus 1. That is at least 1, so a
    // taken slot cannot read as free even when the high half of the hash is 0.
    slots_[slot] = (h & ~kLowHalf) | pairs_.size();
    // Comes last because grow moves the slots and makes `slot` stale. From 64 slots the first
    // doubling is at the 33rd pair.
    if (pairs_.size() * 2 > slots_.size()) grow();
}

std::vector<std::string> NoteWarnings::warnings() const {
    // By name, then note, as their bytes compare: the padding NULs sort first.
    std::vector<const Pair*> sorted;
    sorted.reserve(pairs_.size());
    for (const Pair& pair : pairs_) sorted.push_back(&pair);
    std::sort(sorted.begin(), sorted.end(), [](const Pair* a, const Pair* b) {
        // Compares bytes, not words: on a little-endian machine the order of the words as numbers
        // is not the order of the text.
        return std::memcmp(a->words, b->words, sizeof a->words) < 0;
    });
    auto text = [](const Pair* pair, std::size_t at) {
        const char* bytes = reinterpret_cast<const char*>(pair->words) + at;
        return std::string(bytes, strnlen(bytes, 32));
    };
    std::vector<std::string> warnings;
    for (std::size_t k = 0, end = 0; k < sorted.size(); k = end) {
        std::vector<std::string> notes;
        // The first pair has the same name as itself, so `end` moves past k and the outer loop
        // advances.
        for (end = k; end < sorted.size() && sorted[end]->same_name(*sorted[k]); end++) {
            notes.push_back(text(sorted[end], 32));
        }
        // A single note keeps no purchases apart.
        if (notes.size() > 1) warn_of_notes(text(sorted[k], 0), notes, warnings);
    }
    return warnings;
}
