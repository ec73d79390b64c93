// The bases a unit cost is worked out on, read from a purchase's note (how the
// unit cost was calculated): counts, masses and volumes, each in one base unit
// (each, gram, millilitre) so that unit costs of one family compare, and any
// other note a basis of its own. Also the warnings check gives of a name's notes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "store/item.h"

enum class Family { kCount, kMass, kVolume, kOther };

// A unit of the table: its family and how many base units one of it is.
struct Unit {
    Family family;
    double size;
};

// The unit a word of the table names ("kg", "Dozen", "fl-oz"), in any case;
// nothing for any other word.
std::optional<Unit> unit_named(std::string_view word);

struct Basis {
    Family family = Family::kOther;
    double size = 1;  // base units the unit cost is for: 12 for per-dozen, 100 for per-100g
    std::string
        word;  // the unit as the note writes it: "dozen", "g"; kOther: the note after "per-"
    double word_size = 1;  // base units of one `word`
    std::string key;       // kOther: the note in lower case, which the other note must match
};

// The basis of a note: after an optional "per-", "per" or "/", an optional
// number and a unit of the table, in any case ("per-100g" is 100 g); any other
// note is a basis of its own.
Basis basis_of(std::string_view note);

// True when unit costs on the two bases can be converted into each other.
bool comparable(const Basis& a, const Basis& b);

// "a count", "a mass", "a volume" or "a basis of its own".
const char* family_name(Family family);

// The warnings for notes that keep purchases of one name apart: a name recorded
// under two families of the table, and a note no basis matches that differs from another
// note of the same name only by case, spelling or plural. The sentinel
// records are left out.
std::vector<std::string> note_warnings(const std::vector<groceryItem>& items);

// note_warnings taken one record at a time, as a data file is read: only each
// name's distinct notes are kept.
class NoteWarnings {
public:
    void add(const groceryItem& item) { add(item.item_Name, item.item_Comments); }
    // Takes the name and note of one record: 29 bytes at most, as decoded; of a
    // longer text only the first 31 count.
    void add(std::string_view name, std::string_view note);
    // The same for a name of `name_length` and a note of `note_length` bytes
    // (29 at most) at the start of two fields of a record, 32 bytes of each
    // readable, whatever follows the text.
    void add_fields(const unsigned char* name, std::size_t name_length, const unsigned char* note,
                    std::size_t note_length);
    std::vector<std::string> warnings() const;

private:
    // A name and one of its notes, each padded with NULs to 32 bytes, so
    // that a pair is compared and hashed a word at a time.
    struct Pair {
        uint64_t words[8];
        bool operator==(const Pair& other) const;
        bool same_name(const Pair& other) const;
    };
    // The hash of a pair: its low bits choose the slot, its high half is kept in it.
    static uint64_t hash(const Pair& pair);
    // The slot of `pair`, whose hash is `h`: the one that holds it, or the free
    // one where it goes.
    std::size_t slot_of(const Pair& pair, uint64_t h) const;
    // Doubles the slots, each pair put in again.
    void grow();
    void add(const Pair& pair);

    std::vector<Pair> pairs_;  // each name's distinct notes, in the order first met
    // An open-addressed index of pairs_, a power of two in size and never over
    // half full: a pair's slot holds the high half of its hash and, in the low
    // half, 1 + its place in pairs_; a free slot is 0.
    std::vector<uint64_t> slots_ = std::vector<uint64_t>(64);
    // The first pairs of the run of records of one name that the last record
    // belongs to: in a sorted file, the notes of a name are looked up once a run.
    Pair run_[4] = {};
    std::size_t run_size_ = 0;
};
