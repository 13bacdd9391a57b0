// A session that loses its connection with a fatal error waits, connects again and finishes the
// run it was in; Abort during the wait ends it. The fault server breaks the data connection in the
// middle of a file and then closes the session.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <regex>
#include <string>

#include "session/ReconnectOperation.h"
#include "session/RunSession.h"
#include "support/TextCount.h"

namespace quillon::test {
namespace {

TEST(ReconnectWait, TicksUntilTheConnectionStartsAgain) {
    struct Case {
        const char* name;
        bool waitForRedialler;
        int dialUpActiveFromTick;  // 0: never
        int connectAtTick;
        std::uint32_t intervalMs;
    } cases[] = {
        {"no redialler: about seven seconds", false, 0, 7, 1000},
        {"no redialler, a dial-up line comes up", false, 3, 3, 1000},
        {"a line up at once still waits one tick", false, 1, 2, 1000},
        {"outside redialler: about a minute", true, 0, 61, 1001},
        {"outside redialler: a dial-up line changes nothing", true, 1, 61, 1001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TReconnectWait wait(c.waitForRedialler);
        EXPECT_EQ(wait.IntervalMs(), c.intervalMs);
        int connectedAt = 0;
        for (int tick = 1; tick <= 100 && connectedAt == 0; ++tick)
            if (wait.Tick(c.dialUpActiveFromTick != 0 && tick >= c.dialUpActiveFromTick))
                connectedAt = tick;
        EXPECT_EQ(connectedAt, c.connectAtTick);
    }
}

// A file the fault server drops halfway the first time it is fetched; returns its remote path.
std::string DroppedFile(ServerFilesGuard& guard, const std::string& name, size_t n) {
    static int serial = 0;
    const std::string remote = "/upload/" + name + "-" + std::to_string(::getpid()) + "-" +
                               std::to_string(++serial) + ".bin";
    guard.Add(ServerRoot(Pyftpdlib()) + remote);
    return ServeOnFaultServer(remote, n);
}

// The file was fetched again from where the broken transfer left it (wherever that was: what
// was in flight when the connection was reset never arrives).
bool ResumedAfterTheBreak(const std::string& log, const std::string& remote) {
    const std::string name = remote.substr(remote.rfind('/') + 1);
    const std::regex resumed("\nREST [1-9][0-9]*\n350 [^\n]*\nRETR " +
                             std::regex_replace(name, std::regex("[.]"), "[.]") + "\n");
    return Occurrences(log, "\nRETR " + name + "\n") == 2 && std::regex_search(log, resumed);
}

TEST(Reconnection, ARunWhoseConnectionBreaksOffConnectsAgainAndResumesTheFile) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    struct Case {
        const char* fault;
        // dropclose: the session ends before the transfer's final reply (no completion comes);
        // drop426: the transfer fails first (the other data mode is not tried), then the
        // session ends.
        bool alternateMode;
    } cases[] = {{"dropclose", true}, {"drop426", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        RunSession s;
        s.settings.restoreState = false;  // the short wait
        s.settings.alternateMode = c.alternateMode;
        ServerFilesGuard served;
        const std::string first = DroppedFile(served, "drop-a", 600000);
        const std::string second = DroppedFile(served, "drop-b", 300000);
        ASSERT_TRUE(s.Connect(Pyftpdlib(), c.fault, "pw")) << s.Log();
        s.main.Enqueue({qkFileDownload, first, "600000", s.local.File("a.bin")});
        s.main.Enqueue({qkFileDownload, second, "300000", s.local.File("b.bin")});
        std::optional<TOperationResult> result;
        s.main.StartQueueRun([&](const TOperationResult& r) { result = r; });
        ASSERT_TRUE(s.loop.RunUntil([&] { return result.has_value(); }, 60000)) << s.Log();
        EXPECT_TRUE(result->Ok()) << result->reason << "\n" << s.Log();
        // Each file broke off once: two waits, two new logins, each file resumed.
        EXPECT_EQ(Occurrences(s.Log(), "\n服务器断开.正尝试重新连接...\n"), 2u) << s.Log();
        EXPECT_TRUE(ResumedAfterTheBreak(s.Log(), first)) << s.Log();
        EXPECT_TRUE(ResumedAfterTheBreak(s.Log(), second)) << s.Log();
        EXPECT_TRUE(s.local.Read("a.bin") == ServedByFaultServer(first)) << "byte for byte";
        EXPECT_TRUE(s.local.Read("b.bin") == ServedByFaultServer(second)) << "byte for byte";
        EXPECT_TRUE(s.main.Queue().Empty());
        EXPECT_EQ(s.main.RunFailures(), 0) << s.Log();
        EXPECT_EQ(s.main.PendingAction(), paNone) << "the resumed run used it up";
        ASSERT_TRUE(s.Idle()) << s.Log();
    }
}

TEST(Reconnection, AbortDuringTheWaitEndsTheRunAndKeepsTheFileQueued) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    RunSession s;
    s.settings.restoreState = true;  // the minute's wait: the abort comes well before its end
    ServerFilesGuard served;
    const std::string remote = DroppedFile(served, "drop-abort", 400000);
    ASSERT_TRUE(s.Connect(Pyftpdlib(), "dropclose", "pw")) << s.Log();
    s.main.Enqueue({qkFileDownload, remote, "400000", s.local.File("c.bin")});
    std::optional<TOperationResult> result;
    s.main.StartQueueRun([&](const TOperationResult& r) { result = r; });
    ASSERT_TRUE(s.loop.RunUntil([&] { return s.main.State == ssRestartPending; }, 20000))
        << s.Log();
    EXPECT_EQ(s.ui.statusPanel0.back(), "连接丢失. 请等待 60 秒与外部同步");
    EXPECT_EQ(s.main.PendingAction(), paResumeQueue);

    s.main.Execute("mnuAbort");
    ASSERT_TRUE(s.loop.RunUntil([&] { return result.has_value(); }, 5000)) << s.Log();
    EXPECT_EQ(result->outcome, TOutcome::Cancelled);
    EXPECT_EQ(s.main.State, ssDisconnected);
    EXPECT_TRUE(s.ui.Logged("重新连接中断"));
    ASSERT_EQ(s.main.Queue().Entries().size(), 1u) << "the file waits for a later run";
    // What came is kept for the resume (what was in flight at the reset never arrives).
    const std::string kept = s.local.Read("c.bin");
    EXPECT_GT(kept.size(), 0u);
    EXPECT_LE(kept.size(), 200000u);
    EXPECT_TRUE(ServedByFaultServer(remote).compare(0, kept.size(), kept) == 0);
    const size_t lines = s.ui.log.size();
    s.loop.RunUntil([] { return false; }, 1500);
    EXPECT_EQ(s.ui.log.size(), lines) << "nothing starts after the abort";
}

}  // namespace
}  // namespace quillon::test
