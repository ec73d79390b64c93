// Stored texts as the screen and the reports show them: a byte below 0x20 or
// 0x7f as '?', every other byte as it is, through every command that shows a
// record.
#include "store/shown_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "calendar/sweep.h"
#include "console/deletion.h"
#include "console/search.h"
#include "reports/item_count.h"
#include "reports/listing.h"
#include "reports/shopping.h"
#include "test_support.h"

namespace {

const std::string kRetitle = "\x1b]0;owned\x07";  // sets the terminal's title

struct Text {
    const char* what;
    std::string stored;
    std::string shown;
};

const Text kTexts[] = {
    {"plain", "milk", "milk"},
    {"UTF-8", "caf\xc3\xa9", "caf\xc3\xa9"},
    {"wide UTF-8", "\xe8\xb6\x85\xe5\xb8\x82", "\xe8\xb6\x85\xe5\xb8\x82"},
    {"OSC", kRetitle, "?]0;owned?"},
    {"CSI", "\x1b[2Jx", "?[2Jx"},
    {"DEL", "a\x7f", "a?"},
    {"C0 bytes", "\x01z\x1f", "?z?"},
    {"TAB and line end", "a\tb\nc", "a?b?c"},
    {"UTF-8 beside ESC", "\xc3\xa9\x1b", "\xc3\xa9?"},
};

TEST(ShownText, ControlBytesAsQuestionMarksAndTheRestAsItIs) {
    for (const Text& t : kTexts) {
        EXPECT_EQ(shown_text(t.stored), t.shown) << t.what;
        EXPECT_EQ(ShownText(t.stored).c_str(), t.shown) << t.what;
        EXPECT_EQ(has_control_byte(t.stored), t.stored != t.shown) << t.what;
    }
    // A text without a control byte is shown in place, never copied.
    const char clean[] = "caf\xc3\xa9";
    EXPECT_EQ(ShownText(clean).c_str(), clean);
    EXPECT_EQ(ShownText("").c_str()[0], '\0');
}

// A record holding `text` in every text field the commands show but the date.
Item record_of(const std::string& text) {
    Item f{text};
    f.store = text;
    f.comments = text;
    f.brand = text;
    return f;
}

// Choices 4 and 6: the full listing on the screen and in its report, and the
// search by store. Texts without control bytes come out as they went in.
TEST(ShownText, TheListingAndTheStoreSearchShowEachTextSafely) {
    for (const Text& t : kTexts) {
        if (t.stored.find_first_of("\t\n") != std::string::npos) continue;  // not one word
        const std::string& s = t.shown;
        {
            CommandRun run("k", {record_of(t.stored)});
            list(run.p);
            EXPECT_NE(run.con.output.find("\n  " + s + "  0.500  " + s + "  " + s + "  20250101  " +
                                          s + "  paid $1.00\n"),
                      std::string::npos)
                << t.what << ": " << run.con.output;
            EXPECT_NE(read_file("20250310.dat")
                          .find("\n  " + s + "  0.500 " + s + "  " + s + "  20250101  " + s +
                                " paid $1.00\n"),
                      std::string::npos)
                << t.what;
        }
        CommandRun run(t.stored + "\n", {record_of(t.stored)});
        find_store(run.p);
        EXPECT_NE(run.con.output.find("   " + s + " unit cost: 0.50 Purchased on: 20250101 at " +
                                      s + "\n"),
                  std::string::npos)
            << t.what << ": " << run.con.output;
    }
}

// True when `text` holds no byte below 0x20 but the line end, and no DEL.
bool only_line_ends(const std::string& text) {
    for (unsigned char c : text) {
        if (c != '\n' && is_control_byte(c)) return false;
    }
    return true;
}

// Every command that shows a record, over records named and sold as
// kRetitle: nothing on the screen or in a report holds a control byte, and
// the text is there as shown.
TEST(ShownText, NoCommandShowsAControlByteOnTheScreenOrInAReport) {
    const std::string& t = kRetitle;
    Item cheap = record_of(t), dear = record_of(t);
    dear.store = "x" + t;
    dear.cost = 0.75f;
    dear.paid = 2.0f;
    struct Command {
        const char* what;
        std::function<void(Pantry&)> run;
        std::string answers;
    };
    const Command commands[] = {
        {"choice 1, every matching item", findbest, "Eastside " + t + " quit\n0\n"},
        {"choice 1, best prices", findbest, "Eastside " + t + " quit\n1\n"},
        {"choice 3", deleteSingleItem, t + " 20250101 " + t + "\n"},
        {"choice 4", list, "kk"},
        {"choice 5", find_name, t + "\n"},
        {"choice 6", find_store, t + "\n"},
        {"choice 7", find_date, "20250101\n"},
        {"choice 8", write_list, "Eastside 2.9\n"},
        {"the sweep", remove_expired, "20250310 20250310\nkk"},
    };
    for (const Command& c : commands) {
        CommandRun run(c.answers, {cheap, dear});
        c.run(run.p);
        std::string all = run.con.output;
        for (const std::string& name : list_dir(run.dir.path())) {
            all += read_file(run.dir.file(name));
        }
        EXPECT_TRUE(only_line_ends(all)) << c.what << ": " << all;
        EXPECT_NE(all.find("?]0;owned?"), std::string::npos) << c.what << ": " << all;
    }
}

}  // namespace
