/*
 * Tests the queue file, one line per entry with four fields separated by byte 0x01: kind number,
 * source, size text, target. SaveQueueFile writes entries, LoadQueueFile appends what it reads
 * after entries already queued, and ParseQueueFile and FormatQueueFile convert between text and
 * entries. A failed save leaves any old file as it was, an unreadable or oversized file adds
 * nothing and logs one error, and a damaged line costs at most the lines from it on.
 * DetectQueueFileFormat tells this format from the site-queue format and from unknown text.
 */
#include "transfer/QueueFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "QueueHelpers.h"
#include "support/TempDir.h"
#include "support/UnreadableFile.h"
#include "transfer/QueueFileFormat.h"

namespace quillon::test {
namespace {

// Covers all four kinds, spaces, non-ASCII names, quotes and bytes that are not valid UTF-8, so
// the round trip must be byte-exact.
const std::vector<TQueueEntry> kVaried = {
    {qkFolderDownload, "/pub/my docs", "", "/home/u/my docs/"},
    {qkFileDownload, "/pub/报告 2024.txt", "1,234,567", "/home/u/报告 2024.txt"},
    {qkFolderUpload, "/home/u/相册", "", "~/相册/"},
    {qkFileUpload, "/home/u/a \"b\".c", "12", "/incoming/a \"b\".c"},
    {qkFileUpload, "/home/u/bytes \xff\xfe.bin", "0", "/incoming/bytes \xff\xfe.bin"},
};

TEST(QueueFileRoundTrip, EntriesComeBackExactlyAfterThoseAlreadyQueued) {
    TempDir dir;
    std::string path = dir.File("saved.qqf");
    std::string error;
    ASSERT_TRUE(SaveQueueFile(path, kVaried, error)) << error;

    // Two entries already queued, so the loaded ones must start at index 2 and "xy" must stay in
    // front.
    TTransferQueue queue = LetterQueue("xy", {});
    TQueueLog log;
    TQueueLoadResult result = LoadQueueFile(path, queue, log);
    EXPECT_EQ(result.loaded, kVaried.size());
    EXPECT_FALSE(result.damaged);
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(queue.Count(), 2 + kVaried.size());
    EXPECT_EQ(Letters(queue).substr(0, 2), "xy");
    EXPECT_EQ(std::vector<TQueueEntry>(queue.Entries().begin() + 2, queue.Entries().end()),
              kVaried);
}

// qkFileUpload is written as kind 3, and the comma in "1,2" needs no escaping because the field
// separator is byte 0x01.
TEST(QueueFileFormatting, FourFieldsSeparatedByByteOnePerLine) {
    EXPECT_EQ(FormatQueueFile({{qkFileUpload, "/a b", "1,2", "/t/a b"}}),
              std::string("3\x01/a b\x01") + "1,2\x01/t/a b\n");
}

TEST(QueueFileSave, ANameWithCharactersOtherSystemsRefuseIsKept) {
    TempDir dir;
    std::string error;
    // '?' and ':' in the file name are written as given; the saved text parses back to the same
    // entries.
    ASSERT_TRUE(SaveQueueFile(dir.File("what?now:.qqf"), kVaried, error)) << error;
    EXPECT_EQ(ParseQueueFile(dir.Read("what?now:.qqf"), "x").entries, kVaried);
}

TEST(QueueFileSave, EmptyPathWritesNothingAndMissingFileLoadsNothing) {
    std::string error;
    // An empty path counts as success and writes nothing.
    EXPECT_TRUE(SaveQueueFile("", kVaried, error));
    TempDir dir;
    TTransferQueue queue;
    TQueueLog log;
    TQueueLoadResult result = LoadQueueFile(dir.File("none.qqf"), queue, log);
    EXPECT_EQ(result.loaded, 0u);
    // A missing file is no read failure: it loads zero entries and logs nothing.
    EXPECT_FALSE(result.readFailed);
    EXPECT_TRUE(log.empty());
}

TEST(QueueFileSave, AFailedSaveSaysSoAndLeavesTheOldFileWhole) {
    TempDir dir;
    std::string error;
    // A folder where the file should go: the rename over it fails.
    ASSERT_EQ(mkdir(dir.File("taken.qqf").c_str(), 0700), 0);
    // DiskState before and after proves the folder at that path was neither replaced nor touched.
    std::string before = DiskState(dir.File("taken.qqf"));
    EXPECT_FALSE(SaveQueueFile(dir.File("taken.qqf"), kVaried, error));
    EXPECT_NE(error.find("taken.qqf"), std::string::npos) << error;
    EXPECT_EQ(DiskState(dir.File("taken.qqf")), before);

    // A folder that does not exist.
    error.clear();
    EXPECT_FALSE(SaveQueueFile(dir.File("gone/q.qqf"), kVaried, error));
    EXPECT_FALSE(error.empty());

    // An entry that would read back differently: the old file keeps its entries.
    std::string path = dir.File("old.qqf");
    ASSERT_TRUE(SaveQueueFile(path, kVaried, error));
    std::string old = dir.Read("old.qqf");
    std::vector<TQueueEntry> bad = kVaried;
    bad.push_back({qkFileDownload, "/pub/two\nlines", "1", "/home/u/x"});
    EXPECT_FALSE(SaveQueueFile(path, bad, error));
    EXPECT_NE(error.find("/pub/two\nlines"), std::string::npos) << error;
    EXPECT_EQ(dir.Read("old.qqf"), old);
}

TEST(QueueFileSave, AReadOnlyFolderFailsTheSaveAndKeepsTheOldFile) {
    TempDir dir;
    std::string error;
    dir.Write("ro/q.qqf", "");
    ASSERT_TRUE(SaveQueueFile(dir.File("ro/q.qqf"), kVaried, error)) << error;
    std::string old = dir.Read("ro/q.qqf");
    // Mode 0500 takes away write permission on the folder; where access still reports it writable
    // (as root) the mode is restored and the test skipped.
    chmod(dir.File("ro").c_str(), 0500);
    if (access(dir.File("ro").c_str(), W_OK) == 0) {
        chmod(dir.File("ro").c_str(), 0700);
        GTEST_SKIP() << "this user writes into read-only folders";
    }
    EXPECT_FALSE(SaveQueueFile(dir.File("ro/q.qqf"), {kVaried[0]}, error));
    EXPECT_FALSE(error.empty());
    // Write permission comes back before reading so the old file can be compared and TempDir can
    // remove the folder.
    chmod(dir.File("ro").c_str(), 0700);
    EXPECT_EQ(dir.Read("ro/q.qqf"), old);
}

TEST(QueueFileLoad, AnUnreadableFileIsReportedAndAddsNothing) {
    TempDir dir;
    for (Unreadable how : kEveryUnreadable) {
        std::string path = dir.File(std::string("u-") + Describe(how));
        // MakeUnreadable returns false when this process could still read the file, so that way is
        // skipped rather than failed.
        if (!MakeUnreadable(path, how, FormatQueueFile(kVaried))) continue;
        TTransferQueue queue;
        TQueueLog log;
        TQueueLoadResult result = LoadQueueFile(path, queue, log);
        EXPECT_TRUE(result.readFailed) << Describe(how);
        EXPECT_TRUE(queue.Empty());
        ASSERT_EQ(log.size(), 1u);
        EXPECT_TRUE(log[0].IsError);
    }
}

// Builds one line of the file format, so cases can vary one field at a time.
std::string Line(const std::string& kind, const std::string& source, const std::string& size,
                 const std::string& target) {
    return kind + '\x01' + source + '\x01' + size + '\x01' + target + '\n';
}

// A line with a wrong field count or a kind out of range is skipped and loading goes on; a kind
// that is not a plain number, "+1" included, stops loading there, so "kind not a number" keeps
// only the line before it. Empty lines, a line with empty fields, a CR before the line break, NUL
// bytes, invalid UTF-8 and a missing final line break all pass without damage.
TEST(QueueFileHostile, BadLinesNeverCrashAndKeepWhatCameBefore) {
    const std::string good = Line("1", "/pub/a", "1", "/home/u/a");
    const std::string good2 = Line("3", "/home/u/b", "2", "/pub/b");
    struct Case {
        const char* name;
        std::string text;
        size_t entries;
        bool damaged;
        // Every damaged case expects exactly one log line, however many lines were bad.
        const char* logged;  // a piece of the one log line, or "" for none
    } cases[] = {
        {"truncated line", good + "1\x01/pub/trunc", 1, true,
         "忽略了 1 个无效行 (第一个在第 2 行)"},
        {"three fields",
         "1\x01/pub/x\x01"
         "1\n" +
             good,
         1, true, "第 1 行"},
        {"five fields", Line("1", "/pub/x", "1", "/t\x01more") + good, 1, true, "忽略了 1"},
        {"kind 7", Line("7", "/pub/x", "1", "/t/x") + good, 1, true, "忽略了 1"},
        {"kind too big", Line("99999999999999999999", "/p/x", "1", "/t/x") + good, 1, true, "忽略"},
        {"kind not a number", good + Line("x", "/pub/x", "1", "/t/x") + good2, 1, true,
         "第 2 行: 类型 \"x\" 不是数字, 载入在此停止 (已载入 1 项)"},
        {"kind with a sign", Line("+1", "/pub/x", "1", "/t/x") + good, 0, true, "不是数字"},
        {"settings line", "QUIT=NO\n" + good, 0, true, "\"QUIT=NO\" 不是数字"},
        {"site-queue file", "[HOSTINFO]\nHOST=h\n\n[FILES]\n\"1\",\"/a\",\"\",\"/b\"\n", 0, true,
         "第 1 行"},
        {"megabyte line", Line("1", std::string(1 << 20, 'a'), "1", "/t") + good, 1, true,
         "忽略了 1"},
        {"megabyte kind", std::string(1 << 20, '7') + "\n" + good, 1, true, "忽略了 1"},
        {"megabyte text kind", std::string(1 << 20, 'k') + "\n" + good, 0, true, "不是数字"},
        {"short and empty lines", "\n\n1\x01\x01\x01\n" + good + "\r\n", 1, false, ""},
        {"CR LF endings",
         "1\x01/pub/a\x01"
         "1\x01/home/u/a\r\n",
         1, false, ""},
        {"CR inside a line", Line("1", "/pub/a\rb", "1", "/t") + good, 1, true, "忽略了 1"},
        {"invalid UTF-8", Line("1", "/pub/\xc3\x28\xff", "1", "/t/\x80"), 1, false, ""},
        {"NUL bytes", Line("1", std::string("/pub/a\0b", 8), "1", "/t/x"), 1, false, ""},
        {"no line break at end", "1\x01/pub/a\x01\x01/home/u/a", 1, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TQueueFileContents contents = ParseQueueFile(c.text, "f.qqf");
        EXPECT_EQ(contents.entries.size(), c.entries);
        EXPECT_EQ(contents.damaged, c.damaged);
        // An empty fragment means the case must log nothing.
        if (*c.logged == '\0') {
            EXPECT_TRUE(contents.log.empty());
        } else {
            ASSERT_EQ(contents.log.size(), 1u);
            EXPECT_TRUE(contents.log[0].IsError);
            EXPECT_NE(contents.log[0].Text.find("f.qqf"), std::string::npos);
            EXPECT_NE(contents.log[0].Text.find(c.logged), std::string::npos)
                << contents.log[0].Text;
            // Even for the megabyte lines the message stays under 300 bytes.
            EXPECT_LT(contents.log[0].Text.size(), 300u) << "a hostile line is not copied whole";
        }
        // Whatever was read saves and reads back unchanged.
        EXPECT_EQ(ParseQueueFile(FormatQueueFile(contents.entries), "again").entries,
                  contents.entries);
    }
}

TEST(QueueFileHostile, AFileTooBigIsRefusedUnread) {
    TempDir dir;
    // Contents of only line breaks would parse to nothing, so the failure can come only from the
    // size being one byte over kMaxQueueFileBytes.
    std::string path = dir.Write("big.qqf", std::string(kMaxQueueFileBytes + 1, '\n'));
    TTransferQueue queue;
    TQueueLog log;
    EXPECT_TRUE(LoadQueueFile(path, queue, log).readFailed);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].Text.find("big.qqf"), std::string::npos);
}

// Empty lines, including a lone CR LF, are passed over; a line starting with a digit marks the
// queue format, while a section header, a KEY=value line or a quoted comma-separated line marks
// the site-queue format.
TEST(QueueFileFormatDetection, TheFirstNonEmptyLineTells) {
    struct Case {
        const char* text;
        TQueueFileFormat format;
    } cases[] = {
        {"\n1\x01/a\x01\x01/b\n", TQueueFileFormat::Queue},
        {"[HOSTINFO]\nHOST=h\n", TQueueFileFormat::SiteQueue},
        {"\r\n\"1\",\"/a\",\"\",\"/b\"\n", TQueueFileFormat::SiteQueue},
        {"HOST=h\n", TQueueFileFormat::SiteQueue},
        {"just words\n", TQueueFileFormat::Unknown},
        {"", TQueueFileFormat::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(DetectQueueFileFormat(c.text), c.format) << c.text;

    TempDir dir;
    std::string error;
    // A path that cannot be read gives Unknown and fills error.
    EXPECT_EQ(DetectQueueFileFormatOf(dir.File("none"), error), TQueueFileFormat::Unknown);
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace quillon::test
