/*
 * Tests how global Settings and a SiteRecord are copied onto a TFTPclient and a SessionSettings
 * before a connect, and how a site's login and port text are read. Globals() returns values unlike
 * the client's defaults, and the fixture seeds the client with leftovers, so each expectation
 * shows which source won. The site tests check that site fields override the globals. They also
 * check that option digits which are missing, or mean "use the global", keep the global value, and
 * that a queued start directory survives when ApplySite's last argument is true.
 */
#include "session/ApplySite.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/PasswordScramble.h"
#include "platform/PollEventLoop.h"

namespace quillon::test {
namespace {

// A one-character pass value: the resolver reads it as a deliberately empty password, whereas an
// empty string makes it prompt for both user and password.
const std::string kMarker(1, kScrambleMarker);

// Global values that differ from the client's own defaults, so each one visibly arrives.
Settings Globals() {
    Settings s;
    s.log = true;
    s.alternateMode = false;
    s.usePasv = true;
    s.delay = 42;
    s.showHidden = true;
    s.retry = 7;
    s.retryDelay = 9;
    s.useAppe = true;
    s.antiIdle = false;
    s.restoreTransfer = false;
    s.email = "guest@example.com";
    return s;
}

class ApplySiteTest : public ::testing::Test {
  protected:
    ApplySiteTest() {
        // Leftovers of an earlier session, all of which a new connect must replace.
        client.FirewallType = fwSocks;
        client.ServerDetect = false;
        client.RestProbeMode = 2;
        client.AskPassword = true;
        client.UserAccount = "old account";
        client.InitialDirectory = "/queued";
    }

