// Confirmed preferences reach the running session without a restart.
#include <gtest/gtest.h>

#include <string>

#include "session/RunSession.h"
#include "support/TestServers.h"

namespace quillon::test {
namespace {

TEST(SettingsApply, AQuickConnectionTakesTheNewSettingsAtOnce) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    RunSession s;
    ASSERT_TRUE(s.Connect()) << s.Log();
    // The row count is taken before the change so the check after Idle can show the remote view
    // was filled again to the same size, not left empty.
    const std::size_t rowsBefore = s.main.Panes().RemoteView.Count();

    // Every field is set before the one SettingsChanged call, so the checks below show that this
    // single call carries all of them to the engine and both panes.
    s.settings.proxyHost = "proxy.lan";
    s.settings.noProxyHosts = {"intranet.lan"};
    s.settings.log = true;
    s.settings.logFile = s.home.File("session.log");
    s.settings.timestampLog = true;
    s.settings.usePasv = false;
    s.settings.alternateMode = false;
    s.settings.delay = 77;
    s.settings.showHidden = true;
    s.settings.alphaSort = true;
    s.settings.getLink = false;
    s.main.SettingsChanged();

    // Some names differ between the two sides: delay arrives as Timeout, alternateMode as
    // AutoSwitchDataMode, alphaSort as Mixed on both views, and getLink as RemoteRules.GetLink.
    const TFTPclient& client = s.main.Engine();
    EXPECT_EQ(client.ProxyHost, "proxy.lan");
    EXPECT_EQ(client.NoProxyHost, std::vector<std::string>{"intranet.lan"});
    EXPECT_TRUE(client.LogSession);
    EXPECT_EQ(client.LogFile, s.home.File("session.log"));
    EXPECT_TRUE(client.LogTimestamps);
    EXPECT_FALSE(client.UsePasv);
    EXPECT_FALSE(client.AutoSwitchDataMode);
    EXPECT_EQ(client.Timeout, 77);
    EXPECT_TRUE(client.ShowHiddenFiles);
    EXPECT_TRUE(s.main.Panes().RemoteView.Mixed);
    EXPECT_TRUE(s.main.Panes().LocalView.Mixed);
    EXPECT_FALSE(s.main.Panes().RemoteRules.GetLink);
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_EQ(s.main.Panes().RemoteView.Count(), rowsBefore) << "the rows are shown again";

    // The session goes on with them: an active-mode listing with the log written.
    s.main.RefreshRemoteFromServer();
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_TRUE(s.main.LastListingSucceeded()) << s.Log();
    // PORT in the log shows the listing used active mode because usePasv was turned off, and the
    // log file named in settings has to hold the LIST command.
    EXPECT_NE(s.Log().find("PORT"), std::string::npos) << s.Log();
    EXPECT_NE(s.home.Read("session.log").find("LIST"), std::string::npos);
}

}  // namespace
}  // namespace quillon::test
