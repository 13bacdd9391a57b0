/*
 * Checks the site queue file, a text with a [HOSTINFO] section of KEY=value lines and a [FILES]
 * section of quoted four-field entries: kind number, source, size and target. SaveSiteQueue writes
 * it and refuses anything that would read back differently. ParseSiteQueueFile turns text into
 * optional host fields, entries and log lines. LoadSiteQueue strips a "QUEUE=" prefix, reads the
 * file, replaces the queue and says whether to connect. Dial-up is never available, so a dial
 * entry only adds a log line.
 */
#include "transfer/SiteQueueFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QueueHelpers.h"
#include "platform/PasswordScramble.h"
#include "support/TempDir.h"
#include "transfer/DialUp.h"
#include "transfer/QueueFileText.h"

namespace quillon::test {
namespace {

// All four kinds, with spaces, non-ASCII names and double quotes inside fields, so a round trip
// covers the awkward characters.
const std::vector<TQueueEntry> kEntries = {
    {qkFolderDownload, "/pub/my docs", "", "/home/u/my docs/"},
    {qkFileDownload, "/pub/报告 2024.txt", "1,234,567", "/home/u/报告 2024.txt"},
    {qkFolderUpload, "/home/u/相册", "", "~/相册/"},
    {qkFileUpload, "/home/u/say \"hi\"", "12", "/incoming/say \"hi\""},
};

// Every host field is set, so the round trip checks each key.
TSiteQueueHost FullHost() {
    TSiteQueueHost host;
    host.host = "ftp.example.com";
    host.port = "2121";
    host.user = "张三";
    host.password = "p=ss 密码";
    host.dialEntry = "Office";
    host.hangUpAfter = true;
    host.quitAfter = true;
    return host;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (auto line : QueueFileLines(text)) lines.emplace_back(line);
    return lines;
}

TEST(SiteQueueRoundTrip, HostDataAndEntriesComeBack) {
    TempDir dir;
    std::string path = dir.File("job.qsq");
    std::string error;
    ASSERT_TRUE(SaveSiteQueue(path, FullHost(), kEntries, error)) << error;

    TTransferQueue queue = LetterQueue("xy", {});
    TQueueLog log;
    // The argument carries the "QUEUE=" prefix, which is stripped before the file is read.
    TSiteQueueLoad load = LoadSiteQueue("QUEUE=" + path, queue, log);
    ASSERT_TRUE(load.read);
    EXPECT_EQ(queue.Entries(), kEntries) << "loading a site queue replaces the queue";
    EXPECT_EQ(load.file.host, "ftp.example.com");
    EXPECT_EQ(load.file.port, "2121");
    EXPECT_EQ(load.file.user, "张三");
    EXPECT_EQ(load.file.password, "p=ss 密码");
    EXPECT_EQ(load.file.dialEntry, "Office");
    EXPECT_TRUE(load.file.hangUpAfter);
    EXPECT_TRUE(load.file.quitAfter);
    EXPECT_TRUE(load.connect);
    // One line announces the load and one reports that the dial entry cannot be dialled.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].Text, "正载入站点队列文件...");
    EXPECT_EQ(log[1].Text, DialUpUnavailableLine("Office"));
}

TEST(SiteQueueFormatting, LinesInTheirOrderWithThePasswordScrambled) {
    // One entry gives eleven lines: the section head, seven host keys, a blank line, [FILES] and
    // the entry. The password is stored scrambled and has to unscramble to the original.
    std::vector<std::string> lines = Lines(FormatSiteQueueFile(FullHost(), {kEntries[3]}));
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "[HOSTINFO]");
    EXPECT_EQ(lines[1], "HOST=ftp.example.com");
    EXPECT_EQ(lines[2], "PORT=2121");
    EXPECT_EQ(lines[3], "USER=张三");
    ASSERT_EQ(lines[4].substr(0, 5), "PASS=");
    EXPECT_NE(lines[4].substr(5), "p=ss 密码");
    EXPECT_EQ(UnscramblePassword(lines[4].substr(5)), "p=ss 密码");
    EXPECT_EQ(lines[5], "DIAL=Office");
    EXPECT_EQ(lines[6], "HANGUP=YES");
    EXPECT_EQ(lines[7], "QUIT=YES");
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[9], "[FILES]");
    // Quotes inside a field are written as they are, not doubled, so a field holding a quote
    // followed by a comma would split on reading; save refuses such an entry.
    EXPECT_EQ(lines[10], "\"3\",\"/home/u/say \"hi\"\",\"12\",\"/incoming/say \"hi\"\"");
}

