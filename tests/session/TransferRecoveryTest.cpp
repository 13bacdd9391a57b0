// What a run shows while a file moves, and how it recovers when the server stops in the middle of
// a file (stall) or never sends a transfer's final reply (hang). The fault server plays the
// server's part; the transfer timer runs on real time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "session/RunSession.h"

namespace quillon::test {
namespace {

// A file of n pseudo-random bytes in the fault server's upload folder (or its root); returns its
// remote path.
// The file is removed when the guard goes, however the test ends.
std::string ServeFile(ServerFilesGuard& guard, const std::string& name, size_t n,
                      const std::string& folder = "/upload/") {
    const std::string remote = folder + name + "-" + std::to_string(::getpid()) + ".bin";
    guard.Add(ServerRoot(Pyftpdlib()) + remote);
    return ServeOnFaultServer(remote, n);
}

TEST(TransferProgress, ASlowDownloadShowsItsProgressOncePerSecondAndTheRunEndsTheDisplay) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    RunSession s;
    ServerFilesGuard served;
    const std::string remote = ServeFile(served, "progress", 256 * 1024);
    ASSERT_TRUE(s.Connect(Pyftpdlib(), "slow", "pw")) << s.Log();
    const std::string before = s.ui.title;
    s.main.Enqueue({qkFileDownload, remote, "262144", s.local.File("progress.bin")});
    s.main.StartQueueRun();
    EXPECT_EQ(s.ui.titles.back(), "FTP: 等待 (--:--:--)") << "until the first tick of the file";
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_EQ(s.local.Read("progress.bin"), ServedByFaultServer(remote));

    ASSERT_EQ(s.ui.transferDisplay, (std::vector<bool>{true, false}));
    bool sawEstimate = false;
    std::string lastElapsed;
    for (const TProgressView& view : s.ui.progress) {
        if (view.elapsedText.empty()) continue;  // the reset before the file
        EXPECT_NE(view.elapsedText, lastElapsed) << "one change per elapsed second";
        lastElapsed = view.elapsedText;
        if (!view.rateKnown) continue;
        EXPECT_NE(view.rateText.find(" KB/s)"), std::string::npos) << view.rateText;
        // Near the end the estimate rounds to nothing and only the rate is shown.
        if (view.timeLeftText.empty()) continue;
        EXPECT_GT(view.percent, 0);
        EXPECT_LE(view.percent, 100);
        EXPECT_EQ(view.timeLeftText.rfind("剩余:00:00:0", 0), 0u) << view.timeLeftText;
        EXPECT_EQ(view.title.rfind("FTP - 1 文件  (00:00:0", 0), 0u) << view.title;
        sawEstimate = true;
    }
    EXPECT_TRUE(sawEstimate) << "a four-second file gives at least one estimate";
    EXPECT_EQ(s.ui.title, before) << "the run's end restores the title";
    EXPECT_FALSE(s.main.TransferTimerRunning());
}

TEST(TransferRecovery, AStalledDownloadIsResumedOnANewConnection) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    RunSession s;
    s.settings.stallProtection = true;
    s.settings.packetTimeout = 1;
    ServerFilesGuard served;
    const std::string remote = ServeFile(served, "stall", 1 << 20);
    ASSERT_TRUE(s.Connect(Pyftpdlib(), "stallonce", "pw")) << s.Log();
    s.main.Enqueue({qkFileDownload, remote, "1048576", s.local.File("stall.bin")});
    s.main.StartQueueRun();
    // Stalled at half: given up after the timeout, then the new session resumes at the half.
    // (The session passes through "disconnected" on the way, so the wait is for the end itself.)
    ASSERT_TRUE(
        s.loop.RunUntil([&] { return s.main.Queue().Empty() && s.main.State == ssIdle; }, 20000))
        << s.Log();
    EXPECT_NE(s.Log().find("传输停顿 1 秒; 重新连接并续传."), std::string::npos) << s.Log();
    EXPECT_NE(s.Log().find("REST 524288"), std::string::npos) << s.Log();
    EXPECT_EQ(s.local.Read("stall.bin"), ServedByFaultServer(remote));
    EXPECT_TRUE(s.main.Queue().Empty());
    EXPECT_EQ(s.main.RunFailures(), 0) << s.Log();
}

TEST(TransferRecovery, FilesWhoseFinalReplyNeverComesCountAsDoneAndTheSessionStaysUsable) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    RunSession s;
    s.settings.hangTimeout = 500;
    s.settings.transferLogFile = s.home.File("transfers.log");
    // This server never ends a listing either: the files are where the session starts, and
    // nothing is listed.
    s.settings.autoRefresh = false;
    ServerFilesGuard served;
    const std::string first = ServeFile(served, "hang-a", 40000, "/");
    const std::string second = ServeFile(served, "hang-b", 50000, "/");
    ASSERT_TRUE(s.Connect(Pyftpdlib(), "no226", "pw")) << s.Log();
    s.main.Enqueue({qkFileDownload, first, "40000", s.local.File("a.bin")});
    s.main.Enqueue({qkFileDownload, second, "50000", s.local.File("b.bin")});
    s.main.StartQueueRun();
    // Each hang rebuilds the connection: after the first the run goes on, after the last the
    // session is simply back.
    ASSERT_TRUE(
        s.loop.RunUntil([&] { return s.main.Queue().Empty() && s.main.State == ssIdle; }, 30000))
        << s.Log();
    EXPECT_EQ(s.local.Read("a.bin"), ServedByFaultServer(first));
    EXPECT_EQ(s.local.Read("b.bin"), ServedByFaultServer(second));
    size_t hangs = 0;
    for (size_t at = s.Log().find("传输的最终响应没有到达"); at != std::string::npos;
         at = s.Log().find("传输的最终响应没有到达", at + 1))
        ++hangs;
    EXPECT_EQ(hangs, 2u) << s.Log();
    // Finished files, logged as such like any other.
    const std::string transfers = s.home.Read("transfers.log");
    EXPECT_NE(transfers.find(ExtractFileName(first)), std::string::npos) << transfers;
    EXPECT_NE(transfers.find(ExtractFileName(second)), std::string::npos) << transfers;
    EXPECT_EQ(s.main.RunFailures(), 0) << s.Log();
    EXPECT_EQ(s.ui.transferDisplay.back(), false);
}

}  // namespace
}  // namespace quillon::test
