/*
 * Table-driven checks of small text helpers. They cover trailing path separators, reversible
 * password scrambling with random filler bytes, wildcard name masks in both case modes, and digit
 * extraction from size text. They also cover whole-text integer parsing, ASCII case-insensitive
 * comparison, and the escaping of server-supplied names before they reach a terminal.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/NameMask.h"
#include "platform/PasswordScramble.h"
#include "platform/Paths.h"
#include "platform/SizeText.h"
#include "platform/Text.h"

namespace quillon::test {
namespace {

TEST(IncludeTrailingSeparator, Table) {
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/home/u", "/home/u/"},
        {"/home/u/", "/home/u/"},
        {"/", "/"},
        {"", ""},
        {"a", "a"},
        {"C:\\dir", "C:\\dir\\"},
        {"C:\\dir\\", "C:\\dir\\"},
        {"ab", "ab\\"},
        {"a/b\\", "a/b\\/"},
    };
    // The table fixes the exact output for slash and backslash paths, including the one-character
    // and empty inputs that stay unchanged.
    for (const auto& c : cases) EXPECT_EQ(IncludeTrailingSeparator(c.path), c.expected) << c.path;
}

TEST(PasswordScramble, KnownBytesAndFillers) {
    unsigned fillers[] = {0, 8, 9, 48};  // map to 50, 59 (58 skipped), 60, 99
    size_t next = 0;
    // The scrambled text is a 0x7F byte followed by one scrambled byte and one filler byte per
    // input byte, so four input bytes give nine bytes; the fillers here come out as 50, 59, 60 and
    // 99.
    std::string s = ScramblePassword("ab:\xff", [&] { return fillers[next++ % 4]; });
    EXPECT_EQ(s, std::string("\x7f") + "v2" + "w;" + "O<" + std::string("\x14") + "c");
    EXPECT_EQ(UnscramblePassword(s), "ab:\xff");
    // An empty password still carries the leading 0x7F byte.
    EXPECT_EQ(ScramblePassword(""), "\x7f");
    EXPECT_EQ(UnscramblePassword("\x7f"), "");
}

TEST(PasswordScramble, RandomFillersStayInRangeAndAvoidColon) {
    std::set<char> seen;
    for (int round = 0; round < 200; ++round) {
        std::string s = ScramblePassword("secret password");
        ASSERT_EQ(s.size(), 1 + 2 * 15u);
        EXPECT_EQ(UnscramblePassword(s), "secret password");
        // Starting at index 2 and stepping by 2 visits only the filler bytes.
        for (size_t i = 2; i < s.size(); i += 2) {
            EXPECT_GE(s[i], 50);
            EXPECT_LE(s[i], 99);
            EXPECT_NE(s[i], ':');
            seen.insert(s[i]);
        }
    }
    // Fillers range over 50 to 99 without ':', which is 49 values, so more than 40 distinct ones
    // across 200 rounds shows that they vary.
    EXPECT_GT(seen.size(), 40u) << "fillers should vary";
}

TEST(PasswordScramble, ReadingAcceptsAnyFiller) {
    // Older files may carry ":" or any other filler byte.
    std::string scrambled = std::string("\x7f") + "v:w\x01";
    // Reading ignores the filler bytes, here ':' and 0x01, and a missing final filler still
    // decodes.
    EXPECT_EQ(UnscramblePassword(scrambled), "ab");
    EXPECT_EQ(UnscramblePassword(std::string("\x7f") + "v"), "a") << "a missing last filler";
}

TEST(NameMask, Table) {
    struct Case {
        const char* name;
        const char* mask;
        bool sensitive, insensitive;
    } cases[] = {
        {"readme.txt", "*.txt", true, true},
        {"README.TXT", "*.txt", false, true},
        {"readme", "*.*", true, true},
        {"", "*", true, true},
        {"", "?", false, false},
        {"a.b.c", "*.c", true, true},
        {"abc", "a?c", true, true},
        {"ac", "a?c", false, false},
        {"abc", "a*b*c", true, true},
        {"aXbYc", "a*b*c", true, true},
        {"abcd", "a*b*c", false, false},
        {"file.tar.gz", "*.gz", true, true},
        {"名称.txt", "??????.txt", true, true},  // masks work on bytes
        {"x", "", false, false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*c", false, false},
    };
    // '*' matches any run of bytes, including none, and '?' matches exactly one byte. So "*"
    // matches the empty name, "?" does not, and "*.*" matches a name without a dot; an empty mask
    // matches nothing here.
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesMask(c.name, c.mask, MaskCase::Sensitive), c.sensitive)
            << c.name << " " << c.mask;
        EXPECT_EQ(MatchesMask(c.name, c.mask, MaskCase::Insensitive), c.insensitive)
            << c.name << " " << c.mask;
    }
}

TEST(SizeTextToNumber, Table) {
    struct Case {
        const char* text;
        std::int64_t value;
    } cases[] = {
        {"1234", 1234},
        {"1,234", 1234},
        {"", 0},
        {"12/24", 1224},
        {"abc", 0},
        {"-5", -5},
        {" 42 ", 42},
        {"9,223,372,036,854,775,807", 9223372036854775807},
        {"99999999999999999999", 0},
        {"1.5 KB", 15},
    };
    // Digits are collected across commas, slashes, dots and spaces, so "1.5 KB" gives 15; text
    // without digits and values beyond the int64 range give 0.
    for (const auto& c : cases) EXPECT_EQ(SizeTextToNumber(c.text), c.value) << c.text;
}

TEST(Text, IntegerParsingIsWholeText) {
    EXPECT_EQ(ParseInt64("+7"), 7);
    // Integer parsing takes the whole text: one leading '+' is allowed, two signs or an inner
    // space fail, and ParseInt32 rejects values outside its range.
    EXPECT_FALSE(ParseInt64("+-7"));
    EXPECT_FALSE(ParseInt64("7 8"));
    EXPECT_FALSE(ParseInt32("3000000000"));
    // Comparison ignores case, so "abc" against "ABD" is decided by c before d and gives -1.
    EXPECT_EQ(CompareTextAscii("abc", "ABD"), -1);
    EXPECT_TRUE(SameTextAscii("Setup", "SETUP"));
}

TEST(Text, EscapeForTerminalDisarmsServerText) {
    struct Case {
        std::string text, shown;
    } cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"名称 with space.txt", "名称 with space.txt"},
        {"\x1b]0;owned\x07.txt", "\\033]0;owned\\007.txt"},  // retitles the terminal
        {"a\x1b[2Jb", "a\\033[2Jb"},                         // clears the screen
        {"tab\there\nnew\rline", "tab\\there\\nnew\\rline"},
        {"del\x7f", "del\\177"},
        {"c1\xc2\x9b"
         "31m",
         "c1\\302\\23331m"},                  // U+009B is a one-byte CSI
        {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},     // U+00A0 is printable
        {"bad\xff\xc3", "bad\\377\\303"},     // not UTF-8 at all
        {"\xed\xa0\x80", "\\355\\240\\200"},  // a surrogate
        {"back\\slash", "back\\\\slash"},
        {std::string("nul\0x", 5), "nul\\000x"},
    };
    // Control bytes, DEL, UTF-8 encoded C1 controls, invalid UTF-8 and surrogates become a
    // backslash with three octal digits, as ESC becomes \033. Tab, newline and CR use letter
    // escapes, a backslash is doubled, and printable UTF-8 passes unchanged.
    for (const auto& c : cases) EXPECT_EQ(EscapeForTerminal(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace quillon::test