TEST(SiteQueueFormatting, OptionalLinesOnlyWhenTheyCarrySomething) {
    // PORT is left out when empty or "21", and DIAL when empty or "<无>", the name that stands for
    // no dial entry; an anonymous host writes neither USER nor PASS.
    struct Case {
        const char* port;
        bool anonymous;
        const char* dial;
        std::vector<std::string> lines;
    } cases[] = {
        {"", true, "", {"[HOSTINFO]", "HOST=h", "", "[FILES]"}},
        {"21", true, "<无>", {"[HOSTINFO]", "HOST=h", "", "[FILES]"}},
        {"2121", true, "", {"[HOSTINFO]", "HOST=h", "PORT=2121", "", "[FILES]"}},
        {"", false, "", {"[HOSTINFO]", "HOST=h", "USER=u", "PASS=\x7f", "", "[FILES]"}},
    };
    for (const auto& c : cases) {
        TSiteQueueHost host;
        host.host = "h";
        host.port = c.port;
        host.anonymous = c.anonymous;
        host.user = "u";
        host.dialEntry = c.dial;
        EXPECT_EQ(Lines(FormatSiteQueueFile(host, {})), c.lines) << c.port << " " << c.dial;
    }
}

TEST(SiteQueueParsing, QuitAndHangUpActWhateverTheirValue) {
    // The mere presence of a QUIT or HANGUP key, in any letter case, sets the flag even with NO, 0
    // or an empty value; a longer key such as QUITS does not count.
    struct Case {
        const char* text;
        bool quit;
        bool hangUp;
    } cases[] = {
        {"QUIT=NO\n", true, false}, {"quit=0\n", true, false},     {"HANGUP=NO\n", false, true},
        {"Hangup=\n", false, true}, {"QUITS=YES\n", false, false}, {"HOST=h\n", false, false},
    };
    for (const auto& c : cases) {
        TSiteQueueFile file = ParseSiteQueueFile(c.text, "f");
        EXPECT_EQ(file.quitAfter, c.quit) << c.text;
        EXPECT_EQ(file.hangUpAfter, c.hangUp) << c.text;
    }
}

TEST(SiteQueueParsing, KeysCompareWithoutCaseAndAnEmptyHostGivesNoHost) {
    // An empty HOST value leaves the host unset, a value keeps everything after the first "=", and
    // a missing PASS leaves the password unset.
    TSiteQueueFile file =
        ParseSiteQueueFile("[hostinfo]\nhost=\nUser=u=v\nport=990\ndial=Home\n[files]\n", "f");
    EXPECT_FALSE(file.host.has_value());
    EXPECT_EQ(file.user, "u=v");
    EXPECT_EQ(file.port, "990");
    EXPECT_EQ(file.dialEntry, "Home");
    EXPECT_FALSE(file.password.has_value());
}

TEST(SiteQueueHostile, BadEntryLinesAreIgnoredWithOneLineNamingTheFile) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<TQueueEntry> entries;
        size_t ignored;
    } cases[] = {
        {"three fields", "\"1\",\"/a\",\"1\"\n", {}, 1},
        {"five fields", "\"1\",\"/a\",\"1\",\"/b\",\"x\"\n", {}, 1},
        {"kind 7", "\"7\",\"/pub/a\",\"1\",\"/b/a\"\n", {}, 1},
        {"kind 12", "\"12\",\"/pub/a\",\"1\",\"/b/a\"\n", {}, 1},
        {"no digits reads as kind 0",
         "\"x\",\"/pub/a\",\"\",\"/b/a/\"\n",
         {{qkFolderDownload, "/pub/a", "", "/b/a/"}},
         0},
        {"leading digits",
         "\"3rd\",\"/h/a\",\"1\",\"/p/a\"\n",
         {{qkFileUpload, "/h/a", "1", "/p/a"}},
         0},
        {"lone quote", "\"\n", {}, 1},
        {"megabyte line", "\"1\",\"" + std::string(1 << 20, 'a') + "\",\"1\",\"/b\"\n", {}, 1},
        {"CR LF",
         "\"1\",\"/pub/a\",\"1\",\"/b/a\"\r\n",
         {{qkFileDownload, "/pub/a", "1", "/b/a"}},
         0},
        {"byte one in a field", "\"1\",\"/pub/a\x01z\",\"1\",\"/b/a\"\n", {}, 1},
        {"invalid UTF-8",
         "\"1\",\"/pub/\xff\xc3\",\"1\",\"/b/\x80\"\n",
         {{qkFileDownload, "/pub/\xff\xc3", "1", "/b/\x80"}},
         0},
        {"queue-file line", "1\x01/pub/a\x01\x01/b\n", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSiteQueueFile file = ParseSiteQueueFile("[FILES]\n" + c.text, "s.qsq");
        EXPECT_EQ(file.entries, c.entries);
        if (c.ignored == 0) {
            EXPECT_TRUE(file.log.empty());
        } else {
            ASSERT_EQ(file.log.size(), 1u);
            EXPECT_NE(file.log[0].Text.find("s.qsq: 忽略了 1 个无效行 (第一个在第 2 行)"),
                      std::string::npos)
                << file.log[0].Text;
        }
    }
}

