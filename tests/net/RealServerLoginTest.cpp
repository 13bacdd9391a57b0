// Logging in to the real servers started by scripts/test-servers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "net/FtpClientHarness.h"
#include "support/TestServers.h"

namespace quillon::test {
namespace {

void LogIn(FtpHarness& h, const TestServer& server) {
    h.ftp.FtpServer = server.host;
    h.ftp.Port = server.port;
    h.ftp.UserName = server.user;
    h.ftp.UserPassword = server.password;
    h.ftp.ServerDetect = true;
    h.ftp.RestProbeMode = 0;
    h.ftp.Connect();
}

TEST(RealServerLogin, EachServerLogsInAndIsDetectedFromItsSyst) {
    for (const TestServer& server : RealFtpServers()) {
        SCOPED_TRACE(server.name);
        QUILLON_REQUIRE_SERVER(server);
        FtpHarness h;
        std::string systReply;
        h.ftp.OnFtpInfo = [&](FtpInfo info, const std::string& text) {
            h.infos.emplace_back(info, text);
            if (info == fiReply && text.rfind("215", 0) == 0) systReply = text;
        };
        LogIn(h, server);
        ASSERT_TRUE(h.WaitForEnd());
        ASSERT_EQ(h.loggedIn, 1) << (h.errors.empty() ? "" : h.errors[0].second);
        EXPECT_EQ(systReply, "215 UNIX Type: L8");
        EXPECT_EQ(h.ftp.ServerType, ftpstUNIX);
        // The probe runs before any TYPE command; proftpd and pyftpdlib refuse REST in ASCII
        // mode only, and are asked again in binary mode. All four resume.
        const bool restInAscii = server.name == "vsftpd" || server.name == "pure-ftpd";
        EXPECT_TRUE(h.ftp.ResumeSupported);
        std::vector<std::string> expected = {"USER " + server.user, "PASS xxxxxx", "SYST",
                                             "REST 100"};
        if (!restInAscii) {
            expected.push_back("TYPE I");
            expected.push_back("REST 100");
        }
        expected.push_back("REST 0");
        expected.push_back("PWD");
        EXPECT_EQ(h.Texts(fiCommand), expected);
        EXPECT_EQ(h.ftp.InitialDirectory, "/");
        EXPECT_TRUE(h.ftp.LoggedIn());
        h.ftp.CloseSession();
    }
}

TEST(RealServerLogin, InitialDirectoryAndARefusedOne) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    FtpHarness h;
    h.ftp.InitialDirectory = "/dir1";
    LogIn(h, Vsftpd());
    ASSERT_TRUE(h.WaitForEnd());
    ASSERT_EQ(h.loggedIn, 1);
    EXPECT_EQ(h.ftp.InitialDirectory, "/dir1");
    h.ftp.CloseSession();

    FtpHarness missing;
    missing.ftp.InitialDirectory = "/no/such/dir";
    LogIn(missing, Vsftpd());
    ASSERT_TRUE(missing.WaitForEnd());
    EXPECT_EQ(missing.loggedIn, 1) << "a refused initial directory does not fail the login";
    EXPECT_EQ(missing.Count(fiInitialDirFailed), 1);
    EXPECT_EQ(missing.ftp.InitialDirectory, "/");
}

// The control connection goes to a proxy, which reaches vsftpd for us.
TEST(RealServerLogin, ThroughTheSocks4ProxyAndTheFtpProxy) {
    struct Case {
        TestServer proxy;
        TFirewallType type;
        const char* firstCommand;
    } cases[] = {
        {Socks4Proxy(), fwSocks, "USER ftptest"},
        {FtpProxy(), fwUserHost, "USER ftptest@127.0.0.1:2121"},
    };
    QUILLON_REQUIRE_SERVER(Vsftpd());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proxy.name);
        QUILLON_REQUIRE_SERVER(c.proxy);
        FtpHarness h;
        h.ftp.FirewallType = c.type;
        h.ftp.SocksHost = Vsftpd().host;
        h.ftp.SocksPort = Vsftpd().port;
        TestServer throughProxy = Vsftpd();
        throughProxy.host = c.proxy.host;
        throughProxy.port = c.proxy.port;
        LogIn(h, throughProxy);
        ASSERT_TRUE(h.WaitForEnd());
        ASSERT_EQ(h.loggedIn, 1) << (h.errors.empty() ? "" : h.errors[0].second);
        EXPECT_EQ(h.Count(fiConnectingProxy), 1);
        EXPECT_EQ(h.Count(fiConnecting), 0);
        ASSERT_FALSE(h.commands.empty());
        EXPECT_EQ(h.commands[0], c.firstCommand);
        EXPECT_EQ(h.ftp.ServerType, ftpstUNIX);
    }
}

