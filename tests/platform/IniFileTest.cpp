/*
 * Tests IniFile, which holds an INI file in memory, answers reads from it, and writes changes back
 * either at once (WriteThrough) or on Flush (Buffered). The tests fix how names match and how
 * numbers and lists are read. They check that unknown lines, comments and junk survive a rewrite,
 * and that names and values cannot add lines. They also check that files are replaced by rename
 * with an optional owner-only mode, and that a file which exists but cannot be read is never
 * overwritten.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "support/TempDir.h"
#include "support/UnreadableFile.h"

namespace quillon::test {
namespace {

using Mode = IniFile::Mode;

// Section and key names match without case and the first duplicate wins, both for keys (Timeout
// over TIMEOUT) and for whole sections; spaces around keys and values are trimmed.
TEST(IniFile, NamesCompareWithoutCaseAndFirstDuplicateWins) {
    TempDir dir;
    dir.Write("a.ini",
              "[Setup]\nTimeout=30\nTIMEOUT=99\n  Spaced Key  =  padded value  \n"
              "[setup]\nRetry=4\n[站点]\n端口=2121\n");
    IniFile ini(dir.File("a.ini"), Mode::Buffered);
    EXPECT_EQ(ini.ReadInteger("SETUP", "timeout", 0), 30);
    EXPECT_EQ(ini.ReadString("setup", "spaced key", ""), "padded value");
    // The second "[setup]" is shadowed by the first, as the classic reader does.
    EXPECT_EQ(ini.ReadInteger("Setup", "Retry", -1), -1);
    EXPECT_EQ(ini.ReadString("站点", "端口", ""), "2121");
    // Listings follow the same rule, so the duplicate section and the duplicate key are left out.
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"Setup", "站点"}));
    EXPECT_EQ(ini.KeyNames("SETUP"), (std::vector<std::string>{"Timeout", "Spaced Key"}));

    // A write changes only the first matching line, and Serialize gives back every other line as
    // it was read, padding included.
    ini.WriteString("SETUP", "timeout", "45");
    EXPECT_EQ(ini.Serialize(),
              "[Setup]\nTimeout=45\nTIMEOUT=99\n  Spaced Key  =  padded value  \n"
              "[setup]\nRetry=4\n[站点]\n端口=2121\n");
}

TEST(IniFile, IntegersAndBooleansReadLikeTheProfileReader) {
    TempDir dir;
    dir.Write(
        "n.ini",
        "[s]\nplain=42\nneg=-7\nspaced= 12 \nword=abc\nmixed=12abc\nempty=\nhuge=99999999999\n"
        "one=1\nzero=0\ntwo=2\nyes=yes\nbig64=5000000000\n");
    IniFile ini(dir.File("n.ini"), Mode::Buffered);
    struct Case {
        const char* key;
        int expected;
    } ints[] = {{"plain", 42}, {"neg", -7},  {"spaced", 12}, {"word", 5},
                {"mixed", 5},  {"empty", 5}, {"huge", 5},    {"absent", 5}};
    // ReadInteger falls back to the default for text, trailing garbage, an empty value, a missing
    // key and a value past the int range, while surrounding spaces are accepted.
    for (const auto& c : ints) EXPECT_EQ(ini.ReadInteger("s", c.key, 5), c.expected) << c.key;
    EXPECT_EQ(ini.ReadInt64("s", "big64", 0), 5000000000);
    EXPECT_TRUE(ini.ReadBool("s", "one", false));
    EXPECT_TRUE(ini.ReadBool("s", "two", false)) << "any non-zero integer is true";
    EXPECT_FALSE(ini.ReadBool("s", "zero", true));
    // ReadBool reads the value as an integer, so "yes" is neither true nor false and yields the
    // default.
    EXPECT_TRUE(ini.ReadBool("s", "yes", true)) << "a non-number reads as the default";
    EXPECT_FALSE(ini.ReadBool("s", "yes", false));

    ini.WriteBool("s", "flag", true);
    ini.WriteInteger("s", "count", -12);
    // WriteBool stores true as "1".
    EXPECT_EQ(ini.Value("s", "flag"), "1");
    EXPECT_EQ(ini.Value("s", "count"), "-12");
}

TEST(IniFile, NumberedListsStopAtTheFirstGapAndAreRewrittenWithoutGaps) {
    TempDir dir;
    dir.Write("l.ini",
              "[Extensions]\nCount=4\ne1=*.TXT\nE2=*.HTM\ne3=\ne4=*.PL\n; note\n\n[Next]\nx=1\n");
    IniFile ini(dir.File("l.ini"), Mode::Buffered);
    // ReadList reads e1, e2 and so on, with keys matched without case, and stops at the first
    // empty or missing entry, so the empty e3 hides e4.
    EXPECT_EQ(ini.ReadList("extensions", "e"), (std::vector<std::string>{"*.TXT", "*.HTM"}));

    ini.WriteList("Extensions", "E", {"*.C", "*.H"});
    // WriteList removes every numbered entry, including e4 after the gap. It then adds the new
    // ones, named with the prefix as given, after the section's last non-blank line, so the blank
    // line before [Next] stays in place.
    EXPECT_EQ(ini.Serialize(), "[Extensions]\nCount=4\n; note\nE1=*.C\nE2=*.H\n\n[Next]\nx=1\n");
    ini.WriteList("Extensions", "e", {});
    EXPECT_TRUE(ini.ReadList("Extensions", "e").empty());
    EXPECT_EQ(ini.ReadInteger("Extensions", "Count", 0), 4) << "other keys of the section stay";
}

TEST(IniFile, EraseKeyAndSection) {
    TempDir dir;
    dir.Write("e.ini", "[A]\nk=1\nK2=2\n[B]\nk=3\n[a]\nk=4\n");
    IniFile ini(dir.File("e.ini"), Mode::Buffered);
    // EraseKey works on the first [A], with K matched without case, and leaves K2 alone.
    ini.EraseKey("a", "K");
    EXPECT_FALSE(ini.KeyExists("A", "k"));
    EXPECT_TRUE(ini.KeyExists("A", "k2"));
    ini.EraseSection("a");
    EXPECT_FALSE(ini.SectionExists("A"));
    EXPECT_EQ(ini.Serialize(), "[B]\nk=3\n") << "every section of that name goes";
    // Erasing a section that does not exist still reports success.
    EXPECT_TRUE(ini.EraseSection("missing"));
}

TEST(IniFile, WriteThroughReachesTheFileAtOnceBufferedOnlyOnFlush) {
    TempDir dir;
    IniFile through(dir.File("through.ini"), Mode::WriteThrough);
    EXPECT_TRUE(through.WriteString("Setup", "Timeout", "60"));
    EXPECT_EQ(dir.Read("through.ini"), "[Setup]\nTimeout=60\n");

    IniFile buffered(dir.File("buffered.ini"), Mode::Buffered);
    buffered.WriteString("Site", "Host", "ftp.example.org");
    EXPECT_TRUE(buffered.Dirty());
    // access returning -1 with F_OK shows that the buffered file does not exist yet.
    EXPECT_EQ(access(dir.File("buffered.ini").c_str(), F_OK), -1) << "nothing written before Flush";
    EXPECT_TRUE(buffered.Flush());
    EXPECT_FALSE(buffered.Dirty());
    EXPECT_EQ(dir.Read("buffered.ini"), "[Site]\nHost=ftp.example.org\n");
}

TEST(IniFile, BatchGroupsWriteThroughChanges) {
    TempDir dir;
    IniFile ini(dir.File("b.ini"), Mode::WriteThrough);
    {
        // While the Batch lives, write-through changes stay in memory, and its destruction writes
        // them together.
        IniFile::Batch batch(ini);
        ini.WriteInteger("Setup", "A", 1);
        ini.WriteInteger("Setup", "B", 2);
        EXPECT_EQ(access(dir.File("b.ini").c_str(), F_OK), -1);
    }
    EXPECT_EQ(dir.Read("b.ini"), "[Setup]\nA=1\nB=2\n");
}

TEST(IniFile, WriteThroughFileNoticesChangesMadeByOthers) {
    TempDir dir;
    IniFile ini(dir.File("w.ini"), Mode::WriteThrough);
    ini.WriteString("Setup", "Font", "Sans");
    usleep(10000);
    dir.Write("w.ini", "[Setup]\nFont=Serif\nSize=12\n");
    // A write-through object picks up an outside rewrite before reading, and its next write keeps
    // the other writer's lines, changing only Size.
    EXPECT_EQ(ini.ReadString("Setup", "Font", ""), "Serif");
    ini.WriteInteger("Setup", "Size", 14);
    EXPECT_EQ(dir.Read("w.ini"), "[Setup]\nFont=Serif\nSize=14\n");
}

TEST(IniFile, UnknownLinesAndCommentsSurviveARewrite) {
    TempDir dir;
    std::string original =
        "; written by hand\r\n"
        "orphan line before any section\r\n"
        "[Known]\r\n"
        "kept = as it was \r\n"
        "line without equals\r\n"
        "[Unknown]\r\n"
        "=no key\r\n"
        "x=1\r\n";
    dir.Write("c.ini", original);
    IniFile ini(dir.File("c.ini"), Mode::Buffered);
    ini.WriteString("Known", "added", "yes");
    ini.Flush();
    // CRLF lines come back with LF, and orphan lines, lines without '=' and an empty key are all
    // kept. The new key goes after the last line of [Known] rather than at the end of the file.
    EXPECT_EQ(dir.Read("c.ini"),
              "; written by hand\norphan line before any section\n[Known]\nkept = as it was \n"
              "line without equals\nadded=yes\n[Unknown]\n=no key\nx=1\n");
}

TEST(IniFile, CorruptInputLoadsWhatItCan) {
    TempDir dir;
    std::string junk = "[Good]\nname=value\n";
    // The length argument keeps the embedded NUL bytes; the later search uses only the first nine
    // bytes, without the newline.
    junk += std::string("\x00\x01\xff\xfe[\x80=\x90\n", 10);
    junk += "[Broken header\nk=v\n";
    junk += std::string(200000, 'x') + "=long\n";
    junk += "[Last]\nfinal=no newline";
    dir.Write("j.ini", junk);
    IniFile ini(dir.File("j.ini"), Mode::Buffered);
    EXPECT_EQ(ini.ReadString("Good", "name", ""), "value");
    // An unterminated header still opens a section named by the rest of its line, a
    // 200000-character key is read in full, and a last line without a newline is kept and written
    // back with one.
    EXPECT_EQ(ini.ReadString("Broken header", "k", ""), "v");
    EXPECT_EQ(ini.ReadString("Last", "final", ""), "no newline");
    EXPECT_EQ(ini.ReadString("Broken header", std::string(200000, 'x'), ""), "long");
    ini.WriteString("Good", "name", "changed");
    ASSERT_TRUE(ini.Flush());
    std::string rewritten = dir.Read("j.ini");
    EXPECT_NE(rewritten.find(std::string("\x00\x01\xff\xfe[\x80=\x90\n", 9)), std::string::npos);
    EXPECT_NE(rewritten.find("[Broken header\n"), std::string::npos);
    EXPECT_NE(rewritten.find("final=no newline\n"), std::string::npos);
}

TEST(IniFile, NamesAndValuesCannotInjectLines) {
    TempDir dir;
    IniFile ini(dir.File("i.ini"), Mode::Buffered);
    ini.WriteString("Site]\n[Evil", "key=x\nother", "line1\r\nline2");
    ini.Flush();
    IniFile back(dir.File("i.ini"), Mode::Buffered);
    // In the section name ']' and the newline are dropped while '[' stays, giving Site[Evil. In
    // the key '=' and the newline are dropped, giving keyxother. In the value CR and LF each
    // become a space, giving two spaces.
    EXPECT_EQ(back.SectionNames(), (std::vector<std::string>{"Site[Evil"}));
    EXPECT_EQ(back.ReadString("Site[Evil", "keyxother", ""), "line1  line2");
}

TEST(IniFile, NamesThatNeedCleaningFindTheSectionAndKeyTheyWereStoredUnder) {
    struct Case {
        const char* section;
        const char* key;
        const char* storedHeader;
    } cases[] = {
        {"Site]", "Port", "[Site]"},  {"Si\rte", "Port", "[Site]"},
        {"Si\nte", "Port", "[Site]"}, {" [Site]] ", "Port", "[[Site]"},
        {"Site", "Po=rt", "[Site]"},  {"Site", "Po\r\nrt", "[Site]"},
        {"A]\r\nB", "k\n=", "[AB]"},
    };
    // Each dirty name is cleaned the same way on every call. For example " [Site]] " loses its
    // outer spaces and its ']' characters to become "[Site", stored under the header [[Site]. Two
    // writes plus another key must leave one header, and reads, listing and erasing must reach it
    // through the same cleaning.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        for (Mode mode : {Mode::Buffered, Mode::WriteThrough}) {
            TempDir dir;
            IniFile ini(dir.File("s.ini"), mode);
            ini.WriteInteger(c.section, c.key, 1);
            ini.WriteInteger(c.section, c.key, 2);
            ini.WriteString(c.section, "Other", "x");
            ini.Flush();
            std::string text = dir.Read("s.ini");
            size_t first = text.find(std::string(c.storedHeader) + "\n");
            ASSERT_NE(first, std::string::npos) << text;
            // Searching again from just after the first hit fails only when the header appears
            // once.
            EXPECT_EQ(text.find(c.storedHeader, first + 1), std::string::npos)
                << "one section, however often it is written:\n"
                << text;
            EXPECT_EQ(ini.ReadInteger(c.section, c.key, 0), 2);
            EXPECT_TRUE(ini.SectionExists(c.section));
            EXPECT_EQ(ini.KeyNames(c.section).size(), 2u);

            ini.EraseKey(c.section, c.key);
            EXPECT_FALSE(ini.KeyExists(c.section, c.key));
            ini.EraseSection(c.section);
            EXPECT_FALSE(ini.SectionExists(c.section));
        }
    }
}

TEST(IniFile, ReplacesAtomicallyWithOwnerOnlyPermissions) {
    TempDir dir;
    std::string path = dir.Write("sites.ini", "[Old]\nPass=secret\n");
    chmod(path.c_str(), 0644);
    struct stat before {};
    stat(path.c_str(), &before);
    IniFile ini(path, Mode::Buffered, /*ownerOnly=*/true);
    ini.WriteString("Old", "Pass", "other");
    ASSERT_TRUE(ini.Flush());
    struct stat after {};
    stat(path.c_str(), &after);
    // ownerOnly turns the earlier 0644 into 0600.
    EXPECT_EQ(after.st_mode & 0777, 0600u);
    EXPECT_NE(after.st_ino, before.st_ino) << "the file must be replaced by rename, not rewritten";

    IniFile fresh(dir.File("new.ini"), Mode::Buffered, true);
    fresh.WriteString("S", "k", "v");
    ASSERT_TRUE(fresh.Flush());
    struct stat created {};
    stat(dir.File("new.ini").c_str(), &created);
    EXPECT_EQ(created.st_mode & 0777, 0600u);

    // No temporary files are left behind.
    EXPECT_EQ(system(("test $(ls -A " + dir.path() + " | wc -l) -eq 2").c_str()), 0);
}

