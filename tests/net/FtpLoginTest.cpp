/*
 * Tests the FTP client's login against a scripted fake server: each test scripts the server's
 * side, points an FtpHarness at the server's port, calls Connect and runs the loop until the login
 * ends, then checks the commands sent, the recorded info events and errors, and the client's
 * state. The server script fixes the exact order of commands, so a change to the login sequence
 * shows up as a script mismatch reported by Describe(). The cases cover the REST probe, firewall
 * login schemes, password prompts and accounts, multi-line replies, 421 replies, retry policy,
 * time-outs, refused connections, overlong replies, deferred commands, password masking and the
 * session log.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "net/FtpClientHarness.h"
#include "support/FakeFtpServer.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

using namespace script;
using Lines = std::vector<std::string>;

// ServerDetect with RestProbeMode 0 adds SYST and the REST 100 / REST 0 probe, and
// InitialDirectory adds a CWD before the PWD, which is why the script has exactly this order.
TEST(FtpLogin, DirectLoginWithProbeAndInitialDirectory) {
    FakeFtpServer server;
    server.Run({Send("220 welcome\r\n"), ExpectThenSend("USER user", "331 password please\r\n"),
                ExpectThenSend("PASS secret", "230 logged in\r\n"),
                ExpectThenSend("SYST", "215 UNIX Type: L8\r\n"),
                ExpectThenSend("REST 100", "350 ok\r\n"), ExpectThenSend("REST 0", "350 ok\r\n"),
                ExpectThenSend("CWD /pub", "250 ok\r\n"),
                ExpectThenSend("PWD", "257 \"/pub\" is current\r\n")});
    FtpHarness h;
    h.ftp.Port = server.port();
    h.ftp.ServerDetect = true;
    h.ftp.RestProbeMode = 0;
    h.ftp.InitialDirectory = "/pub";
    h.ftp.FtpServer = "localhost";
    h.ftp.Connect();
    ASSERT_TRUE(h.WaitForEnd()) << server.Describe();
    // WaitFinished shows the server ran through every scripted step, so no expected command was
    // left unsent.
    EXPECT_TRUE(server.WaitFinished(2000)) << server.Describe();
    EXPECT_EQ(h.loggedIn, 1);
    EXPECT_TRUE(h.ftp.LoggedIn());
    EXPECT_EQ(h.ftp.InitialDirectory, "/pub");
    EXPECT_EQ(h.ftp.ServerType, ftpstUNIX);
    // The SYST reply text comes back upper-cased: "UNIX Type: L8" is read as "UNIX TYPE: L8".
    EXPECT_EQ(h.ftp.SystText(), "UNIX TYPE: L8");
    EXPECT_TRUE(h.ftp.ResumeSupported);
    EXPECT_EQ(h.ftp.CommandState(), csNothing);
    EXPECT_EQ(h.ftp.LocalHost(), "127.0.0.1");
    // fiCommand texts are masked for the password, while the server still received "PASS secret"
    // as scripted.
    EXPECT_EQ(h.commands,
              (Lines{"USER user", "PASS xxxxxx", "SYST", "REST 100", "REST 0", "CWD /pub", "PWD"}));
    // fiConnecting carries the host name as configured, while fiHostResolved and fiConnected carry
    // the resolved address.
    EXPECT_EQ(h.Texts(fiConnecting), Lines{"localhost"});
    EXPECT_EQ(h.Texts(fiHostResolved), Lines{"127.0.0.1"});
    EXPECT_EQ(h.Texts(fiConnected), Lines{"127.0.0.1"});
    EXPECT_EQ(h.Texts(fiLoginDirectory), Lines{"登录"});
    EXPECT_EQ(h.Count(fiSystReceived), 1);
    EXPECT_EQ(h.Count(fiInitialDirFailed), 0);
}

// A server that refuses REST only in ASCII mode is asked again in binary; one that refuses it
// for good is asked once.
TEST(FtpLogin, RestProbeRefusedInAsciiModeIsAskedAgainInBinary) {
    struct Case {
        const char* firstAnswer;
        const char* secondAnswer;  // null: no second probe
        bool supported;
        Lines commands;
    } cases[] = {
        {"501 Resuming transfers not allowed in ASCII mode.",
         "350 ok",
         true,
         {"USER u", "PASS xxxxxx", "SYST", "REST 100", "TYPE I", "REST 100", "REST 0", "PWD"}},
        {"504 not in this type",
         "502 no",
         false,
         {"USER u", "PASS xxxxxx", "SYST", "REST 100", "TYPE I", "REST 100", "PWD"}},
        {"500 unknown command",
         nullptr,
         false,
         {"USER u", "PASS xxxxxx", "SYST", "REST 100", "PWD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstAnswer);
        std::vector<FakeStep> steps = {
            Send("220 hi\r\n"), ExpectThenSend("USER u", "331 pw\r\n"),
            ExpectThenSend("PASS p", "230 in\r\n"), ExpectThenSend("SYST", "215 UNIX\r\n"),
            ExpectThenSend("REST 100", std::string(c.firstAnswer) + "\r\n")};
        if (c.secondAnswer) {
            steps.push_back(ExpectThenSend("TYPE I", "200 binary\r\n"));
            steps.push_back(ExpectThenSend("REST 100", std::string(c.secondAnswer) + "\r\n"));
        }
        if (c.supported) steps.push_back(ExpectThenSend("REST 0", "350 ok\r\n"));
        steps.push_back(ExpectThenSend("PWD", "257 \"/\"\r\n"));
        FakeFtpServer server;
        server.Run(steps);
        FtpHarness h;
        h.ftp.Port = server.port();
        h.ftp.UserName = "u";
        h.ftp.UserPassword = "p";
        h.ftp.RestProbeMode = 0;
        h.ftp.FtpServer = "127.0.0.1";
        h.ftp.Connect();
        ASSERT_TRUE(h.WaitForEnd()) << server.Describe();
        EXPECT_EQ(h.loggedIn, 1) << server.Describe();
        EXPECT_EQ(h.ftp.ResumeSupported, c.supported);
        EXPECT_EQ(h.commands, c.commands);
    }
}

// The harness's OnFtpInfo is replaced, so infos is filled here to keep Count working.
TEST(FtpLogin, AFailedLoginIsAnnouncedAfterTheReplyHandlerReturns) {
    FakeFtpServer server;
    server.Answer({{"USER", "530 no"}});
    FtpHarness h;
    h.ftp.Port = server.port();
    bool insideReply = false, failedInsideReply = true;
    h.ftp.OnFtpInfo = [&](FtpInfo info, const std::string& text) {
        h.infos.emplace_back(info, text);
        if (info == fiReply) {
            insideReply = true;
            // A posted task runs only after the current handler returns to the loop, so
            // insideReply is true exactly while the reply that raised fiReply is still being
            // handled.
            h.loop.Post([&] { insideReply = false; });
        }
        // The caller closes the session here, which must not happen inside the reply handling.
        if (info == fiConnectFailed) failedInsideReply = insideReply;
    };
    h.ftp.Connect();
    ASSERT_TRUE(h.WaitForEnd());
    EXPECT_EQ(h.Count(fiConnectFailed), 1);
    EXPECT_FALSE(failedInsideReply);
}

// The same posted-task check as above, applied to OnLoggedIn instead of fiConnectFailed.
TEST(FtpLogin, LoginCompletesAfterTheReplyHandlerReturns) {
    FakeFtpServer server;
    server.Answer({{"USER", "230 in"}, {"SYST", "215 UNIX"}, {"PWD", "257 \"/\""}});
    FtpHarness h;
    h.ftp.Port = server.port();
    bool insideReply = false;
    h.ftp.OnFtpInfo = [&](FtpInfo info, const std::string&) {
        if (info == fiReply) {
            insideReply = true;
            h.loop.Post([&] { insideReply = false; });
        }
    };
    bool completedInsideReply = true;
    h.ftp.OnLoggedIn = [&] {
        completedInsideReply = insideReply;
        // The harness's OnLoggedIn is replaced, and WaitForEnd stops on loggedIn, so it must still
        // be counted here.
        ++h.loggedIn;
    };
    h.ftp.Connect();
    ASSERT_TRUE(h.WaitForEnd());
    EXPECT_FALSE(completedInsideReply);
}

// socksPort is the real server's port handed to the firewall scheme; steps cover the firewall part
// of the login up to the user's USER, and the shared tail adds PASS, SYST and PWD.
struct FirewallCase {
    const char* name;
    TFirewallType type;
    int socksPort;
    std::vector<FakeStep> steps;
};

TEST(FtpLogin, FirewallSchemesSendTheirOwnLogin) {
    auto tail = [] {
        return std::vector<FakeStep>{ExpectThenSend("PASS secret", "230 ok\r\n"),
                                     ExpectThenSend("SYST", "215 UNIX\r\n"),
                                     ExpectThenSend("PWD", "257 \"/\"\r\n")};
    };
    // Port 21 is left out of fwUserHost2's USER line but ":21" handling differs: fwUserHost
    // appends ":2121" only for a non-21 port, fwUserHost2 appends " 2121"; fwSite logs in to the
    // firewall with the proxy credentials and then names the host with SITE.
    std::vector<FirewallCase> cases = {
        {"user@host",
         fwUserHost,
         21,
         {Send("220 fw\r\n"), ExpectThenSend("USER user@real.example", "331 pw\r\n")}},
        {"user@host:port",
         fwUserHost,
         2121,
         {Send("220 fw\r\n"), ExpectThenSend("USER user@real.example:2121", "331 pw\r\n")}},
        {"user@host port",
         fwUserHost2,
         2121,
         {Send("220 fw\r\n"), ExpectThenSend("USER user@real.example 2121", "331 pw\r\n")}},
        {"user@host port 21",
         fwUserHost2,
         21,
         {Send("220 fw\r\n"), ExpectThenSend("USER user@real.example", "331 pw\r\n")}},
        {"user login",
         fwUserLogin,
         2121,
         {Send("220 fw\r\n"), ExpectThenSend("USER user", "331 pw\r\n")}},
        {"site host",
         fwSite,
         2121,
         {Send("220 fw\r\n"), ExpectThenSend("USER fwuser", "331 fw pass\r\n"),
          ExpectThenSend("PASS fwpass", "530 refusals do not stop the firewall login\r\n"),
          ExpectThenSend("SITE real.example", "220 connected to real\r\n"),
          ExpectThenSend("USER user", "331 pw\r\n")}},
        {"site user@host",
         fwSiteUserHost,
         2121,
         {Send("220 fw\r\n"), ExpectThenSend("USER fwuser", "331 fw pass\r\n"),
          ExpectThenSend("PASS fwpass", "230 fw ok\r\n"),
          ExpectThenSend("USER user@real.example", "331 pw\r\n")}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FakeStep> steps = c.steps;
        for (auto& step : tail()) steps.push_back(step);
        FakeFtpServer server;
        server.Run(steps);
        FtpHarness h;
        h.ftp.Port = server.port();
        h.ftp.FirewallType = c.type;
        h.ftp.SocksHost = "real.example";
        h.ftp.SocksPort = c.socksPort;
        h.ftp.ProxyUser = "fwuser";
        h.ftp.ProxyPass = "fwpass";
        h.ftp.Connect();
        ASSERT_TRUE(h.WaitForEnd()) << server.Describe();
        EXPECT_TRUE(server.WaitFinished(2000)) << server.Describe();
        EXPECT_EQ(h.loggedIn, 1);
        // A firewall type makes the client announce fiConnectingProxy instead of fiConnecting.
        EXPECT_EQ(h.Count(fiConnectingProxy), 1);
        EXPECT_EQ(h.Count(fiConnecting), 0);
    }
}

TEST(FtpLogin, PasswordPromptEmptyPasswordAccountAndUserOnly) {
    {
        SCOPED_TRACE("password asked for");
        FakeFtpServer server;
        server.Run(
            {Send("220 hi\r\n"), ExpectThenSend("USER user", "331 Password required for user.\r\n"),
             ExpectThenSend("PASS typed", "230 ok\r\n"), ExpectThenSend("SYST", "215 UNIX\r\n"),
             ExpectThenSend("PWD", "257 \"/\"\r\n")});
        FtpHarness h;
        h.ftp.Port = server.port();
        // With AskPassword, a 331 raises fiPasswordPrompt carrying the reply text without its
        // code, and the login waits for SendPassword.
        h.ftp.AskPassword = true;
        bool insideReply = false, promptInsideReply = true;
        h.ftp.OnFtpInfo = [&](FtpInfo info, const std::string& text) {
            h.infos.emplace_back(info, text);
            if (info == fiReply) {
                insideReply = true;
                h.loop.Post([&] { insideReply = false; });
            }
            // The prompt is answered at once, as a dialog's nested loop would: that is only safe
            // once the reply handler has returned.
            if (info == fiPasswordPrompt) {
                promptInsideReply = insideReply;
                // Answering from inside the callback mirrors a modal dialog; the check below shows
                // the prompt was raised only after the reply handler had returned.
                h.ftp.SendPassword("typed");
            }
        };
        h.ftp.Connect();
        ASSERT_TRUE(h.WaitForEnd()) << server.Describe();
        EXPECT_EQ(h.Texts(fiPasswordPrompt), Lines{"Password required for user."});
        EXPECT_FALSE(promptInsideReply);
        EXPECT_EQ(h.loggedIn, 1);
    }
    {
        SCOPED_TRACE("empty password and account");
        FakeFtpServer server;
        // ExpectThenSend("") expects an empty line: an empty UserPassword is still sent as a bare
        // CRLF, and the 332 makes the client follow with ACCT and UserAccount.
        server.Run(
            {Send("220 hi\r\n"), ExpectThenSend("USER user", "331 pw\r\n"),
             ExpectThenSend("", "332 acct\r\n"), ExpectThenSend("ACCT billing", "230 ok\r\n"),
             ExpectThenSend("SYST", "215 UNIX\r\n"), ExpectThenSend("PWD", "257 \"/\"\r\n")});
        FtpHarness h;
        h.ftp.Port = server.port();
        h.ftp.UserPassword = "";
        h.ftp.UserAccount = "billing";
        h.ftp.Connect();
        ASSERT_TRUE(h.WaitForEnd()) << server.Describe();
        EXPECT_EQ(h.loggedIn, 1);
        // RawReceived checks the exact bytes, so the bare line between USER and ACCT is proven
        // rather than inferred.
        EXPECT_NE(server.RawReceived().find("USER user\r\n\r\nACCT billing\r\n"), std::string::npos)
            << "an empty password is a bare line";
    }
    {
        SCOPED_TRACE("USER accepted at once");
        FakeFtpServer server;
        server.Run({Send("220 hi\r\n"), ExpectThenSend("USER user", "230 no password needed\r\n"),
                    ExpectThenSend("SYST", "215 UNIX\r\n"),
                    ExpectThenSend("PWD", "257 \"/\"\r\n")});
        FtpHarness h;
        h.ftp.Port = server.port();
        bool loggedInBeforeCompletion = true;
        // A 230 to USER skips PASS but not SYST and PWD; LoggedIn() must stay false while SYST is
        // answered, because the login completes only after PWD.
        h.ftp.OnFtpInfo = [&](FtpInfo info, const std::string&) {
            if (info == fiSystReceived) loggedInBeforeCompletion = h.ftp.LoggedIn();
        };
        h.ftp.Connect();
        ASSERT_TRUE(h.WaitForEnd()) << server.Describe();
        EXPECT_FALSE(loggedInBeforeCompletion);
        EXPECT_EQ(h.loggedIn, 1);
    }
}

TEST(FtpLogin, MultiLineRepliesAndIgnoredLines) {
    FakeFtpServer server;
    // Only "220 " ends the multi-line greeting, so the bare "220" and the indented line are body
    // text; the blank line, the "6xx" line and the control-byte line after it must be skipped
    // without breaking the session.
    server.Run({Send("220-Welcome to a WAR-FTPD server\r\n"), Send("220\r\n"),
                Send("  more text\r\n"), Send("220 ready\r\n"), Send("\r\n"),
                Send("6xx not a reply\r\n"), Send("junk \x01\xff\r\n"),
                ExpectThenSend("USER user", "331 pw\r\n"),
                ExpectThenSend("PASS secret", "230 ok\r\n"),
                ExpectThenSend("SYST", "215-Windows_NT\r\n215 end\r\n"),
                ExpectThenSend("PWD", "257 \"/\"\r\n")});
    FtpHarness h;
    h.ftp.Port = server.port();
    h.ftp.ServerDetect = true;
    // ServerType starts as ftpstVM with detection on; the War-FTPD greeting turns detection off,
    // so the Windows_NT SYST reply does not set the type and it ends as ftpstDefault.
    h.ftp.ServerType = ftpstVM;
    h.ftp.Connect();
    ASSERT_TRUE(h.WaitForEnd()) << server.Describe();
    EXPECT_EQ(h.Texts(fiMultilineStart),
              (Lines{"220-Welcome to a WAR-FTPD server", "215-Windows_NT"}));
    EXPECT_EQ(h.Texts(fiMultilineText), (Lines{"220", "  more text"}));
    EXPECT_EQ(h.Texts(fiMultilineEnd), (Lines{"220 ready", "215 end"}));
    // Twelve is one fiReply per received line: four greeting lines, the three stray lines, 331,
    // 230, two SYST lines and 257.
    EXPECT_EQ(h.Count(fiReply), 12);
    EXPECT_TRUE(h.ftp.IsWarFtpd());
    EXPECT_EQ(h.ftp.ServerType, ftpstDefault) << "a War-FTPD greeting suppresses detection";
    EXPECT_EQ(h.loggedIn, 1);
}

TEST(FtpLogin, Reply421BeforeLoginFailsAndAfterLoginIsIgnored) {
    {
        FakeFtpServer server;
        // A 421 before login fails the connect, and the client closes without sending QUIT, which
        // the empty Received() below confirms.
        server.Run({Send("421 Too many users\r\n"), ExpectClose()});
        FtpHarness h;
        h.ftp.Port = server.port();
        h.ftp.Connect();
        ASSERT_TRUE(h.WaitForEnd());
        EXPECT_EQ(h.Count(fiConnectFailed), 1);
        EXPECT_TRUE(server.WaitFinished(2000)) << server.Describe();
        EXPECT_TRUE(server.Received().empty()) << "no QUIT after a 421";
    }
    {
        FakeFtpServer server;
        server.Run({Send("220 hi\r\n"), ExpectThenSend("USER user", "331 pw\r\n"),
                    ExpectThenSend("PASS secret", "230 ok\r\n"),
                    ExpectThenSend("SYST", "215 UNIX\r\n"), ExpectThenSend("PWD", "257 \"/\"\r\n"),
                    Sleep(50), Send("421 idle timeout\r\n"), Sleep(50), CloseConnection()});
        FtpHarness h;
        h.ftp.Port = server.port();
        h.ftp.Connect();
        ASSERT_TRUE(h.WaitForEnd());
        // The 421 arrives after login is complete, so the test waits for the quit event rather
        // than for the end of the login.
        ASSERT_TRUE(h.Wait([&] { return h.quits > 0; }));
        EXPECT_EQ(h.Texts(fiDisconnected), Lines{"断开"});
        EXPECT_EQ(h.Count(fiConnectFailed), 0);
    }
}

// A temporary refusal (4xx, a refused greeting, a close) is tried again up to Retry attempts; a
// permanent refusal of the login itself (5xx to USER, PASS or ACCT) ends at once with the reply,
// so that a wrong password is sent once and not Retry times to a server that locks accounts.
TEST(FtpLogin, RefusalsRetryUnlessTheServerRefusedTheLoginForGood) {
    // quitSent says whether the client sends QUIT after that attempt fails; finalReply, when set,
    // is the reply a permanent refusal reports in fiConnectFailed.
    struct Case {
        const char* name;
        std::vector<FakeStep> attempt;
        bool quitSent;
        const char* finalReply;  // null: a temporary refusal, retried
    };
    std::vector<Case> cases = {
        {"greeting 5xx", {Send("530 go away\r\n")}, true, nullptr},
        {"USER 4xx",
         {Send("220 hi\r\n"), ExpectThenSend("USER user", "431 busy\r\n")},
         true,
         nullptr},
        {"PASS 4xx",
         {Send("220 hi\r\n"), ExpectThenSend("USER user", "331 pw\r\n"),
          ExpectThenSend("PASS secret", "430 try later\r\n")},
         true,
         nullptr},
        {"PASS 421",
         {Send("220 hi\r\n"), ExpectThenSend("USER user", "331 pw\r\n"),
          ExpectThenSend("PASS secret", "421 closing\r\n")},
         false,
         nullptr},
        {"close before greeting", {CloseConnection()}, false, nullptr},
        {"USER 5xx",
         {Send("220 hi\r\n"), ExpectThenSend("USER user", "530 unknown\r\n")},
         true,
         "530 unknown"},
        {"PASS 5xx",
         {Send("220 hi\r\n"), ExpectThenSend("USER user", "331 pw\r\n"),
          ExpectThenSend("PASS secret", "530 Login incorrect.\r\n")},
         true,
         "530 Login incorrect."},
        {"ACCT 5xx",
         {Send("220 hi\r\n"), ExpectThenSend("USER user", "331 pw\r\n"),
          ExpectThenSend("PASS secret", "332 acct\r\n"), ExpectThenSend("ACCT ", "532 no\r\n")},
         true,
         "532 no"},
    };
    for (const auto& c : cases) {
        for (int retry : {0, 3}) {
            SCOPED_TRACE(std::string(c.name) + ", Retry " + std::to_string(retry));
            // Retry is the total number of attempts, not extra ones: "USER 4xx" with Retry 3 gives
            // three connections, three fiConnecting and two fiRetryWait, while any permanent
            // refusal or Retry 0 gives one.
            const int attempts = c.finalReply || retry == 0 ? 1 : retry;
            std::vector<FakeStep> steps;
            for (int attempt = 0; attempt < attempts; ++attempt) {
                // AcceptNext makes the fake server take the next incoming connection for the
                // retried attempt.
                if (attempt > 0) steps.push_back(AcceptNext());
                for (const auto& step : c.attempt) steps.push_back(step);
                if (c.quitSent) steps.push_back(Expect("QUIT"));
            }
            FakeFtpServer server;
            server.Run(steps);
            FtpHarness h;
            h.ftp.Port = server.port();
            h.ftp.UserName = "user";
            h.ftp.UserPassword = "secret";
            h.ftp.Retry = retry;
            h.ftp.RetryDelay = 0;
            h.ftp.Connect();
            ASSERT_TRUE(h.WaitForEnd()) << server.Describe();
            EXPECT_TRUE(server.WaitFinished(3000)) << server.Describe();
            // A further attempt would come after the end; none may.
            h.Wait([] { return false; }, 300);
            EXPECT_EQ(h.Count(fiConnecting), attempts);
            EXPECT_EQ(h.Count(fiRetryWait), attempts - 1);
            // A temporary refusal ends with an empty fiConnectFailed text; a permanent one carries
            // the server's reply.
            EXPECT_EQ(h.Texts(fiConnectFailed), Lines{c.finalReply ? c.finalReply : ""});
            EXPECT_EQ(h.ftp.ConnectAttempt(), attempts);
            EXPECT_EQ(h.loggedIn, 0);
            EXPECT_EQ(server.Connections(), attempts);
            EXPECT_FALSE(h.ftp.Connected());
            if (c.attempt.front().kind == FakeStep::Kind::kCloseConnection) {
                EXPECT_EQ(h.Texts(fiServerClosed), Lines(attempts, "从服务器断开."));
            }
            EXPECT_TRUE(h.errors.empty()) << "nothing here is a time-out: " << h.errors[0].second;
        }
    }
}

TEST(FtpLogin, SilentServerTimesOutOnEachAttemptWithTheRetryDelayBetween) {
    FakeFtpServer server;
    // Each scripted Sleep lasts four seconds, well past the client's one-second Timeout, so the
    // step timeout is raised to let the script run.
    server.SetStepTimeout(15000);
    server.Run({Sleep(4000), AcceptNext(), Sleep(4000)});
    FtpHarness h;
    h.ftp.Port = server.port();
    h.ftp.Timeout = 1;
    // Retry 2 allows two attempts, each of which times out because the server accepts but never
    // greets.
    h.ftp.Retry = 2;
    h.ftp.RetryDelay = 1;
    std::vector<std::chrono::steady_clock::time_point> starts;
    h.ftp.OnFtpInfo = [&](FtpInfo info, const std::string& text) {
        h.infos.emplace_back(info, text);
        if (info == fiConnecting) starts.push_back(std::chrono::steady_clock::now());
    };
    h.ftp.Connect();
    ASSERT_TRUE(h.WaitForEnd(15000));
    EXPECT_EQ(h.Count(fiConnectFailed), 1);
    // Two attempts give exactly one retry wait between them.
    EXPECT_EQ(h.Texts(fiRetryWait), Lines{" 正等待重试..."});
    // Each attempt says why it failed: the server accepted and never answered.
    EXPECT_EQ(h.errors, (std::vector<std::pair<FtpError, std::string>>(
                            2, std::make_pair(feSocketError, std::string("连接超时")))));
    ASSERT_EQ(starts.size(), 2u);
    // The gap covers the first attempt's one-second time-out plus the retry delay; the upper bound
    // leaves room for a slow machine.
    auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(starts[1] - starts[0]).count();
    // One second of timeout, then the delay of 1000 + 100 ms.
    EXPECT_GE(gap, 2000);
    EXPECT_LT(gap, 6000);
}

TEST(FtpLogin, RefusedConnectionIsASocketErrorWithoutRetry) {
    FtpHarness h;
    // A refused connection is reported as a socket error and ends the session without retrying,
    // whatever Retry says.
    h.ftp.Port = 1;  // nothing listens on this privileged port on a test machine
    h.ftp.Retry = 3;
    h.ftp.Connect();
    ASSERT_TRUE(h.WaitForEnd());
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0], std::make_pair(feSocketError, std::string("连接被拒绝")));
    EXPECT_EQ(h.quits, 1);
    EXPECT_EQ(h.Count(fiRetryWait), 0);
    // ConnectAttempt stays at 1, matching the absence of any fiRetryWait.
    EXPECT_EQ(h.ftp.ConnectAttempt(), 1);
}

TEST(FtpLogin, HostileRepliesEndTheSessionCleanly) {
    FakeFtpServer server;
    // One MiB of data with no line end must end in a single socket error, an emptied LineBuffer
    // and a closed connection.
    server.Run({Send(std::string(1 << 20, 'A'))});
    FtpHarness h;
    h.ftp.Port = server.port();
    h.ftp.Connect();
    ASSERT_TRUE(h.WaitForEnd());
    ASSERT_EQ(h.errors.size(), 1u) << h.errors.back().second;
    EXPECT_EQ(h.errors[0].first, feSocketError);
    EXPECT_EQ(h.errors[0].second, "信息太长");
    EXPECT_EQ(h.quits, 1);
    EXPECT_TRUE(h.ftp.LineBuffer.empty());
    EXPECT_FALSE(h.ftp.Connected());
}

TEST(FtpLogin, DeferredCommandBehindAnIdleCommand) {
    FakeFtpServer server;
    server.Run({Send("220 hi\r\n"), ExpectThenSend("USER user", "230 ok\r\n"),
                ExpectThenSend("SYST", "215 UNIX\r\n"), ExpectThenSend("PWD", "257 \"/\"\r\n"),
                Expect("NOOP"), Sleep(100), Send("200 ok\r\n"),
                Expect("CWD second, with: odd | chars")});
    FtpHarness h;
    h.ftp.Port = server.port();
    h.ftp.Connect();
    ASSERT_TRUE(h.WaitForEnd());
    // While the idle NOOP awaits its reply the state is csIdle, and commands sent meanwhile are
    // deferred; only the last one is sent, so "CWD first" never reaches the server.
    h.ftp.SendIdleCommand("NOOP");
    h.ftp.SendCommand("CWD first", csCwd);
    h.ftp.SendCommand("CWD second, with: odd | chars", csCwd);
    EXPECT_EQ(h.ftp.CommandState(), csIdle);
    // Five received commands means the deferred CWD has gone out after the NOOP's 200; the commas,
    // colon and bar check the text passes unchanged.
    ASSERT_TRUE(h.Wait([&] { return server.Received().size() >= 5; }, 5000)) << server.Describe();
    EXPECT_TRUE(server.WaitFinished(2000)) << server.Describe();
    // Once sent, the deferred command's state is its own csCwd, not the idle one.
    EXPECT_EQ(h.ftp.CommandState(), csCwd) << "the deferred command keeps its own code";
    EXPECT_EQ(server.Received(),
              (Lines{"USER user", "SYST", "PWD", "NOOP", "CWD second, with: odd | chars"}));
}

TEST(FtpLogin, PasswordMaskingIsCaseSensitive) {
    FakeFtpServer server;
    server.Answer({{"USER", "230 ok"}, {"SYST", "215 UNIX"}, {"PWD", "257 \"/\""}});
    FtpHarness h;
    h.ftp.Port = server.port();
    h.ftp.Connect();
    ASSERT_TRUE(h.WaitForEnd());
    h.commands.clear();
    // Masking matches the upper-case "PASS" prefix even with no space after it; lower-case "pass"
    // is shown as typed.
    h.ftp.WriteCommand("PASSanything");
    h.ftp.WriteCommand("pass visible");
    EXPECT_EQ(h.commands, (Lines{"PASS xxxxxx", "pass visible"}));
}

TEST(FtpSessionLog, RecordsWithAndWithoutTimestamps) {
    TempDir dir;
    PollEventLoop loop;
    TFTPclient ftp(loop);
    ftp.LogSession = true;
    ftp.LogFile = dir.File("session.log");
    // Each WriteLog appends its text with CRLF, here 11 bytes for "220 plain".
    ftp.WriteLog("220 plain");
    ftp.LogTimestamps = true;
    ftp.WriteLog("PASS xxxxxx");
    std::string log = dir.Read("session.log");
    ASSERT_EQ(log.substr(0, 11), "220 plain\r\n");
    std::string stamped = log.substr(11);
    // With timestamps a "[hh:mm:ss] " prefix is added; only the brackets and colons are checked
    // because the digits depend on the clock.
    ASSERT_EQ(stamped.size(), std::string("[12:34:56] PASS xxxxxx\r\n").size()) << stamped;
    EXPECT_EQ(stamped[0], '[');
    EXPECT_EQ(stamped[3], ':');
    EXPECT_EQ(stamped[6], ':');
    EXPECT_EQ(stamped.substr(9), "] PASS xxxxxx\r\n");

    // A log file in a missing folder makes the write fail without any error surfacing; with
    // LogSession off nothing is written and the file is never created.
    ftp.LogFile = dir.File("missing-dir/session.log");
    ftp.WriteLog("failures are swallowed");
    ftp.LogSession = false;
    ftp.LogFile = dir.File("off.log");
    ftp.WriteLog("not written");
    EXPECT_EQ(access(dir.File("off.log").c_str(), F_OK), -1);
}

}  // namespace
}  // namespace quillon::test
