// The table of bases, every word of it in every form a note takes, and the
// warnings check gives of a name's notes.
#include "data/bases.h"

#include <gtest/gtest.h>

#include "data/test_support.h"
#include "tests/test_support.h"

namespace {

// Tests the bases from single notes up to the printed output of the tool. The first two tests call
// basis_of, unit_named and comparable directly, one for notes the table knows and one for notes it
// does not. The third passes made-up records through note_warnings and compares whole messages, so
// wording and order are fixed as well. The last two write a data file into a temporary directory
// and run check and history on it.
TEST(Bases, EveryWordOfTheTableInEveryForm) {
    // A second copy of the words and sizes, so that a size changed in the table alone fails here.
    // A word added only to the table is not noticed and needs its own row.
    struct Case {
        const char* word;
        Family family;
        double size;
    } cases[] = {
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
    for (const Case& c : cases) {
        std::string upper = c.word;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // `times` is the number the note carries, 1 when it has none: "/2.5kg" must come to 2.5 *
        // 1000 = 2500. "per-fl-oz" shows that a hyphen inside the word survives the removal of the
        // prefix.
        struct Form {
            std::string note;
            double times;
        } forms[] = {{c.word, 1},
                     {std::string("per-") + c.word, 1},
                     {std::string("per") + c.word, 1},
                     {std::string("/") + c.word, 1},
                     {"Per-" + upper, 1},
                     {std::string("per-100") + c.word, 100},
                     {std::string("/2.5") + c.word, 2.5},
                     {std::string("6") + c.word, 6}};
        for (const Form& f : forms) {
            Basis b = basis_of(f.note);
            EXPECT_EQ(b.family, c.family) << f.note;
            EXPECT_DOUBLE_EQ(b.size, c.size * f.times) << f.note;
            // The number must not leak into word_size: "per-100oz" has a size of 2834.9523125 but
            // a word_size of 28.349523125.
            EXPECT_DOUBLE_EQ(b.word_size, c.size) << f.note;
        }
        // An ASSERT, since the next line reads the optional and must not be reached when it is
        // empty.
        ASSERT_TRUE(unit_named(upper)) << upper;
        EXPECT_DOUBLE_EQ(unit_named(upper)->size, c.size);
    }
}

TEST(Bases, AnyOtherNoteIsABasisOfItsOwnComparedIgnoringCase) {
    // The notes fail at different steps. The empty note, the bare prefixes and "per-100" leave no
    // unit to look up; "per-0g" has a number that is not above 0; "per-.g" has a point without a
    // digit. The others leave text that is not exactly a word of the table, such as " kg", "-g",
    // "each-" or the plurals "kgs" and "dozens".
    for (const char* note : {"", "per-", "per", "/", "half-gallon", "per-bag", "per-0g", "per-.g",
                             "per-100", "per- kg", "kgs", "per-100-g", "each-", "dozens"}) {
        EXPECT_EQ(basis_of(note).family, Family::kOther) << note;
    }
    EXPECT_TRUE(comparable(basis_of("per-Bag"), basis_of("PER-BAG")));
    // The prefix is part of the key, so the same word with and without it gives two bases.
    EXPECT_FALSE(comparable(basis_of("per-bag"), basis_of("bag")));
    EXPECT_FALSE(comparable(basis_of("per-bag"), basis_of("per-box")));
    // 12 and 1 are different sizes of one family, which convert.
    EXPECT_TRUE(comparable(basis_of("per-dozen"), basis_of("each")));
    EXPECT_FALSE(comparable(basis_of("per-kg"), basis_of("per-l")));
    EXPECT_EQ(basis_of("per-bag").word, "bag");
    EXPECT_EQ(basis_of("per-100g").word, "g");
}

TEST(Bases, NoteWarningsNameTwoFamiliesAndNotesThatOnlyLookDifferent) {
    auto warned = [](const std::vector<Item>& items) {
        std::vector<groceryItem> records;
        for (const Item& i : items) records.push_back(make_item(i));
        return note_warnings(records);
    };
    Item egg{"eggs"};
    // Takes the item by value, so `egg` and `milk` keep their own notes and can be used again.
    auto with = [](Item i, const char* note) {
        i.comments = note;
        return i;
    };
    // The count is represented by "per-dozen" although "per-each" was added first, because the
    // notes are sorted before the first of each family is taken. The two count notes bring no
    // warning between themselves.
    EXPECT_EQ(warned({with(egg, "per-each"), with(egg, "per-dozen"), with(egg, "per-kg"),
                      with({"000000"}, "per-kg"), with({"000000"}, "-")}),
              std::vector<std::string>{"warning: \"eggs\" is recorded per-dozen (a count) and "
                                       "per-kg (a mass): plan compares only the purchases of one "
                                       "family with each other"});
    const std::string look_alike =
        ", which differ only by case, spelling or plural: plan takes them as different bases";
    // A basis of its own is no family: bag and tray are two notes, not two families.
    EXPECT_EQ(warned({with(egg, "per-tray"), with(egg, "Per-Trays"), with(egg, "per-box")}),
              std::vector<std::string>{"warning: \"eggs\" is recorded under \"Per-Trays\" and "
                                       "\"per-tray\"" +
                                       look_alike});
    // "carton" and "cartn" are one dropped letter apart and long enough for a slip to count; the
    // underscore falls away with the prefix.
    EXPECT_EQ(warned({with(egg, "per-carton"), with(egg, "per_cartn")}).size(), 1u);
    // "eachs" is not in the table, so one side is a basis of its own and the pair is compared
    // although "per-each" is a count.
    EXPECT_EQ(warned({with(egg, "per-each"), with(egg, "per-eachs")}).size(), 1u);
    // Bases of the table are no look-alikes of each other, nor are short words.
    EXPECT_TRUE(
        warned({with(egg, "per-lb"), with(egg, "per-lbs"), with(egg, "per-pound")}).empty());
    // Both are under four letters, and they differ in two of them.
    EXPECT_TRUE(warned({with(egg, "box"), with(egg, "bag")}).empty());
    // Look-alike notes of two different names are not compared with each other.
    EXPECT_TRUE(warned({with(egg, "per-tray"), with({"milk"}, "per-Tray")}).empty());
    // Names taken in any order, each note once however often and wherever it comes.
    Item milk{"milk"};
    // The names alternate, so the short memory of the current name is emptied and the repeats of
    // "per-l" and "per-each" must be found in the index. The result is by name, and for milk the
    // warning about families precedes the one about look-alikes. The single note of "zzzzzz" gives
    // none.
    EXPECT_EQ(
        warned({with(milk, "per-l"), with(egg, "per-each"), with(milk, "per-l"),
                with({"zzzzzz"}, "per-kg"), with(milk, "per-kg"), with(egg, "per-kg"),
                with(egg, "per-each"), with(milk, "per-Tray"), with(milk, "per-trays")}),
        (std::vector<std::string>{
            "warning: \"eggs\" is recorded per-each (a count) and per-kg (a mass): plan "
            "compares only the purchases of one family with each other",
            "warning: \"milk\" is recorded per-kg (a mass) and per-l (a volume): plan "
            "compares only the purchases of one family with each other",
            "warning: \"milk\" is recorded under \"per-Tray\" and \"per-trays\"" + look_alike}));
}

TEST(Bases, CheckWarnsBeforeTheCountAndStaysClean) {
    TempDir dir;
    write_file("grocdat3", file_bytes({{"000000"},
                                       {"eggs", "StoreA", "20250301", "E", 9, 0.25f, 3, "each"},
                                       {"eggs", "StoreB", "20250302", "E", 9, 4, 2, "per-kg"},
                                       {"zzzzzz"}}));
    ToolRun run = tool({"check"});
    // Warnings leave the status at 0. The count after them is 4, so it includes the records
    // "000000" and "zzzzzz" around the two purchases.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "warning: \"eggs\" is recorded each (a count) and per-kg (a mass): plan compares "
              "only the purchases of one family with each other\n"
              "4 records\n");
}

TEST(Bases, HistoryPerTakesOnlyAUnitOfTheTable) {
    TempDir dir;
    write_file("grocdat3", file_bytes({{"tea", "StoreA", "20250301", "E", 9, 0.5f, 5, "per-bag"},
                                       {"tea", "StoreB", "20250302", "E", 9, 20, 2, "per-kg"}}));
    // "bag" is refused even though a purchase carries the note "per-bag": the option needs a unit
    // that converts.
    ToolRun run = tool({"history", "tea", "--per", "bag"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "pantrovo-data: --per bag: not a unit of the table (each, dozen, g, kg, oz, lb, ml, "
              "l, ...)\n");
    // The cost of 20 per kg becomes 20 * 100 / 1000 = 2.000 per 100 g. The cost per bag cannot be
    // converted, so it is listed as recorded, at 0.500, and stays out of the summary by store and
    // the latest cheapest, where it would otherwise win.
    run = tool({"history", "tea", "--per", "per-100g"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "date      store   brand   per 100g  price paid  note\n"
              "20250301  StoreA  BrandX     0.500        5.00  per-bag (not converted)\n"
              "20250302  StoreB  BrandX     2.000        2.00  per-kg\n"
              "\n"
              "store   purchases  lowest   mean  highest  latest\n"
              "StoreB          1   2.000  2.000    2.000   2.000\n"
              "\n"
              "latest cheapest: StoreB at 2.000\n");
}

}  // namespace