// Each server refuses a wrong password with a 5xx reply: it is sent once, however many attempts
// the settings allow, and the end carries the server's reply.
TEST(RealServerLogin, AWrongPasswordIsSentOnce) {
    for (const TestServer& server : RealFtpServers()) {
        SCOPED_TRACE(server.name);
        QUILLON_REQUIRE_SERVER(server);
        FtpHarness h;
        h.ftp.Retry = 3;
        h.ftp.RetryDelay = 0;
        // Servers hold back their refusal of a wrong password for a few seconds (pure-ftpd
        // does): a reply timeout shorter than that would be a timeout, retried as such.
        h.ftp.Timeout = 30;
        TestServer wrong = server;
        wrong.password = "not-the-password";
        LogIn(h, wrong);
        ASSERT_TRUE(h.WaitForEnd(30000));
        h.Wait([] { return false; }, 300);
        EXPECT_EQ(h.loggedIn, 0);
        const std::vector<std::string> ends = h.Texts(fiConnectFailed);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].substr(0, 1), "5") << ends[0];
        EXPECT_EQ(h.Count(fiRetryWait), 0);
        EXPECT_EQ(h.Count(fiConnecting), 1);
        EXPECT_EQ(std::count(h.commands.begin(), h.commands.end(), "PASS xxxxxx"), 1);
        EXPECT_FALSE(h.ftp.Connected());
    }
}

// The fault-injection server picks its misbehaviour from the user name.
TEST(RealServerLogin, FaultServerMisbehaviour) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    auto logInAs = [](FtpHarness& h, const std::string& user) {
        TestServer faulty = Pyftpdlib();
        faulty.user = user;
        h.ftp.Retry = 2;
        LogIn(h, faulty);
        return h.WaitForEnd(20000);
    };
    {
        SCOPED_TRACE("a reply line of 100 kB");
        FtpHarness h;
        ASSERT_TRUE(logInAs(h, "longreply"));
        ASSERT_EQ(h.errors.size(), 1u);
        EXPECT_EQ(h.errors[0], std::make_pair(feSocketError, std::string("信息太长")));
        EXPECT_EQ(h.quits, 1);
        EXPECT_EQ(h.loggedIn, 0);
    }
    {
        SCOPED_TRACE("binary junk before every reply");
        FtpHarness h;
        ASSERT_TRUE(logInAs(h, "junkfirst"));
        EXPECT_EQ(h.loggedIn, 1);
        EXPECT_TRUE(h.errors.empty());
    }
    {
        SCOPED_TRACE("421 to PASS");
        FtpHarness h;
        ASSERT_TRUE(logInAs(h, "f421pass"));
        EXPECT_EQ(h.Count(fiConnectFailed), 1);
        EXPECT_EQ(h.ftp.ConnectAttempt(), 2);
        for (const auto& command : h.commands) EXPECT_NE(command, "QUIT") << "no QUIT after a 421";
    }
    {
        SCOPED_TRACE("421 right after the login");
        FtpHarness h;
        ASSERT_TRUE(logInAs(h, "f421now"));
        ASSERT_TRUE(h.Wait([&] { return h.quits > 0; }));
        // The 421 is ignored once logged in; the session then ends with the server's close, or
        // with a reset when the SYST written meanwhile reached a closed connection.
        bool closed = h.Texts(fiDisconnected) == std::vector<std::string>{"断开"};
        bool reset = h.errors.size() == 1 && h.errors[0].second == "连接被同位体重置";
        EXPECT_TRUE(closed != reset);
        EXPECT_EQ(h.quits, 1);
        EXPECT_EQ(h.Count(fiConnectFailed), 0);
        EXPECT_EQ(h.Count(fiRetryWait), 0);
    }
}

}  // namespace
}  // namespace quillon::test
