// The console's reads: words, lines, menu numbers, numbers refused and asked again.
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

// Leading blanks of each kind go with the word that follows them: space, tab, carriage return,
// line feed, vertical tab and form feed. End of input before a word begins throws InputEnded
// rather than giving an empty word.
TEST(Console, WordsSkipWhiteSpaceAndLeaveTheirEnd) {
    StringConsole con(" \t\r\n\v\fmilk BrandX\nnext");
    EXPECT_EQ(read_word(con), "milk");
    EXPECT_EQ(read_word(con), "BrandX");
    EXPECT_EQ(con.get(), '\n');  // the line end after a word is left unread
    EXPECT_EQ(read_word(con), "next");
    EXPECT_THROW(read_word(con), InputEnded);
}

TEST(Console, AWordIsReadWholeHoweverLong) {
    std::string longword(5000, 'x');
    StringConsole con(longword + " after");
    EXPECT_EQ(read_word(con), longword);
    EXPECT_EQ(read_word(con), "after");
}

// The kept part is 65536 bytes, so the 'a' at index 65535 is the last one kept. The rest of the
// 196613-byte word must still be read off, or it would come back as the next word.
TEST(Console, OfAnEndlessAnswerOnly64KiBAreKeptAndTheRestIsConsumed) {
    const std::size_t kept = 64 * 1024;
    std::string huge(3 * kept + 5, 'w');
    huge[kept - 1] = 'a';
    huge[kept] = 'b';  // the first byte dropped
    StringConsole con(huge + " after\n" + huge + "\nlast\n");
    std::string word = read_word(con);
    EXPECT_EQ(word.size(), kept);
    EXPECT_EQ(word.back(), 'a');
    EXPECT_EQ(read_word(con), "after");
    // The word read left the line feed after "after" unread, so this line is empty.
    EXPECT_EQ(read_line(con), "");
    EXPECT_EQ(read_line(con).size(), kept);
    EXPECT_EQ(read_line(con), "last");
}

TEST(Console, LinesAreReadWholeAndEndOfInputThrows) {
    std::string longline(10000, '7');
    StringConsole con("\n" + longline + "\nlast");
    EXPECT_EQ(read_line(con), "");
    EXPECT_EQ(read_line(con), longline);
    EXPECT_EQ(read_line(con), "last");
    EXPECT_THROW(read_line(con), InputEnded);
}

// 65537 is 0x10001 and leaves 1, while 32768 is 0x8000 and turns negative as a signed 16-bit
// value. A line without a leading number gives 0.
TEST(Console, MenuNumbersKeepTheLow16Bits) {
    const struct {
        const char* line;
        int value;
    } cases[] = {
        {"", 0},        {"abc", 0},
        {"7", 7},       {" +7", 7},
        {"7x", 7},      {"-1", -1},
        {"14", 14},     {"65537", 1},
        {"65536", 0},   {"32768", -32768},
        {"\t 13 ", 13}, {"99999999999999999999999", -1},  // saturates at LONG_MAX
    };
    for (const auto& c : cases)
        EXPECT_EQ(menu_number(c.line), c.value) << "line '" << c.line << "'";
}

// The first four words are refused, each with its reason, and a fifth prompt takes +5. Both ends
// of the range are checked from outside, and -32768 itself is accepted.
TEST(Console, IntegersOutsideTheirFieldOrNotNumbersAreAskedAgain) {
    StringConsole con("abc 12x 40000 -32769 +5 -32768");
    EXPECT_EQ(read_int(con, "n? "), 5);
    EXPECT_EQ(con.output,
              "n? \n  a whole number, please\n"
              "n? \n  a whole number, please\n"
              "n? \n  a number from -32768 to 32767, please\n"
              "n? \n  a number from -32768 to 32767, please\n"
              "n? ");
    EXPECT_EQ(read_int(con, ""), -32768);
    EXPECT_THROW(read_int(con, ""), InputEnded);
}

// A number with anything left over, such as 1.5x, is refused whole instead of being read as 1.5.
// The values expected are exact in binary, so they can be compared for equality.
TEST(Console, FloatsMustConvertWhole) {
    StringConsole con("1.5x . 2.5e1 -0.25");
    EXPECT_EQ(read_float(con, "f? "), 25.0f);
    EXPECT_EQ(con.output, "f? \n  a number, please\nf? \n  a number, please\nf? ");
    EXPECT_EQ(read_float(con, ""), -0.25f);
    EXPECT_THROW(read_float(con, ""), InputEnded);
}

// peek() leaves 'b' in place for the second wait to take. The third wait finds no byte but is
// counted all the same.
TEST(Console, KeyWaitTakesOneByteAndReturnsAtEnd) {
    StringConsole con("ab");
    con.wait_key();
    EXPECT_EQ(con.peek(), 'b');
    con.wait_key();
    con.wait_key();  // at the end of input: returns at once
    EXPECT_EQ(con.key_waits, 3);
    EXPECT_EQ(con.peek(), -1);
}
