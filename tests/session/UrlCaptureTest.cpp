// An FTP address copied to the clipboard in another program connects a session that has none.
#include <gtest/gtest.h>

#include <string>

#include "session/RunSession.h"

namespace quillon::test {
namespace {

// The address carries the login in it, so a capture also takes the user and password from it.
std::string UrlOf(const TestServer& server) {
    return "ftp://" + server.user + ":" + server.password + "@" + server.host + ":" +
           std::to_string(server.port) + "/";
}

// Each case starts a fresh session. A case that should not connect must also leave the
// quick-connect fields exactly as they were.
TEST(UrlCapture, OnlyAnFtpAddressCopiedElsewhereConnectsADisconnectedSession) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    const std::string url = UrlOf(Vsftpd());
    struct Case {
        const char* name;
        std::string text;
        bool copiedHere, captureOn, connectedBefore;
        bool connects;
    } cases[] = {
        {"an address from another program", url, false, true, false, true},
        {"capitals in the scheme", "FTP://" + url.substr(6), false, true, false, true},
        {"a line end after it", url + " \n", false, true, false, true},
        {"copied in this program", url, true, true, false, false},
        {"capture switched off", url, false, false, false, false},
        {"a session is open", url, false, true, true, false},
        {"not an FTP address", "http://" + url.substr(6), false, true, false, false},
        {"text that only mentions one", "see " + url, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunSession s;
        s.settings.captureUrls = c.captureOn;
        // The open session is on a different server from the address, so a capture that wrongly
        // connected would show up.
        if (c.connectedBefore) {
            ASSERT_TRUE(s.Connect(Pyftpdlib())) << s.Log();
        } else {
            // What the fields held before is replaced whole.
            s.main.ServerTextEdited("old.example");
            // Here the fields hold other values beforehand, so the check at 597 proves they were
            // replaced by the address.
            s.main.QuickFieldEdited(TfrmMain::TQuickField::User, "someone");
        }
        const QuickConnectFields before = s.main.QuickFields();
        s.main.ClipboardTextCopied(c.text, c.copiedHere);
        if (!c.connects) {
            // The loop runs for 200 ms with no stop condition, giving a capture that wrongly
            // started time to show in the state.
            s.loop.RunUntil([] { return false; }, 200);
            EXPECT_TRUE(s.main.QuickFields() == before);
            EXPECT_EQ(s.main.State, c.connectedBefore ? ssIdle : ssDisconnected);
            continue;
        }
        ASSERT_TRUE(s.Idle()) << s.Log();
        // The port and user come from the address, not from the values typed at 584 and 585.
        EXPECT_EQ(s.main.Engine().Port, Vsftpd().port);
        EXPECT_EQ(s.main.QuickFields().user, Vsftpd().user) << "the address's own login";
    }
}

}  // namespace
}  // namespace quillon::test
