// What the end of a queue run does as the user chose: stay, disconnect, hang up, quit, or end the
// desktop session (through logind's loginctl; a stand-in on PATH records what it was asked).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/Files.h"
#include "session/RunSession.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

// A loginctl that records its arguments and ends with status.
std::string FakeLoginctl(const TempDir& dir, int status) {
    const std::string script = "#!/bin/sh\necho \"$@\" > '" + dir.File("loginctl.args") +
                               "'\nexit " + std::to_string(status) + "\n";
    std::string error;
    EXPECT_TRUE(WriteFileAtomically(dir.File("loginctl"), script, 0755, false, error)) << error;
    return dir.path();
}

struct Outcome {
    TOperationResult result;
    TSessionState state;
};

// Connects, downloads hello.txt through the queue and lets the loop run on until the completion
// action has had its turn.
std::optional<Outcome> RunWithAction(RunSession& s, int action, bool cancel = false) {
    s.main.SetCompletionAction(action);
    if (!s.Connect()) return std::nullopt;
    SelectNamed(s.main, true, {"hello.txt"});
    s.main.AddSelectionToQueue(true);
    std::optional<TOperationResult> result;
    s.main.StartQueueRun([&](const TOperationResult& r) { result = r; });
    if (cancel) s.main.Abort();
    if (!s.loop.RunUntil([&] { return result.has_value(); }, 20000)) return std::nullopt;
    s.loop.RunUntil([] { return false; }, 300);
    return Outcome{*result, s.main.State};
}

TEST(RunCompletion, EachActionFollowsARunThatEndedByItself) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    TempDir bin;
    ScopedEnv path("PATH", FakeLoginctl(bin, 0) + ":" + std::getenv("PATH"));
    ScopedEnv session("XDG_SESSION_ID", "c7");
    struct Case {
        int action;
        TSessionState state;
        int programEnds;
        bool hangUpLines;
        bool loggedOff;
    } cases[] = {
        {0, ssIdle, 0, false, false},        {1, ssDisconnected, 0, false, false},
        {2, ssDisconnected, 0, true, false}, {3, ssDisconnected, 1, false, false},
        {4, ssDisconnected, 1, false, true}, {5, ssDisconnected, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("action " + std::to_string(c.action));
        unlink(bin.File("loginctl.args").c_str());
        RunSession s;
        const std::optional<Outcome> outcome = RunWithAction(s, c.action);
        ASSERT_TRUE(outcome) << s.Log();
        EXPECT_TRUE(outcome->result.Ok()) << outcome->result.reason;
        EXPECT_EQ(outcome->state, c.state) << s.Log();
        EXPECT_EQ(s.ui.programEnds, c.programEnds);
        EXPECT_EQ(s.ui.Logged("正挂断 ISP..."), c.hangUpLines);
        EXPECT_EQ(s.ui.Logged("错误: 没有找到活动的modem."), c.hangUpLines)
            << "there is never a dial-up line to hang up";
        EXPECT_EQ(bin.Read("loginctl.args"), c.loggedOff ? "terminate-session c7\n" : "");
    }
}

TEST(RunCompletion, ALogOffThatCannotBeDoneIsSaidAndTheProgramStays) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    TempDir bin;
    struct Case {
        const char* name;
        int loginctlStatus;  // -1: none on PATH
        const char* sessionId;
        const char* line;
    } cases[] = {
        {"logind refuses", 1, "c7", "无法注销: loginctl 失败 (退出码 1)."},
        {"no loginctl", -1, "c7", "无法注销: 没有找到 loginctl (需要 systemd-logind)."},
        {"not in a login session", 0, "", "无法注销: 程序不在登录会话中运行."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir =
            c.loginctlStatus >= 0 ? FakeLoginctl(bin, c.loginctlStatus) : bin.path() + "/empty";
        ScopedEnv path("PATH", dir);
        ScopedEnv session("XDG_SESSION_ID", c.sessionId);
        RunSession s;
        const std::optional<Outcome> outcome = RunWithAction(s, 4);
        ASSERT_TRUE(outcome) << s.Log();
        EXPECT_EQ(outcome->state, ssDisconnected);
        EXPECT_EQ(s.ui.programEnds, 0);
        EXPECT_TRUE(s.ui.Logged(c.line)) << s.Log();
    }
}

TEST(RunCompletion, AnAbortedRunLeavesTheSessionAsItIs) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    RunSession s;
    const std::optional<Outcome> outcome = RunWithAction(s, 3, true);
    ASSERT_TRUE(outcome) << s.Log();
    EXPECT_EQ(outcome->result.outcome, TOutcome::Cancelled);
    EXPECT_EQ(s.ui.programEnds, 0);
    EXPECT_NE(outcome->state, ssDisconnected);
}

TEST(RunCompletion, TheActionIsTakenFromTheSettingsAndOnlyValidValuesAreSet) {
    PollEventLoop loop;
    RecordingUi ui;
    Settings settings;
    settings.xferOption = 3;
    TempDir home;
    TfrmMain main{loop, ui, settings, nullptr, nullptr, home.path()};
    main.Start();
    EXPECT_EQ(main.CompletionAction(), 3);
    for (int invalid : {-1, 6, 99}) {
        main.SetCompletionAction(invalid);
        EXPECT_EQ(main.CompletionAction(), 3) << invalid;
    }
    main.Execute("mnuCompleteDisconnect");
    EXPECT_EQ(main.CompletionAction(), 1);
    for (const char* name : {"mnuCompleteIdle", "mnuCompleteDisconnect", "mnuCompleteHangup",
                             "mnuCompleteQuit", "mnuCompleteExit", "mnuCompleteHangupQuit"}) {
        const TCommand* command = FindCommand(name);
        ASSERT_NE(command, nullptr) << name;
        EXPECT_EQ(command->checked(main), std::string(name) == "mnuCompleteDisconnect") << name;
        EXPECT_STREQ(command->submenu, "传输完成(&R)");
    }
}

}  // namespace
}  // namespace quillon::test
