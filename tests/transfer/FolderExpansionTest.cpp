// A folder entry becomes the entries of its folder, in pane order, never reaching outside it.
#include <gtest/gtest.h>

#include "transfer/FolderExpansion.h"

namespace quillon::test {
namespace {

// Rows are name, size text and a folder flag; a folder row becomes a folder entry whose target
// ends in a slash, and file rows keep the listing's size text unchanged.
TEST(FolderExpansion, DownloadsAndUploadsInPaneOrder) {
    const std::vector<TFolderRow> rows = {
        {"sub", "", true}, {"a.txt", "1,024", false}, {"link", "9", false}};
    TQueueAddition down = ExpandFolder({qkFolderDownload, "/pub/tree", "", "/home/u/tree/"}, rows);
    EXPECT_EQ(down.entries, (std::vector<TQueueEntry>{
                                {qkFolderDownload, "/pub/tree/sub", "", "/home/u/tree/sub/"},
                                {qkFileDownload, "/pub/tree/a.txt", "1,024", "/home/u/tree/a.txt"},
                                {qkFileDownload, "/pub/tree/link", "9", "/home/u/tree/link"}}));
    // For an upload the source is the local folder and the target the remote one, so "sub" becomes
    // "/in/tree/sub/" under the same rule.
    TQueueAddition up = ExpandFolder({qkFolderUpload, "/home/u/tree", "", "/in/tree/"}, rows);
    ASSERT_EQ(up.entries.size(), 3u);
    EXPECT_EQ(up.entries[0],
              (TQueueEntry{qkFolderUpload, "/home/u/tree/sub", "", "/in/tree/sub/"}));
    EXPECT_EQ(up.entries[1].Kind, qkFileUpload);
    EXPECT_TRUE(down.log.empty());
}

// Seven rows, of which only "good" may be joined; any name holding "..", a slash or a line break
// is refused.
TEST(FolderExpansion, AHostileListingCannotReachOutsideTheFolder) {
    const std::vector<TFolderRow> rows = {{"..", "", true},
                                          {".", "", true},
                                          {"../../etc", "", true},
                                          {"x/../../y", "1", false},
                                          {"/etc/passwd", "1", false},
                                          {"line\nbreak", "1", false},
                                          {"good", "1", false}};
    TQueueAddition added = ExpandFolder({qkFolderDownload, "/pub", "", "/home/u/dl/"}, rows);
    ASSERT_EQ(added.entries.size(), 1u);
    EXPECT_EQ(added.entries[0].Target, "/home/u/dl/good");
    // Four log lines for "../../etc", "x/../../y", "/etc/passwd" and "line\nbreak"; the bare "."
    // and ".." rows are dropped without a line.
    EXPECT_EQ(added.log.size(), 4u) << "one line per refused name; the listing's own . and .. are "
                                       "not entries";
    // rfind from position 0 only matches at the start, so this checks each target begins with the
    // chosen folder.
    for (const TQueueEntry& entry : added.entries)
        EXPECT_EQ(entry.Target.rfind("/home/u/dl/", 0), 0u) << entry.Target;
}

}  // namespace
}  // namespace quillon::test
