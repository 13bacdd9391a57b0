// What a queue run leaves behind once it has ended: the remote pane as the server lists it, and
// the files it could not transfer, named in the log and ready to be queued again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "session/CommandTable.h"
#include "session/RunSession.h"
#include "session/StatusTexts.h"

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

// The log line naming a failed file: the path, and the reason in brackets.
const std::string* FailureLine(const RecordingUi& ui, const std::string& path) {
    for (const auto& [line, colour] : ui.log)
        if (line.rfind("传输失败: " + path + " (", 0) == 0 && colour == lcError) return &line;
    return nullptr;
}

// The reason a failure line gives is a refusal the server sent during the run.
bool ReasonIsAServerReply(const RecordingUi& ui, const std::string& line) {
    const size_t open = line.find(" (");
    const std::string reason = line.substr(open + 2, line.size() - open - 3);
    if (reason.empty() || (reason[0] != '4' && reason[0] != '5')) return false;
    return std::any_of(ui.log.begin(), ui.log.end(), [&](const auto& logged) {
        return logged.first == reason && logged.second == lcReply;
    });
}

TEST(RunEnd, FailedFilesAreNamedWithTheServersReasonAndCanBeQueuedAgain) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    RunSession s;
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.path() + "/"));
    ASSERT_TRUE(s.Connect()) << s.Log();
    const TCommand* requeue = FindCommand("queRequeueFailed");
    ASSERT_NE(requeue, nullptr);
    EXPECT_FALSE(requeue->enabled(s.main)) << "no run has failed yet";

    const std::vector<TQueueEntry> failing = {
        {qkFileDownload, "/no-such-file.bin", "10", s.local.File("missing.bin")},
        {qkFolderDownload, "/no-such-folder/", "", s.local.File("no-such-folder/")},
    };
    s.main.Enqueue(failing[0]);
    s.main.Enqueue({qkFileDownload, "/hello.txt", "", s.local.File("hello.txt")});
    s.main.Enqueue(failing[1]);
    bool offeredDuringRun = false;
    s.ui.onStateChanged = [&] {
        if (s.main.RunActive()) offeredDuringRun = offeredDuringRun || requeue->enabled(s.main);
    };
    ASSERT_TRUE(Executed(s, "queTransfer")) << s.Log();
    s.ui.onStateChanged = nullptr;
    EXPECT_FALSE(offeredDuringRun) << "the run's own failures are not queued while it runs";
    EXPECT_TRUE(s.main.Queue().Empty());
    EXPECT_TRUE(FileExists(s.local.File("hello.txt")));
    EXPECT_TRUE(s.ui.Logged("2 个文件传输失败.")) << s.Log();
    for (const char* path : {"/no-such-file.bin", "/no-such-folder/"}) {
        SCOPED_TRACE(path);
        const std::string* line = FailureLine(s.ui, path);
        ASSERT_NE(line, nullptr) << s.Log();
        EXPECT_TRUE(ReasonIsAServerReply(s.ui, *line)) << *line << "\n" << s.Log();
    }

    // Queued again, in the order they failed, once.
    ASSERT_TRUE(requeue->enabled(s.main));
    ASSERT_TRUE(Executed(s, "queRequeueFailed"));
    EXPECT_EQ(s.main.Queue().Entries(), failing);
    EXPECT_FALSE(requeue->enabled(s.main));
    Executed(s, "queRequeueFailed");
    EXPECT_EQ(s.main.Queue().Count(), 2u) << "a second command queues nothing more";

    // The next run fails again and says so again; a run without failures offers nothing.
    ASSERT_TRUE(Executed(s, "queTransfer")) << s.Log();
    EXPECT_TRUE(requeue->enabled(s.main));
    EXPECT_EQ(s.main.FailedFiles(),
              (std::vector<std::string>{"/no-such-file.bin", "/no-such-folder/"}));
    s.main.Enqueue({qkFileDownload, "/old.txt", "", s.local.File("old.txt")});
    ASSERT_TRUE(Executed(s, "queTransfer")) << s.Log();
    EXPECT_FALSE(requeue->enabled(s.main));
    EXPECT_TRUE(s.main.FailedFileDetails().empty());
}

}  // namespace
}  // namespace quillon::test
