/*
 * Checks the console's line store: a bounded list of styled lines whose displayed rows come from a
 * Wrap callback. Its scroll position follows new lines only while it sits at the end, it trims the
 * oldest lines in batches once past the bound, and it cuts lines at 1024 bytes without splitting
 * UTF-8 characters. Copy and save turn doubled ampersands back into single ones. With URLText
 * enabled, each recognised word gets the link style and a recorded URL.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"
#include "support/TempDir.h"
#include "ui/ConsoleStore.h"
#include "ui/UrlRecognition.h"

namespace quillon::test {
namespace {

void AddNumbered(TConsoleStore& store, int from, int count) {
    for (int i = from; i < from + count; ++i) store.AddLine("line " + std::to_string(i), 0);
}

TEST(ConsoleStore, FullStoreDropsTheOldestInOneBatch) {
    TConsoleStore store;
    AddNumbered(store, 1, 500);
    EXPECT_EQ(store.LineCount(), 500u);
    store.AddLine("line 501", 0);
    ASSERT_EQ(store.LineCount(), 491u);
    EXPECT_EQ(store.Lines().front().Text, "line 11");
    EXPECT_EQ(store.Lines().back().Text, "line 501");
    EXPECT_EQ(store.TotalRows(), 491);
    std::size_t chars = 0;
    for (const auto& line : store.Lines()) chars += line.Text.size();
    EXPECT_EQ(store.TotalChars(), chars);

    // The next nine lines fit without another trim.
    AddNumbered(store, 502, 9);
    EXPECT_EQ(store.LineCount(), 500u);
}

TEST(ConsoleStore, LimitsAreCheckedAndAppliedAtOnce) {
    TConsoleStore store;
    // Out-of-range limits are ignored: 40000 keeps the bound at 500, and 201 or -1 keep a
    // MaxRemove of 10.
    store.SetMaxRecords(40000);
    EXPECT_EQ(store.MaxRecords(), 500);
    store.SetMaxRemove(201);
    EXPECT_EQ(store.MaxRemove(), 10);
    store.SetMaxRemove(-1);
    EXPECT_EQ(store.MaxRemove(), 10);

    AddNumbered(store, 1, 100);
    // Lowering the bound trims at once, so of 100 lines only the last five, 96 to 100, stay.
    store.SetMaxRecords(5);
    EXPECT_EQ(store.MaxRemove(), 5) << "lowering the bound below MaxRemove lowers it too";
    ASSERT_EQ(store.LineCount(), 5u);
    EXPECT_EQ(store.Lines().front().Text, "line 96");
    EXPECT_EQ(store.TotalRows(), 5);

    store.SetMaxRemove(5);  // must stay below MaxRecords
    EXPECT_EQ(store.MaxRemove(), 5);
    store.SetMaxRemove(0);
    EXPECT_EQ(store.MaxRemove(), 0);
    // At a bound of 5, a sixth line with MaxRemove 0 removes just one line, leaving five.
    store.AddLine("next", 0);
    EXPECT_EQ(store.LineCount(), 5u) << "MaxRemove 0 still removes one line";

    store.SetMaxRecords(0);
    store.AddLine("gone", 0);
    EXPECT_EQ(store.LineCount(), 0u);
    EXPECT_EQ(store.TotalRows(), 0);
    EXPECT_EQ(store.TotalChars(), 0u);
}

TEST(ConsoleStore, LongLinesAreCut) {
    TConsoleStore store;
    store.AddLine(std::string(3000, 'x'), 0);
    EXPECT_EQ(store.Lines().back().Text, std::string(1024, 'x'));

    // A cut never splits a multi-byte character.
    const std::string prefix(1023, 'a');
    // 1023 ASCII bytes plus a three-byte character would end at 1026, so the character and
    // everything after it go, leaving 1023.
    store.AddLine(prefix + "\xE6\x96\x87" + "tail", 0);
    EXPECT_EQ(store.Lines().back().Text, prefix);

    // Pieces count towards the same limit.
    store.Append(std::string(1000, 'p'), {});
    // 1000 bytes plus 100 more reach 1024 after 24 bytes of the second piece; the red style begins
    // at offset 1000.
    store.Append(std::string(100, 'q'), {Rgb(255, 0, 0), clWindow, 0});
    store.Commit();
    EXPECT_EQ(store.Lines().back().Text, std::string(1000, 'p') + std::string(24, 'q'));
    EXPECT_EQ(store.Lines().back().StyleAt(1010).ForeColor, Rgb(255, 0, 0));
}

TEST(ConsoleStore, EmptyLinesAreNotStored) {
    TConsoleStore store;
    // An empty line is not committed whatever its colour, and Commit with nothing pending commits
    // nothing.
    EXPECT_FALSE(store.AddLine("", Rgb(255, 0, 0)).Committed);
    EXPECT_FALSE(store.Commit().Committed);
    EXPECT_EQ(store.LineCount(), 0u);
}

TEST(ConsoleStore, WholeLineTakesColourAndControlBackground) {
    TConsoleStore store;
    // The one run at offset 0 takes the given text colour with the store's background and font
    // style.
    store.BackgroundColor = Rgb(1, 2, 3);
    store.FontStyle = fsBold;
    store.AddLine("230 Login successful.", Rgb(0, 0, 128));
    const auto& line = store.Lines().back();
    ASSERT_EQ(line.Styles.size(), 1u);
    EXPECT_EQ(line.Styles[0].first, 0u);
    EXPECT_EQ(line.Styles[0].second, (TConsoleStyle{Rgb(0, 0, 128), Rgb(1, 2, 3), fsBold}));
}

TEST(ConsoleStore, FollowsNewLinesOnlyWhileAtTheEnd) {
    TConsoleStore store;
    // Wrap reports rows per line, here two for text over ten bytes, so "short" and the longer line
    // make 3 rows, and the scroll position follows to 3. Scrolled back to 1, it stays put as rows
    // grow, and a position past the end is clamped to the row total of 4.
    store.Wrap = [](TConsoleLine& line) { return line.Text.size() > 10 ? 2 : 1; };
    auto first = store.AddLine("short", 0);
    EXPECT_TRUE(first.DrawNewLine);
    store.AddLine("a longer line here", 0);
    EXPECT_EQ(store.TotalRows(), 3);
    EXPECT_EQ(store.ScrollPos(), 3);

    store.SetScrollPos(1);
    auto later = store.AddLine("more", 0);
    EXPECT_FALSE(later.DrawNewLine);
    EXPECT_EQ(store.ScrollPos(), 1) << "a scrolled-back view stays where it is";
    EXPECT_EQ(store.TotalRows(), 4);

    store.SetScrollPos(99);
    EXPECT_EQ(store.ScrollPos(), 4);
    EXPECT_TRUE(store.AddLine("end", 0).DrawNewLine);
    EXPECT_TRUE(store.AddLine("fifth", 0).FullRepaint) << "every fifth line repaints everything";
    EXPECT_FALSE(store.AddLine("sixth", 0).FullRepaint);
}

TEST(ConsoleStore, TrimKeepsAScrolledBackViewOnTheSameLines) {
    TConsoleStore store;
    store.SetMaxRecords(20);
    AddNumbered(store, 1, 20);
    store.SetScrollPos(15);
    store.AddLine("line 21", 0);
    EXPECT_EQ(store.LineCount(), 11u);
    EXPECT_EQ(store.ScrollPos(), 5);
    EXPECT_EQ(store.Lines()[4].Text, "line 15");
}

TEST(ConsoleStore, UnmeasuredLinesAreStoredAndStillTrimmed) {
    TConsoleStore store;
    store.SetMaxRecords(10);
    store.SetMaxRemove(2);
    // Zero rows per line still stores each line: 11 lines pass the bound of 10 and two go, leaving
    // 9 lines and no rows.
    store.Wrap = [](TConsoleLine&) { return 0; };
    AddNumbered(store, 1, 11);
    EXPECT_EQ(store.LineCount(), 9u);
    EXPECT_EQ(store.TotalRows(), 0);
}

TEST(ConsoleStore, ClearCopyAndSave) {
    TConsoleStore store;
    // Copy joins lines with CR LF and gives nothing for an empty store. Save ends each line with
    // LF, appends when its flag is false and replaces when it is true, and fails for a missing
    // folder.
    EXPECT_FALSE(store.CopyAllText().has_value()) << "an empty console leaves the clipboard alone";
    store.AddLine("220 Welcome", 0);
    store.AddLine("USER test", 0);
    EXPECT_EQ(store.CopyAllText().value(), "220 Welcome\r\nUSER test\r\n");

    TempDir dir;
    const std::string file = dir.Write("log.txt", "old\n");
    ASSERT_TRUE(store.SaveToFile(file, false));
    EXPECT_EQ(dir.Read("log.txt"), "old\n220 Welcome\nUSER test\n");
    ASSERT_TRUE(store.SaveToFile(file, true));
    EXPECT_EQ(dir.Read("log.txt"), "220 Welcome\nUSER test\n");
    EXPECT_FALSE(store.SaveToFile(dir.File("missing/log.txt"), true));

    store.Clear();
    EXPECT_EQ(store.LineCount(), 0u);
    EXPECT_EQ(store.TotalChars(), 0u);
    EXPECT_EQ(store.TotalRows(), 0);
    EXPECT_EQ(store.ScrollPos(), 0);
    EXPECT_FALSE(store.CopyAllText().has_value());
}

TEST(ConsoleStore, AmpersandsAreCopiedAndSavedAsShown) {
    struct Case {
        std::string stored, shown;
    } cases[] = {{"R&&D", "R&D"}, {"a && b", "a & b"}, {"&&&&", "&&"}, {"tail&", "tail&"}};
    // Each "&&" becomes one "&" reading left to right, so "&&&&" gives "&&", and a lone "&" stays.
    for (const auto& c : cases) EXPECT_EQ(UnescapeAmpersands(c.stored), c.shown) << c.stored;

    // The log function doubles every "&" before a line is stored.
    TConsoleStore store;
    store.AddLine("226 R&&D && more", 0);
    EXPECT_EQ(store.CopyAllText().value(), "226 R&D & more\r\n");
    TempDir dir;
    ASSERT_TRUE(store.SaveToFile(dir.File("log.txt"), true));
    EXPECT_EQ(dir.Read("log.txt"), "226 R&D & more\n");
}

TEST(UrlRecognition, WordShapes) {
    struct Case {
        const char* word;
        bool url;
    } cases[] = {
        {"www.example.com", true},
        {"www.ab", false},  // no dot from position 5 on
        {"www.a.b", true},
        {"www.x", false},  // five characters
        {"http://ftp.example.org/pub/", true},
        {"http://a.b", true},
        {"http://ab", false},
        {"https://www.example.org", false},  // only the plain web prefix counts
        {"HTTP://WWW.EXAMPLE.ORG", false},   // prefixes are case-sensitive
        {"ftp://host.example.net/", true},
        {"ftp://a.b", true},
        {"ftp://ab.", false},  // ends with a dot
        {"ftp.example.net", true},
        {"ftp.ab", false},
        {"news:comp.os", true},
        {"news:.comp", false},  // no dot from position 6 on
        {"news:a.bc", true},
        {"user@example.com", true},
        {"mailto:user@example.com", true},
        {"@user.example.com", false},
        {"a.b@cd.ef", false},  // first dot before position 3
        {"ab@c.de", true},
        {"abc@de.fg", true},
        {"user@localhost", false},
        {"192.168.1.10", true},
        {"255.255.255.255", true},
        {"256.1.1.1", false},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"1.2.3.1234", false},
        {"10.0.0.1a", false},
        {"www..example.com", false},
        {".www.example.com", false},
        {"(www.example.com)", false},
        {"www.example.com;", false},
        {"www.exa|mple.com", false},
        {"www.example.com!", false},
        {"www.exam\xC3\xA9.com", false},
        {"plain", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsUrlWord(c.word), c.url) << c.word;
}

TEST(UrlRecognition, MarkedWordsGetTheLinkStyleAndTheOldStyleResumes) {
    TConsoleStore store;
    store.URLText.Enabled = true;
    const TColor red = Rgb(255, 0, 0);
    // After "see ", the web word spans offsets 4 to 18 and the address 24 to 31. Both take a blue
    // underlined style on the window background, and red resumes right after each.
    store.AddLine("see www.example.com and 10.0.0.1 now", red);
    const auto& line = store.Lines().back();
    const TConsoleStyle normal{red, clWindow, 0};
    const TConsoleStyle link{Rgb(0, 0, 255), clWindow, fsUnderline};
    EXPECT_EQ(line.StyleAt(0), normal);
    EXPECT_EQ(line.StyleAt(4), link);
    EXPECT_EQ(line.StyleAt(18), link);
    EXPECT_EQ(line.StyleAt(19), normal);
    EXPECT_EQ(line.StyleAt(24), link);
    EXPECT_EQ(line.StyleAt(32), normal);
    EXPECT_EQ(line.UrlAt(10).value_or(""), "www.example.com");
    EXPECT_EQ(line.UrlAt(25).value_or(""), "10.0.0.1");
    EXPECT_FALSE(line.UrlAt(2).has_value());

    store.AddLine("ftp.example.net", 0);
    EXPECT_EQ(store.Lines().back().UrlAt(0).value_or(""), "ftp.example.net");

    store.URLText.Enabled = false;
    store.AddLine("www.example.com", 0);
    EXPECT_TRUE(store.Lines().back().Urls.empty());
}

TEST(UrlRecognition, StyleChangeInsideALinkDoesNotLeakPastIt) {
    TConsoleLine line;
    line.Text = "go www.example.com x";
    line.Styles = {{0, {1, 2, 0}}, {8, {3, 4, fsBold}}};
    // The bold run at 8 lies inside the word, which spans 3 to 17. After marking, that offset is
    // link blue, the bold style resumes after the word, and three runs remain.
    MarkUrls(line, TURLData{});
    EXPECT_EQ(line.StyleAt(19), (TConsoleStyle{3, 4, fsBold}))
        << "the style in force at the end of the word resumes after it";
    EXPECT_EQ(line.StyleAt(8).ForeColor, Rgb(0, 0, 255));
    EXPECT_EQ(line.Styles.size(), 3u);
}

}  // namespace
}  // namespace quillon::test