TEST(SiteQueueSave, RefusesWhatWouldReadBackDifferently) {
    TempDir dir;
    std::string path = dir.File("job.qsq");
    std::string error;
    ASSERT_TRUE(SaveSiteQueue(path, FullHost(), kEntries, error)) << error;
    std::string old = dir.Read("job.qsq");

    // A line break in the host would add a QUIT line, a password that scrambles to a line feed
    // would end its line early, and a quote then a comma would split a field. Each of these is
    // refused, and the saved file stays as it was.
    TSiteQueueHost lineBreak = FullHost();
    lineBreak.host = "h\nQUIT=YES";
    TSiteQueueHost badPassword = FullHost();
    badPassword.password = "\xf5";  // scrambles to a line feed
    std::vector<TQueueEntry> quoteComma = {{qkFileDownload, "/pub/\"a\",b", "1", "/t/x"}};
    EXPECT_FALSE(SaveSiteQueue(path, lineBreak, kEntries, error));
    EXPECT_FALSE(SaveSiteQueue(path, badPassword, kEntries, error));
    EXPECT_FALSE(SaveSiteQueue(path, FullHost(), quoteComma, error));
    EXPECT_NE(error.find("/pub/\"a\",b"), std::string::npos) << error;
    EXPECT_EQ(dir.Read("job.qsq"), old);

    // An anonymous host writes no password, so the same bad password no longer matters.
    badPassword.anonymous = true;
    EXPECT_TRUE(SaveSiteQueue(path, badPassword, kEntries, error)) << "no password is written";
}

TEST(SiteQueueLoad, ConnectsOnlyWithEntriesAndAHost) {
    TempDir dir;
    // Connecting needs both at least one entry and a host; these texts have no section heads at
    // all.
    struct Case {
        const char* text;
        bool connect;
    } cases[] = {
        {"HOST=h\n\"1\",\"/pub/a\",\"1\",\"/b/a\"\n", true},
        {"\"1\",\"/pub/a\",\"1\",\"/b/a\"\n", false},
        {"HOST=h\n", false},
    };
    for (const auto& c : cases) {
        std::string path = dir.Write("c.qsq", c.text);
        TTransferQueue queue;
        TQueueLog log;
        EXPECT_EQ(LoadSiteQueue("queue=" + path, queue, log).connect, c.connect) << c.text;
    }
}

TEST(SiteQueueLoad, AFileThatCannotBeReadLeavesTheQueueAlone) {
    TempDir dir;
    TTransferQueue queue = LetterQueue("abc", {});
    TQueueLog log;
    // A path without the prefix is used as it is. The load reports failure and leaves the three
    // entries, and its second log line is an error naming the file.
    TSiteQueueLoad load = LoadSiteQueue(dir.File("missing.qsq"), queue, log);
    EXPECT_FALSE(load.read);
    EXPECT_EQ(Letters(queue), "abc");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[1].IsError);
    EXPECT_NE(log[1].Text.find("missing.qsq"), std::string::npos);
}

TEST(SiteQueuePathArgument, TheQueuePrefixGoesInAnyCase) {
    // The prefix is removed only at the very start, in any letter case; "QUEUE=" later in a path
    // stays.
    EXPECT_EQ(SiteQueuePath("QUEUE=/a/b.qsq"), "/a/b.qsq");
    EXPECT_EQ(SiteQueuePath("Queue=/a/b.qsq"), "/a/b.qsq");
    EXPECT_EQ(SiteQueuePath("/a/QUEUE=b.qsq"), "/a/QUEUE=b.qsq");
}

TEST(DialUp, NothingIsEverDialledOrActive) {
    // Every dial-up query reports false, the only entry name is "<无>", and the notice line quotes
    // the entry name.
    EXPECT_FALSE(DialUpSupported());
    EXPECT_FALSE(IsDialUpConnectionActive());
    EXPECT_FALSE(HangUpDialUpConnection());
    EXPECT_EQ(DialUpEntryNames(), std::vector<std::string>{"<无>"});
    std::string line = DialUpUnavailableLine("Office");
    EXPECT_NE(line.find("\"Office\""), std::string::npos);
    EXPECT_NE(line.find("直接连接"), std::string::npos);
}

}  // namespace
}  // namespace quillon::test
