/*
 * Checks the free functions that read and write numbered-key lists in an IniFile: ASCII masks,
 * skip list, no-proxy hosts, rename rules, editors, queue site, transfer log and custom commands.
 * Each test either writes raw text or calls a writer, then compares the file text or the values
 * read back through a WriteThrough IniFile.
 */
#include "settings/SettingsLists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/CustomCommands.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

using Mode = IniFile::Mode;

TEST(SettingsLists, AsciiMasksGetAStarBeforeALeadingDot) {
    struct Case {
        const char* stored;
        const char* read;
    } cases[] = {{".txt", "*.txt"}, {".", "."}, {"*.C", "*.C"}, {"TXT", "TXT"}, {"..x", "*..x"}};
    TempDir dir;
    IniFile file(dir.File("q.ini"), Mode::WriteThrough);
    for (const auto& c : cases) {
        // Overwrites e1 on each round, so each read sees a one-element list.
        file.WriteString("Extensions", "e1", c.stored);
        EXPECT_EQ(ReadAsciiMasks(file), std::vector<std::string>{c.read}) << c.stored;
    }
}

TEST(SettingsLists, WritingAListReplacesTheWholeSection) {
    TempDir dir;
    dir.Write("q.ini",
              "[Extensions]\ne1=a\ne2=b\ne3=c\nCount=3\n[Skip]\ns1=x\ns5=stale\nEnabled=0\n"
              "[Editors]\ne1=.c,/bin/ed\n");
    IniFile file(dir.File("q.ini"), Mode::WriteThrough);
    // Each writer erases its section and appends it again at the end of the file, so the untouched
    // Editors section ends up first and the stale s5 vanishes.
    ASSERT_TRUE(WriteAsciiMasks(file, {"*.TXT"}));
    ASSERT_TRUE(WriteSkipList(file, {"*.o", "core"}, true));
    // Entries of six characters or fewer are dropped on write: "lan", "" and "abcdef" go, while
    // the seven-character "abcdefg" stays.
    ASSERT_TRUE(WriteNoProxyHosts(
        file, {"*.example.org", "lan", "", "abcdef", "abcdefg", "局域网主机名字"}));
    ASSERT_TRUE(WriteRenameRules(file, {".htm,.html"}));
    EXPECT_EQ(dir.Read("q.ini"),
              "[Editors]\ne1=.c,/bin/ed\n"
              "[Extensions]\ne1=*.TXT\nCount=1\n"
              "[Skip]\ns1=*.o\ns2=core\nEnabled=1\n"
              "[Proxy]\np1=*.example.org\np2=abcdefg\np3=局域网主机名字\n"
              "[Rename]\nr1=.htm,.html\n");
    EXPECT_EQ(ReadSkipList(file), (std::vector<std::string>{"*.o", "core"}));
    EXPECT_TRUE(ReadSkipEnabled(file));
}

TEST(SettingsLists, EditorEntriesSplitAtTheFirstComma) {
    struct Case {
        const char* entry;
        EditorEntry parsed;
    } cases[] = {
        {".htm;.html,/usr/bin/bluefish", {".htm;.html", "/usr/bin/bluefish"}},
        {".c,/opt/my,editor", {".c", "/opt/my,editor"}},
        {"/usr/bin/vim", {"", "/usr/bin/vim"}},
        {",/usr/bin/vim", {"", "/usr/bin/vim"}},
    };
    // Only the first comma splits, so a comma inside the path survives; with no comma, or a
    // leading one, the extension part is empty.
    for (const auto& c : cases) EXPECT_EQ(ParseEditorEntry(c.entry), c.parsed) << c.entry;

    TempDir dir;
    IniFile file(dir.File("q.ini"), Mode::WriteThrough);
    std::vector<EditorEntry> editors{{".txt", "/usr/bin/gedit"}, {".py;.pyw", "/usr/bin/idle"}};
    ASSERT_TRUE(WriteEditors(file, editors));
    EXPECT_EQ(ReadEditors(file), editors);
}

TEST(SettingsLists, QueueSiteAndTransferLog) {
    TempDir dir;
    dir.Write("q.ini", "[customlog]\nlogfile=/var/log/q.log\n");
    IniFile file(dir.File("q.ini"), Mode::WriteThrough);
    EXPECT_EQ(ReadTransferLogFile(file), "/var/log/q.log");
    EXPECT_EQ(ReadQueueSite(file), "");
    // A non-ASCII site name round-trips unchanged.
    ASSERT_TRUE(WriteQueueSite(file, "我的站点"));
    EXPECT_EQ(ReadQueueSite(file), "我的站点");
    ASSERT_TRUE(EraseQueueSite(file));
    // Erasing removes the whole Queue section, not just its value.
    EXPECT_FALSE(file.SectionExists("Queue"));
}

TEST(CustomCommands, StoredAsCaptionTemplateAndShortcutText) {
    TempDir dir;
    dir.Write("q.ini",
              "[Commands]\nc1=Chmod\np1=SITE CHMOD 644 %f\nk1=Ctrl+Shift+X\n"
              "c2=Exec\np2=SITE EXEC %d\nk2=\n"
              "c3=Ü\np3=NOOP\nk3=Ctrl+Shift+Ü\n"
              "c5=Lost\np5=NOOP\n");
    IniFile file(dir.File("q.ini"), Mode::WriteThrough);
    // Each command is a c/p/k triple with one index; reading stops at the first missing index, so
    // c5 after the gap at c4 is never read.
    std::vector<CustomCommand> commands = ReadCustomCommands(file);
    std::vector<CustomCommand> expected{
        {"Chmod", "SITE CHMOD 644 %f", "X"}, {"Exec", "SITE EXEC %d", ""}, {"Ü", "NOOP", "Ü"}};
    EXPECT_EQ(commands, expected);

    commands.erase(commands.begin());
    // Writing renumbers from 1 and stores a key letter as Ctrl+Shift+ text again, as k2 on disk
    // shows.
    ASSERT_TRUE(WriteCustomCommands(file, commands));
    EXPECT_EQ(dir.Read("q.ini"),
              "[Commands]\nc1=Exec\np1=SITE EXEC %d\nk1=\nc2=Ü\np2=NOOP\nk2=Ctrl+Shift+Ü\n");
    EXPECT_EQ(ReadCustomCommands(file), commands);
}

}  // namespace
}  // namespace quillon::test
