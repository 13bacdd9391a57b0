/*
 * Tests how pane selections and dropped local paths become queue entries. AddSelectionToQueue
 * takes the rows, the pane, a source folder and a target folder, and returns a TQueueAddition
 * holding the entries plus one log line per refused name. The pane alone decides whether rows
 * become downloads or uploads. QueueFileDrop turns local paths into uploads into a remote folder.
 */
#include "transfer/QueueBuilding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace quillon::test {
namespace {

// Rows are name, size text and a file flag; the ".." row never becomes an entry, and "link",
// flagged as no file, is queued as a folder.
const std::vector<TPaneRowData> kRows = {
    {"..", "", false},   {"readme.txt", "1,234", true}, {"docs", "", false},
    {"link", "", false}, {"新 文件.txt", "5", true},
};

// Source folders with and without a trailing slash both give one separator; an empty upload target
// yields "~/" targets, and the Browse pane downloads like the Remote pane.
TEST(QueueBuildingSelection, ThePaneDecidesDirectionAndDirectories) {
    struct Case {
        TQueuePane pane;
        const char* sourceDir;
        const char* targetDir;
        std::vector<TQueueEntry> expected;
    } cases[] = {
        {TQueuePane::Remote,
         "/pub",
         "/home/u/",
         {{qkFileDownload, "/pub/readme.txt", "1,234", "/home/u/readme.txt"},
          {qkFolderDownload, "/pub/docs", "", "/home/u/docs/"},
          {qkFolderDownload, "/pub/link", "", "/home/u/link/"},
          {qkFileDownload, "/pub/新 文件.txt", "5", "/home/u/新 文件.txt"}}},
        {TQueuePane::Local,
         "/home/u",
         "",
         {{qkFileUpload, "/home/u/readme.txt", "1,234", "~/readme.txt"},
          {qkFolderUpload, "/home/u/docs", "", "~/docs/"},
          {qkFolderUpload, "/home/u/link", "", "~/link/"},
          {qkFileUpload, "/home/u/新 文件.txt", "5", "~/新 文件.txt"}}},
        {TQueuePane::Local,
         "/home/u/",
         "/incoming",
         {{qkFileUpload, "/home/u/readme.txt", "1,234", "/incoming/readme.txt"},
          {qkFolderUpload, "/home/u/docs", "", "/incoming/docs/"},
          {qkFolderUpload, "/home/u/link", "", "/incoming/link/"},
          {qkFileUpload, "/home/u/新 文件.txt", "5", "/incoming/新 文件.txt"}}},
        {TQueuePane::Browse,
         "/mirror/",
         "/tmp",
         {{qkFileDownload, "/mirror/readme.txt", "1,234", "/tmp/readme.txt"},
          {qkFolderDownload, "/mirror/docs", "", "/tmp/docs/"},
          {qkFolderDownload, "/mirror/link", "", "/tmp/link/"},
          {qkFileDownload, "/mirror/新 文件.txt", "5", "/tmp/新 文件.txt"}}},
    };
    for (const auto& c : cases) {
        TQueueAddition added = AddSelectionToQueue(c.pane, kRows, c.sourceDir, c.targetDir);
        EXPECT_EQ(added.entries, c.expected) << c.sourceDir;
        EXPECT_TRUE(added.log.empty());
    }
}

// A line break or a quote together with a comma cannot be stored in a queue file, so such rows are
// dropped and each gets an error line naming its full source path.
TEST(QueueBuildingSelection, ANameAQueueFileCannotHoldIsLeftOutWithOneLine) {
    std::vector<TPaneRowData> rows = {
        {"bad\nname", "1", true}, {"ok", "2", true}, {"quote\",comma", "3", true}};
    TQueueAddition added = AddSelectionToQueue(TQueuePane::Remote, rows, "/pub/", "/home/u/");
    ASSERT_EQ(added.entries.size(), 1u);
    EXPECT_EQ(added.entries[0].Source, "/pub/ok");
    ASSERT_EQ(added.log.size(), 2u);
    EXPECT_TRUE(added.log[0].IsError);
    EXPECT_NE(added.log[0].Text.find("/pub/bad\nname"), std::string::npos);
    EXPECT_NE(added.log[1].Text.find("/pub/quote\",comma"), std::string::npos);
}

// Four of the five rows are refused: "../escape", "a/b", "." and "/etc/x"; only "fine" is joined.
TEST(QueueBuildingSelection, NamesThatWouldLeaveTheChosenFolderAreSkipped) {
    std::vector<TPaneRowData> rows = {{"../escape", "1", true},
                                      {"a/b", "2", false},
                                      {".", "", false},
                                      {"/etc/x", "3", true},
                                      {"fine", "4", true}};
    TQueueAddition added = AddSelectionToQueue(TQueuePane::Remote, rows, "/pub/", "/home/u/");
    ASSERT_EQ(added.entries.size(), 1u);
    EXPECT_EQ(added.entries[0].Target, "/home/u/fine");
    EXPECT_EQ(added.log.size(), 4u) << "one line for each skipped name";
}

// Write returns the full path of the created file, so cutting at the last slash of "photos/a.jpg"
// gives the folder path.
TEST(QueueBuildingDrop, DroppedPathsBecomeUploadsIntoTheRemoteDirectory) {
    TempDir dir;
    std::string file = dir.Write("data.bin", std::string(1234, 'x'));
    std::string folder = dir.Write("photos/a.jpg", "x");
    folder = folder.substr(0, folder.rfind('/'));

    // The folder given with a trailing slash still takes the name "photos"; the 1234-byte file
    // gets the size text "1,234" and folders get no size.
    TQueueAddition added = QueueFileDrop({file, folder, folder + "/"}, "/incoming");
    std::vector<TQueueEntry> expected = {
        {qkFileUpload, file, "1,234", "/incoming/data.bin"},
        {qkFolderUpload, folder, "", "/incoming/photos/"},
        {qkFolderUpload, folder + "/", "", "/incoming/photos/"},
    };
    EXPECT_EQ(added.entries, expected);

    // An empty remote folder gives targets under "~/", as for uploads from the Local pane.
    added = QueueFileDrop({file}, "");
    ASSERT_EQ(added.entries.size(), 1u);
    EXPECT_EQ(added.entries[0].Target, "~/data.bin");
}

}  // namespace
}  // namespace quillon::test
