// The batch an earlier run left unfinished: the question at start-up and its three answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/PollEventLoop.h"
#include "session/MainForm.h"
#include "session/RecordingUi.h"
#include "settings/History.h"
#include "sites/SiteStore.h"
#include "support/FakeFtpServer.h"
#include "support/TempDir.h"
#include "transfer/QueueFile.h"
#include "transfer/RestartFile.h"

namespace quillon::test {
namespace {

using namespace script;

struct DesktopStart {
    TempDir dir;
    PollEventLoop loop;
    RecordingUi ui;
    Settings settings;
    IniFile ini{dir.File("quillon.ini"), IniFile::Mode::WriteThrough, true};
    ConnectionHistory history{ini};
    SiteStore sites{dir.File("sites.ini"), dir.File("stats.dat")};
    TfrmMain main{loop, ui, settings, &sites, &history, dir.path() + "/"};
    const std::vector<TQueueEntry> batch = {
        {qkFileDownload, "/pub/deep/one.bin", "1,000", "/tmp/one.bin"},
        {qkFileDownload, "/pub/two.bin", "2,000", "/tmp/two.bin"},
    };

    // A restart file left by a run against the stored site "Work" at port.
    void LeaveBatch(std::uint16_t port) {
        SiteRecord site;
        site.host = "127.0.0.1";
        site.port = std::to_string(port);
        sites.WriteSite("Work", site);
        std::string error;
        ASSERT_TRUE(WriteRestartFile(dir.path() + "/", batch, error)) << error;
        ini.WriteString("Queue", "Site", "Work");
    }
    void StartDesktop() {
        settings.retry = 1;
        settings.delay = 5;
        main.UseSettingsFile(&ini);
        main.Start();
        loop.RunUntil([&] { return !ui.messages.empty(); }, 2000);
    }
};

TEST(InterruptedQueue, YesLoadsTheBatchAndConnectsToItsSiteInItsFolder) {
    FakeFtpServer server;
    server.Run({Send("220 hi\r\n"), ExpectThenSend("USER *", "230 ok\r\n"),
                ExpectThenSend("SYST", "215 UNIX\r\n"), ExpectThenSend("REST 100", "500 no\r\n"),
                ExpectThenSend("CWD /pub/deep/", "250 ok\r\n"),
                ExpectThenSend("PWD", "257 \"/pub/deep\"\r\n")});
    DesktopStart s;
    s.LeaveBatch(server.port());
    s.ui.answer = DialogResult::Yes;
    s.StartDesktop();
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_EQ(s.ui.messages[0], "一批量传输到 \"Work\" 没有完成.你要立即连接并完成这个传输吗?");
    EXPECT_EQ(s.main.Queue().Entries(), s.batch);
    // The client works only while its loop runs: run it until the server has heard everything.
    EXPECT_TRUE(s.loop.RunUntil([&] { return server.WaitFinished(0); }, 10000))
        << server.Describe();
    EXPECT_EQ(s.main.PendingAction(), paResumeQueue);
    // Nothing of the batch is done yet: it is still on disk, for the run to rewrite as it goes.
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(RestartFilePath(s.dir.path() + "/"), kept));
    EXPECT_EQ(ParseQueueFile(kept, kRestartFileName).entries, s.batch);
    EXPECT_EQ(s.ini.ReadString("Queue", "Site", "gone"), "Work");
}

// Yes with a server that cannot be reached: the batch is in the queue and still on disk with its
// site, so the next start offers it again.
TEST(InterruptedQueue, AResumeThatCannotConnectKeepsTheBatch) {
    DesktopStart s;
    s.LeaveBatch(RefusingLoopbackPort());
    s.ui.answer = DialogResult::Yes;
    s.StartDesktop();
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_TRUE(s.loop.RunUntil([&] { return !s.main.Operations().Busy(); }, 10000));
    EXPECT_EQ(s.main.State, ssDisconnected);
    s.main.EndSession();
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(RestartFilePath(s.dir.path() + "/"), kept));
    EXPECT_EQ(ParseQueueFile(kept, kRestartFileName).entries, s.batch);
    EXPECT_EQ(s.ini.ReadString("Queue", "Site", ""), "Work");
    EXPECT_EQ(RestartQuestionAtStartup(s.dir.path() + "/", s.ini), RestartQuestion("Work"));
}

TEST(InterruptedQueue, NoAsksAgainNextTimeAndCancelForgetsTheSite) {
    for (DialogResult answer : {DialogResult::No, DialogResult::Cancel}) {
        SCOPED_TRACE(answer == DialogResult::No ? "no" : "cancel");
        DesktopStart s;
        s.LeaveBatch(RefusingLoopbackPort());
        s.ui.answer = answer;
        s.StartDesktop();
        ASSERT_EQ(s.ui.messages.size(), 1u);
        EXPECT_TRUE(s.main.Queue().Empty());
        EXPECT_EQ(s.main.State, ssDisconnected) << "nothing connects";
        EXPECT_TRUE(FileExists(RestartFilePath(s.dir.path() + "/")));
        EXPECT_EQ(s.ini.ReadString("Queue", "Site", ""), answer == DialogResult::No ? "Work" : "");
    }
}

TEST(InterruptedQueue, WithoutARestartFileNothingIsAsked) {
    DesktopStart s;
    s.ini.WriteString("Queue", "Site", "Stale");
    s.StartDesktop();
    EXPECT_TRUE(s.ui.messages.empty());
    EXPECT_EQ(s.ini.ReadString("Queue", "Site", "gone"), "gone");
}

}  // namespace
}  // namespace quillon::test
