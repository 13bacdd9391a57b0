// What a queue run leaves behind once it has ended: the remote pane as the server lists it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "session/RunSession.h"

namespace quillon::test {
namespace {

// The pane's rows of the fixture's start folder as caption and image, in the order shown. (Other
// tests may add to the servers' trees meanwhile.)
std::vector<std::string> RowsOf(const TQuillListView& view) {
    std::vector<std::string> fixture;
    for (const FixtureEntry& entry : FixtureManifest())
        if (entry.path.find('/') == std::string::npos) fixture.push_back(entry.path);
    std::vector<std::string> rows;
    for (size_t i = 0; i < view.Count(); ++i)
        if (std::count(fixture.begin(), fixture.end(), view.Row(i).Caption) > 0)
            rows.push_back(view.Row(i).Caption + " #" + std::to_string(view.Row(i).ImageIndex));
    return rows;
}

bool HasRow(const std::vector<std::string>& rows, const std::string& caption) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const std::string& row) { return row.rfind(caption + " #", 0) == 0; });
}

// Waits for a command given through the command table to end.
bool Executed(RunSession& s, const char* command) {
    bool ended = false;
    s.main.Execute(command, {}, [&](const TOperationResult&) { ended = true; });
    return s.loop.RunUntil([&] { return ended; }, 30000) && s.Idle();
}

// A run leaves links out of the folders it lists (so that a tree cannot loop), which must not
// change the folder the pane shows once it is over, whether the run ends away from its start
// folder, back in it, or took a folder whose listing was cached before the run.
TEST(RunEnd, ThePaneShowsTheStartFolderAsTheServerListsItAfterAFolderDownload) {
    struct Case {
        const char* name;
        std::vector<std::string> selection;
        bool browsedBefore;  // dir1 was listed (and cached) before the run
    };
    const Case cases[] = {
        {"the run ends in a subfolder", {"dir1"}, false},
        {"the run ends in its start folder", {"dir1", "hello.txt"}, false},
        {"the folder's listing was cached", {"dir1"}, true},
    };
    for (const TestServer& server : RealFtpServers()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(server.name + ": " + c.name);
            QUILLON_REQUIRE_SERVER(server);
            RunSession s;
            ASSERT_TRUE(s.main.LocalPathChosen(s.local.path() + "/"));
            ASSERT_TRUE(s.Connect(server)) << s.Log();
            const std::vector<std::string> listed = RowsOf(s.main.Panes().RemoteView);
            ASSERT_TRUE(HasRow(listed, "link.txt")) << "the fixture's start folder has a link";
            if (c.browsedBefore) {
                s.main.ChangeRemoteDir("/dir1");
                ASSERT_TRUE(s.Idle()) << s.Log();
                s.main.ChangeRemoteDir("/");
                ASSERT_TRUE(s.Idle()) << s.Log();
                ASSERT_EQ(RowsOf(s.main.Panes().RemoteView), listed);
            }
            s.SelectRemote(c.selection);
            s.main.AddSelectionToQueue(true);
            ASSERT_TRUE(Executed(s, "queTransfer")) << s.Log();
            EXPECT_EQ(s.main.RunFailures(), 0) << s.Log();
            EXPECT_TRUE(FileExists(s.local.File("dir1/sub/deep.txt"))) << s.Log();
            EXPECT_EQ(s.main.RemoteDirectory(), "/");
            EXPECT_EQ(RowsOf(s.main.Panes().RemoteView), listed) << s.Log();

            // The server's own listing, not the cache, is the measure.
            ASSERT_TRUE(Executed(s, "mnuRefreshRemote")) << s.Log();
            EXPECT_EQ(RowsOf(s.main.Panes().RemoteView), listed);
        }
    }
}

}  // namespace
}  // namespace quillon::test