    // The loop is declared before the client because the client is built with a reference to it,
    // and members are initialised in declaration order.
    PollEventLoop loop;
    TFTPclient client{loop};
};

TEST_F(ApplySiteTest, GlobalValuesComeFirst) {
    SessionSettings session;
    // Both start off non-default, so the test shows that ApplyGlobalSettings resets them to true
    // and "*.*".
    session.renameRules = false;
    session.localFilter = "*.old";
    ApplyGlobalSettings(Globals(), client, session);
    EXPECT_TRUE(client.LogSession);
    EXPECT_FALSE(client.AutoSwitchDataMode);
    EXPECT_TRUE(client.UsePasv);
    EXPECT_EQ(client.FirewallType, fwNone);
    EXPECT_EQ(client.Timeout, 42);
    EXPECT_TRUE(client.ServerDetect);
    EXPECT_TRUE(client.ShowHiddenFiles);
    EXPECT_EQ(client.Retry, 7);
    EXPECT_EQ(client.RetryDelay, 9);
    EXPECT_EQ(client.RestProbeMode, 0);
    EXPECT_TRUE(client.UseAppe);
    EXPECT_FALSE(client.AskPassword);
    EXPECT_EQ(client.UserAccount, "");
    EXPECT_FALSE(session.keepAlive);
    EXPECT_FALSE(session.restoreTransfers);
    EXPECT_TRUE(session.renameRules);
    EXPECT_EQ(session.localFilter, "*.*");
    EXPECT_EQ(session.remoteFilter, "*.*");
    EXPECT_FALSE(session.transferMode.has_value());
}

TEST_F(ApplySiteTest, SiteOverridesTheGlobalValues) {
    SiteRecord site;
    site.host = "ftp.example.org";
    site.port = "2121";
    site.user = "bob";
    site.pass = ScramblePassword("secret");
    site.account = "acct";
    site.localDir = "/home/bob/in";
    site.remoteDir = "/pub";
    site.localFilter = "*.txt";
    site.remoteFilter = "*.zip";
    site.retry = "2";
    site.timeout = "90";
    // ASCII, keep-alive on, restore off, log off, rename off, hidden off, server type 4
    // (Quillond), PASV off, restart supported, S/Key off, APPE off, direct connection.
    site.options = "012202042102100";

    // The last argument is false, so remoteDir "/pub" replaces the queued "/queued".
    SessionSettings session = ApplySite(Globals(), site, client, false);
    EXPECT_EQ(session.transferMode, TransferModeSwitch::Ascii);
    EXPECT_TRUE(session.keepAlive);
    EXPECT_FALSE(session.restoreTransfers);
    EXPECT_FALSE(client.LogSession);
    EXPECT_FALSE(session.renameRules);
    EXPECT_FALSE(client.ShowHiddenFiles);
    EXPECT_EQ(client.ServerType, ftpstQuillond);
    EXPECT_FALSE(client.ServerDetect) << "a chosen server type replaces detection";
    EXPECT_FALSE(client.UsePasv);
    EXPECT_EQ(client.RestProbeMode, 1);
    EXPECT_FALSE(client.AskPassword);
    EXPECT_FALSE(client.UseAppe);
    EXPECT_TRUE(session.directConnection);
    EXPECT_EQ(client.Retry, 2);
    EXPECT_EQ(client.Timeout, 90);
    EXPECT_EQ(client.RetryDelay, 9) << "not a site value";
    EXPECT_EQ(client.UserAccount, "acct");
    EXPECT_EQ(client.InitialDirectory, "/pub");
    // The local directory is expected with a trailing slash added.
    EXPECT_EQ(session.localDirectory, "/home/bob/in/");
    EXPECT_EQ(session.localFilter, "*.txt");
    EXPECT_EQ(session.remoteFilter, "*.zip");
    EXPECT_EQ(session.host, "ftp.example.org");
    EXPECT_EQ(PortNumber(session.port), 2121);
    // The stored password is scrambled, yet the login and the client both get the plain "secret".
    EXPECT_EQ(session.login, (SiteLogin{"bob", "secret", LoginPrompt::None}));
    EXPECT_EQ(client.UserName, "bob");
    EXPECT_EQ(client.UserPassword, "secret");
}

TEST_F(ApplySiteTest, UseGlobalDigitsAndMissingValuesKeepTheGlobals) {
    SiteRecord site;
    site.host = "h";
    // A leading 3 gives Automatic transfer. A 0 in the three-way positions keeps the global, for
    // example keep-alive stays false like Globals().antiIdle. The sixth digit is plain on/off, so
    // its 0 turns renaming off.
    site.options = "300000000000000";
    // A retry that is not a number and an empty timeout leave the global 7 and 42.
    site.retry = "many";
    site.timeout = "";
    SessionSettings session = ApplySite(Globals(), site, client, false);
    EXPECT_EQ(session.transferMode, TransferModeSwitch::Automatic);
    EXPECT_FALSE(session.keepAlive);
    EXPECT_TRUE(client.LogSession);
    EXPECT_FALSE(session.renameRules) << "position 5 is a plain on/off digit";
    EXPECT_TRUE(client.ShowHiddenFiles);
    EXPECT_EQ(client.ServerType, ftpstAutoDetect);
    EXPECT_TRUE(client.ServerDetect);
    EXPECT_TRUE(client.UsePasv);
    EXPECT_EQ(client.RestProbeMode, 0);
    EXPECT_TRUE(client.UseAppe);
    EXPECT_EQ(client.Retry, 7) << "a retry count that is not a number leaves the global one";
    EXPECT_EQ(client.Timeout, 42);
    EXPECT_EQ(session.localDirectory, "");
    EXPECT_EQ(session.localFilter, "*.*");
    // An empty port text falls back to 21.
    EXPECT_EQ(PortNumber(session.port), 21);
}

TEST_F(ApplySiteTest, ShortOptionsLeaveTheRestGlobalAndTheTransferModeAsShown) {
    SiteRecord site;
    site.host = "h";
    // Only four digits: the later settings stay global and the transfer mode is left unset even
    // though the first digit is 1.
    site.options = "1212";
    SessionSettings session = ApplySite(Globals(), site, client, false);
    EXPECT_FALSE(session.transferMode.has_value());
    EXPECT_FALSE(session.keepAlive);
    EXPECT_TRUE(session.renameRules);

    site.options = "1212100122";  // ten characters: S/Key, APPE and proxy stay global
    session = ApplySite(Globals(), site, client, false);
    EXPECT_EQ(session.transferMode, TransferModeSwitch::Binary);
    // Ten digits reach the server-type and restart positions, so the chosen type ends detection.
    EXPECT_EQ(client.ServerType, ftpstUNIX);
    EXPECT_FALSE(client.ServerDetect);
    EXPECT_EQ(client.RestProbeMode, 2);
    EXPECT_TRUE(client.UseAppe);
    EXPECT_FALSE(session.directConnection);
}

TEST_F(ApplySiteTest, AQueuedStartDirectoryIsKept) {
    SiteRecord site;
    site.host = "h";
    site.remoteDir = "/site/dir";
    // With true, the "/queued" directory seeded by the fixture survives; with false, the site's
    // remote directory replaces it.
    ApplySite(Globals(), site, client, true);
    EXPECT_EQ(client.InitialDirectory, "/queued");
    ApplySite(Globals(), site, client, false);
    EXPECT_EQ(client.InitialDirectory, "/site/dir");
}

TEST_F(ApplySiteTest, SKeyAsksForTheOneTimePasswordDuringLogin) {
    SiteRecord site;
    site.host = "h";
    site.user = "bob";
    // The 1 is the eleventh digit (S/Key): the client asks for the password during login, and no
    // password is stored in the login.
    site.options = "300000000010000";
    SessionSettings session = ApplySite(Globals(), site, client, false);
    EXPECT_TRUE(client.AskPassword);
    EXPECT_EQ(session.login, (SiteLogin{"bob", "", LoginPrompt::None}));
}

TEST(SiteLoginRule, HowTheLoginOfASiteIsCompleted) {
    std::string scrambled = ScramblePassword("pw");
    struct Case {
        const char* name;
        std::string user;
        std::string pass;
        bool sKey;
        SiteLogin expected;
    } cases[] = {
        {"anonymous", "", "", false, {"anonymous", "me@example.com", LoginPrompt::None}},
        {"anonymous ignores a password",
         "",
         scrambled,
         false,
         {"anonymous", "me@example.com", LoginPrompt::None}},
        {"stored password", "bob", scrambled, false, {"bob", "pw", LoginPrompt::None}},
        {"hand-written plain password", "bob", "plain", false, {"bob", "plain", LoginPrompt::None}},
        {"empty password meant", "bob", kMarker, false, {"bob", "", LoginPrompt::None}},
        {"no password stored", "bob", "", false, {"bob", "", LoginPrompt::UserAndPassword}},
        {"user asked", "?", scrambled, false, {"", "", LoginPrompt::UserAndPassword}},
        {"S/Key", "bob", "", true, {"bob", "", LoginPrompt::None}},
        {"S/Key ignores a stored password", "bob", scrambled, true, {"bob", "", LoginPrompt::None}},
        {"S/Key, user asked", "?", "", true, {"", "", LoginPrompt::UserOnly}},
        {"password missing its last filler",
         "bob",
         scrambled.substr(0, 4),
         false,
         {"bob", "pw", LoginPrompt::None}},
    };
    for (const auto& c : cases) {
        SiteRecord site;
        site.host = "h";
        site.user = c.user;
        site.pass = c.pass;
        EXPECT_EQ(ResolveSiteLogin(site, c.sKey, "me@example.com"), c.expected) << c.name;
    }
}

TEST(PortNumber, InvalidPortsConnectTo21) {
    struct Case {
        const char* text;
        int port;
    } cases[] = {{"2121", 2121}, {" 990 ", 990},   {"", 21},      {"abc", 21},
                 {"0", 21},      {"65535", 65535}, {"65536", 21}, {"-5", 21}};
    for (const auto& c : cases) EXPECT_EQ(PortNumber(c.text), c.port) << c.text;
}

}  // namespace
}  // namespace quillon::test
