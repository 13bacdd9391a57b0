// An idle session counts its idle time in the status bar and, with the keep-alive switch on,
// sends NOOP (or PWD) every "IdleTime" seconds, never between another command and its reply.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "session/IdleCounter.h"
#include "session/RunSession.h"
#include "support/TextCount.h"

namespace quillon::test {
namespace {

TEST(IdleCounter, ShowsMinutesAndSecondsAndWrapsAfterAnHour) {
    const std::pair<int, const char*> cases[] = {
        {0, "空闲 (00:00)"},    {1, "空闲 (00:01)"},    {45, "空闲 (00:45)"},
        {61, "空闲 (01:01)"},   {3599, "空闲 (59:59)"}, {3600, "空闲 (00:00)"},
        {3661, "空闲 (01:01)"},
    };
    for (const auto& [seconds, text] : cases) {
        TIdleCounter counter;
        // With the switch off no keep-alive is ever due, so these ticks only advance the count
        // shown; each case starts from a fresh counter.
        for (int i = 0; i < seconds; ++i) counter.Tick(false, 45, true);
        // The text shows minutes and seconds within the hour, so 3661 ticks show as 01:01, the
        // same as 61.
        EXPECT_EQ(counter.Text(), text) << seconds;
    }
}

// Tick returns whether a keep-alive is due on that tick. In "a busy session postpones it" the
// interval of 2 runs out at tick 1 while the session cannot send, so nothing goes until tick 3,
// the first tick that can send, and the next is due two ticks after that, at tick 5.
TEST(IdleCounter, AKeepAliveIsDueAtTheIntervalOnlyWhenOnAndTheSessionCanSend) {
    struct Case {
        const char* name;
        bool on;
        int interval;
        // Written as 0 and 1 in the table; canSend needs at least as many entries as due, one for
        // each Tick call.
        std::vector<bool> canSend;  // per tick
        std::vector<bool> due;      // per tick
    } cases[] = {
        {"every third second", true, 3, {1, 1, 1, 1, 1, 1}, {0, 0, 1, 0, 0, 1}},
        {"switch off: never", false, 1, {1, 1, 1}, {0, 0, 0}},
        {"a busy session postpones it", true, 2, {1, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 0, 1}},
        {"an interval of 0 means every tick", true, 0, {1, 1}, {1, 1}},
        {"a negative interval as well", true, -5, {1, 1}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIdleCounter counter;
        // Each tick passes that tick's canSend and compares the result with the expected flag; the
        // streamed index names the tick that differs.
        for (size_t tick = 0; tick < c.due.size(); ++tick)
            EXPECT_EQ(counter.Tick(c.on, c.interval, c.canSend[tick]), c.due[tick]) << tick;
    }
}

// The lines the session wrote after its login (the first listing's end).
std::string SinceLogin(const RunSession& s) {
    const std::string log = s.Log();
    // The last occurrence of the marker is used, so only lines after the most recent listing's end
    // are searched; a log without it is returned whole.
    const size_t listed = log.rfind("传输完成:");
    return listed == std::string::npos ? log : log.substr(listed);
}

TEST(KeepAlive, AnIdleSessionSendsItsKeepAliveEveryIdleTimeSeconds) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    struct Case {
        const char* name;
        bool switchOn, noop;
        const char* command;  // null: none is sent
        const char* shownAfterTwoSeconds;
    } cases[] = {
        {"NOOP", true, true, "NOOP", "空闲 (00:00)"},
        {"PWD", true, false, "PWD", "空闲 (00:00)"},
        {"switch off: the display still counts", false, true, nullptr, "空闲 (00:02)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunSession s;
        s.settings.idleTime = 2;
        s.settings.idleNoop = c.noop;
        s.settings.antiIdle = c.switchOn;
        ASSERT_TRUE(s.Connect()) << s.Log();
        EXPECT_EQ(s.main.KeepAliveOn(), c.switchOn) << "the connection sets the switch";
        EXPECT_TRUE(s.main.IdleTimerRunning());
        const size_t shown = s.ui.statusPanel0.size();
        // The loop runs 4.6 seconds with no stop condition. With IdleTime 2 that covers two
        // intervals but not a third, so exactly two keep-alives are expected.
        s.loop.RunUntil([] { return false; }, 4600);
        const std::string since = SinceLogin(s);
        if (c.command) {
            // Newlines on both sides make the count match whole log lines only, not the command
            // inside some longer line.
            EXPECT_EQ(Occurrences(since, std::string("\n") + c.command + "\n"), 2u) << since;
        } else {
            EXPECT_EQ(Occurrences(since, "\nNOOP\n") + Occurrences(since, "\nPWD\n"), 0u) << since;
        }
        ASSERT_GT(s.ui.statusPanel0.size(), shown + 1);
        // The second text after the connection is the two-second one. A keep-alive just sent has
        // reset the count to 00:00, while with the switch off it reads 00:02.
        EXPECT_EQ(s.ui.statusPanel0[shown + 1], c.shownAfterTwoSeconds);
        EXPECT_EQ(s.main.State, ssIdle);
    }
}

TEST(KeepAlive, ACommandGivenWhileTheKeepAliveAwaitsItsReplyWaitsForIt) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    RunSession s;
    s.settings.idleTime = 1;
    ASSERT_TRUE(s.Connect()) << s.Log();
    const size_t rows = s.main.Panes().RemoteView.Count();
    // The refresh is given as soon as NOOP has gone out (from the loop, as a user's click comes),
    // before its reply can have been read.
    std::optional<TOperationResult> result;
    bool given = false;
    // The hook fires only on the first logged NOOP; given stops a later keep-alive from starting a
    // second refresh.
    s.ui.onLogLine = [&](const std::string& line) {
        if (line != "NOOP" || given) return;
        given = true;
        // Posting instead of calling here starts the refresh from the loop after the hook returns,
        // as a click would, while the NOOP's reply is still unread.
        s.loop.Post([&] {
            s.main.RefreshRemoteFromServer([&](const TOperationResult& r) { result = r; });
        });
    };
    ASSERT_TRUE(s.loop.RunUntil([&] { return result.has_value(); }, 10000)) << s.Log();
    EXPECT_TRUE(result->Ok()) << result->reason;
    const std::string log = s.Log();
    const size_t noop = log.rfind("\nNOOP\n");
    ASSERT_NE(noop, std::string::npos);
    // Nothing was written between the keep-alive and its reply.
    EXPECT_EQ(log.compare(noop + 6, 4, "200 "), 0) << log.substr(noop);
    EXPECT_NE(log.find("\nLIST", noop), std::string::npos) << log;
    // The refresh lists the same directory, so the row count must not change.
    EXPECT_EQ(s.main.Panes().RemoteView.Count(), rows);
    EXPECT_TRUE(s.main.LastListingSucceeded());
}

TEST(KeepAlive, TheIdleTimerStopsWhileTheSessionIsBusyAndWhenItEnds) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    RunSession s;
    ASSERT_TRUE(s.Connect()) << s.Log();
    ASSERT_TRUE(s.main.IdleTimerRunning());
    bool runningWhileBusy = false;
    // Checked on every state change: any non-idle state seen while the idle timer runs marks a
    // failure.
    s.ui.onStateChanged = [&] {
        if (s.main.State != ssIdle && s.main.IdleTimerRunning()) runningWhileBusy = true;
    };
    bool ended = false;
    s.main.RefreshRemoteFromServer([&](const TOperationResult&) { ended = true; });
    ASSERT_TRUE(s.loop.RunUntil([&] { return ended; }, 10000));
    ASSERT_TRUE(s.Idle());
    EXPECT_FALSE(runningWhileBusy);
    EXPECT_TRUE(s.main.IdleTimerRunning()) << "idle again";
    // Disconnecting ends the session, which must stop the timer and clear the keep-alive switch
    // set at connection.
    s.main.Execute("mnuDisconnect");
    EXPECT_FALSE(s.main.IdleTimerRunning());
    EXPECT_FALSE(s.main.KeepAliveOn()) << "the end of the session clears the switch";
}

}  // namespace
}  // namespace quillon::test