TEST(IniFile, SymbolicLinkSurvivesARewrite) {
    TempDir dir;
    dir.Write("real.ini", "[A]\nk=1\n");
    ASSERT_EQ(symlink("real.ini", dir.File("link.ini").c_str()), 0);
    // Writing through a symbolic link updates the file it points to and leaves the link a link.
    IniFile ini(dir.File("link.ini"), Mode::WriteThrough);
    ini.WriteInteger("A", "k", 2);
    struct stat st {};
    ASSERT_EQ(lstat(dir.File("link.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir.Read("real.ini"), "[A]\nk=2\n");
}

TEST(IniFile, UnwritableDirectoryReportsAndKeepsValues) {
    // Whichever way the write is made to fail, WriteString returns false with LastError set, and
    // the value still reads back from memory.
    if (geteuid() == 0) {
        // Root ignores permissions; a path under a regular file can never be written.
        TempDir dir;
        dir.Write("plainfile", "x");
        IniFile ini(dir.File("plainfile/quillon.ini"), Mode::WriteThrough);
        EXPECT_FALSE(ini.WriteString("Setup", "A", "1"));
        EXPECT_NE(ini.LastError().find("cannot write"), std::string::npos) << ini.LastError();
        EXPECT_EQ(ini.ReadString("Setup", "A", ""), "1");
        return;
    }
    TempDir dir;
    std::string ro = dir.File("ro");
    mkdir(ro.c_str(), 0500);
    IniFile ini(ro + "/quillon.ini", Mode::WriteThrough);
    EXPECT_FALSE(ini.WriteString("Setup", "A", "1"));
    EXPECT_FALSE(ini.LastError().empty());
    EXPECT_EQ(ini.ReadString("Setup", "A", ""), "1");
}

TEST(IniFile, FileThatExistsButCannotBeReadIsNeverWritten) {
    // This runs for every way MakeUnreadable offers and for both modes. A file that exists but
    // cannot be read gets a ReadError containing its path, every later write fails, and values
    // stay in memory for the run. The disk state never changes.
    for (Unreadable how : kEveryUnreadable) {
        for (Mode mode : {Mode::Buffered, Mode::WriteThrough}) {
            SCOPED_TRACE(Describe(how));
            TempDir dir;
            std::string path = dir.File("sites.ini");
            // Ways this environment cannot produce are skipped.
            if (!MakeUnreadable(path, how, "[Work]\nIP=ftp.example.com\n")) continue;
            std::string before = DiskState(path);

            IniFile ini(path, mode, true);
            EXPECT_NE(ini.ReadError().find("无法读取 " + path + ": "), std::string::npos)
                << ini.ReadError();
            EXPECT_EQ(ini.LastError(), ini.ReadError());
            EXPECT_FALSE(ini.Reload());

            bool written = ini.WriteString("_Groups_", "Import", "1");
            // Each call sits to the left of && so that it still runs after an earlier failure.
            written = ini.WriteList("_Groups_", "g", {"Personal"}) && written;
            written = ini.Flush() && written;
            EXPECT_FALSE(written);
            EXPECT_NE(ini.LastError().find(ini.ReadError()), std::string::npos) << ini.LastError();
            EXPECT_EQ(ini.ReadString("_Groups_", "g1", ""), "Personal") << "kept for the run";
            EXPECT_EQ(DiskState(path), before);
        }
    }
}

TEST(IniFile, MissingFileStartsEmptyWithoutError) {
    TempDir dir;
    IniFile ini(dir.File("quillon.ini"), Mode::WriteThrough);
    // A missing file is not a read error: it starts empty and the first write creates it.
    EXPECT_TRUE(ini.ReadError().empty());
    EXPECT_TRUE(ini.LastError().empty());
    EXPECT_TRUE(ini.WriteString("Setup", "A", "1"));
    EXPECT_EQ(dir.Read("quillon.ini"), "[Setup]\nA=1\n");
}

}  // namespace
}  // namespace quillon::test
