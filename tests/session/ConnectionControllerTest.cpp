/*
 * Tests the window controller's connection handling, end to end: turning quick-connect texts and
 * ftp URLs into engine settings, merging a history entry with boxes typed afterwards, choosing a
 * proxy, logging in to stored sites, and how refused logins, timeouts, aborts, lost connections
 * and program exit end a session. Each test builds a Controller, whose history and site store are
 * real files in a temporary folder. The test calls a controller method, then pumps the
 * PollEventLoop with RunUntil until a state or a recorded UI effect shows up. The other side is
 * either a scripted FakeFtpServer, whose steps must match the commands sent in order, or a real
 * vsftpd that QUILLON_REQUIRE_SERVER needs to find.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ExceptionReporter.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Locale.h"
#include "platform/PasswordScramble.h"
#include "platform/PollEventLoop.h"
#include "session/MainForm.h"
#include "session/RecordingUi.h"
#include "session/StatusTexts.h"
#include "support/FakeFtpServer.h"
#include "support/TempDir.h"
#include "support/TestServers.h"

namespace quillon::test {
namespace {

using namespace script;

// Fixture with a real ini-backed connection history and a site store in a temporary folder. Tests
// can read the same files back, or open a second SiteStore on them.
struct Controller {
    TempDir dir;
    PollEventLoop loop;
    RecordingUi ui;
    Settings settings;
    IniFile ini{dir.File("quillon.ini"), IniFile::Mode::WriteThrough, true};
    ConnectionHistory history{ini};
    SiteStore sites{dir.File("sites.ini"), dir.File("stats.dat")};
    TfrmMain main{loop, ui, settings, &sites, &history, dir.path()};
    // The raw listing lines the UI received, in arrival order; the abort test counts them to see
    // how far a listing got.
    const std::vector<std::string>& listing = ui.listingLines;

    Controller() {
        // retry is the number of connection attempts. Tests that set it to 2 see a "#2" attempt,
        // while this default of 1 allows a single try.
        settings.retry = 1;
        settings.delay = 5;
        main.Start();
    }
    // Types the text into the server box and presses the connect button; the connection itself
    // only goes on from inside the event loop.
    void ConnectTo(const std::string& text) {
        main.ServerTextEdited(text);
        main.btnConnectClick();
    }
    // Stops on idle or on disconnected, so a failed connection also ends the wait; callers then
    // check which state they got.
    bool WaitForIdle(std::uint32_t ms = 10000) {
        return loop.RunUntil([&] { return main.State == ssIdle || main.State == ssDisconnected; },
                             ms);
    }
};

// Default port 21 and the anonymous login apply when the text gives no port or user. A non-numeric
// port such as ":x" falls back to 21. Only URLs add a trailing slash to a directory ("/pub/dir"
// becomes "/pub/dir/") and decode escapes ("%20" becomes a space). A plain text after "|" stays
// relative ("pub").
TEST(ConnectRoutine, QuickConnectAndUrlTexts) {
    struct Case {
        std::string text;
        std::string server;
        int port;
        std::string user, password, directory;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1", 21, "anonymous", "anonymous@example.com", ""},
        {"127.0.0.1:2121", "127.0.0.1", 2121, "anonymous", "anonymous@example.com", ""},
        {"127.0.0.1:bob:pw", "127.0.0.1", 21, "bob", "pw", ""},
        {"127.0.0.1:bob:pw:2121", "127.0.0.1", 2121, "bob", "pw", ""},
        {"127.0.0.1/pub/incoming", "127.0.0.1", 21, "anonymous", "anonymous@example.com",
         "/pub/incoming"},
        {"127.0.0.1|pub", "127.0.0.1", 21, "anonymous", "anonymous@example.com", "pub"},
        {"127.0.0.1:x", "127.0.0.1", 21, "anonymous", "anonymous@example.com", ""},  // not a port
        {"ftp://bob:pw@127.0.0.1:2121/pub/", "127.0.0.1", 2121, "bob", "pw", "/pub/"},
        {"ftp://127.0.0.1/pub/dir", "127.0.0.1", 21, "anonymous", "anonymous@example.com",
         "/pub/dir/"},
        {"ftp://127.0.0.1/a%20b/", "127.0.0.1", 21, "anonymous", "anonymous@example.com", "/a b/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Controller t;
        t.ConnectTo(c.text);
        // The state is Connecting straight after the click and the engine fields are already set,
        // so no server has to answer for this test.
        EXPECT_EQ(t.main.State, ssConnecting);
        EXPECT_EQ(t.main.Engine().FtpServer, c.server);
        EXPECT_EQ(t.main.Engine().Port, c.port);
        EXPECT_EQ(t.main.Engine().UserName, c.user);
        EXPECT_EQ(t.main.Engine().UserPassword, c.password);
        EXPECT_EQ(t.main.Engine().InitialDirectory, c.directory);
        EXPECT_EQ(t.main.Engine().FirewallType, fwNone);
    }
}

// What the user typed into the user, password and port boxes after the server box took a
// history entry (or a text naming a login) wins over what the entry says; fields not typed come
// from the entry, its password from the history.
TEST(ConnectRoutine, FieldsTypedAfterTheServerTextWinOverItsLogin) {
    using F = TfrmMain::TQuickField;
    // One way of typing into the boxes and the login that must result.
    struct Case {
        const char* name;
        bool fromHistory;  // else the text "127.0.0.1:web:stored:3199" is typed
        std::vector<std::pair<F, std::string>> typed;
        std::string user, password;
        int port;
    } cases[] = {
        {"the entry alone", true, {}, "web", "stored", 3199},
        {"all three typed",
         true,
         {{F::User, "ceoftp"}, {F::Password, "typed"}, {F::Port, "3198"}},
         "ceoftp",
         "typed",
         3198},
        {"port typed", true, {{F::Port, "3198"}}, "web", "stored", 3198},
        {"password typed", true, {{F::Password, "typed"}}, "web", "typed", 3199},
        {"user typed", true, {{F::User, "ceoftp"}}, "ceoftp", "stored", 3199},
        {"the password box emptied",
         true,
         {{F::Password, ""}},
         "web",
         "anonymous@example.com",
         3199},
        {"a typed login text", false, {{F::User, "ceoftp"}}, "ceoftp", "stored", 3199},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Controller t;
        // The history keeps one entry whose password shows as asterisks in the item text; the real
        // password is taken from the history when the entry is used.
        t.history.RecordHistory(true, "127.0.0.1", "web", "stored", "3199");
        ASSERT_EQ(t.history.Items(), std::vector<std::string>{"127.0.0.1:web:********:3199"});
        if (c.fromHistory) {
            // The box completes "127.0.0.1" to the entry, which is taken when the box is left.
            t.main.ServerTextEdited("127.0.0.1");
            // HistoryChosen fills the user and port boxes from the entry, as leaving the completed
            // server box would.
            t.main.HistoryChosen(0, t.history.Items()[0]);
            EXPECT_EQ(t.main.QuickFields().user, "web") << "the boxes show the entry's login";
            EXPECT_EQ(t.main.QuickFields().port, "3199");
        } else {
            t.main.ServerTextEdited("127.0.0.1:web:stored:3199");
        }
        // Boxes typed after the entry or the login text; only the fields listed in the case are
        // touched.
        for (const auto& [field, text] : c.typed) t.main.QuickFieldEdited(field, text);
        t.main.btnConnectClick();
        EXPECT_EQ(t.main.State, ssConnecting);
        EXPECT_EQ(t.main.Engine().FtpServer, "127.0.0.1");
        EXPECT_EQ(t.main.Engine().UserName, c.user);
        EXPECT_EQ(t.main.Engine().UserPassword, c.password);
        EXPECT_EQ(t.main.Engine().Port, c.port);
        EXPECT_EQ(t.main.QuickFields().user, c.user) << "the boxes show what is used";
    }
}

// A real server only accepts the typed login, so reaching idle proves that the typed user,
// password and port replaced the entry's wrong password and port 2122.
TEST(Controller, ALoginTypedOverAHistoryEntryLogsIn) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    Controller t;
    // An entry for another server and user, with a password that would be refused.
    t.history.RecordHistory(true, "127.0.0.1", "web", "not-the-password", "2122");
    t.main.ServerTextEdited("127.0.0.1");
    t.main.HistoryChosen(0, t.history.Items()[0]);
    t.main.QuickFieldEdited(TfrmMain::TQuickField::User, Vsftpd().user);
    t.main.QuickFieldEdited(TfrmMain::TQuickField::Password, Vsftpd().password);
    t.main.QuickFieldEdited(TfrmMain::TQuickField::Port, std::to_string(Vsftpd().port));
    // Pressing Enter in the quick-connect boxes starts the connection like the connect button.
    t.main.QuickConnectEnter();
    ASSERT_TRUE(t.WaitForIdle(30000));
    EXPECT_EQ(t.main.State, ssIdle);
    EXPECT_EQ(t.main.Engine().Port, Vsftpd().port);
    EXPECT_EQ(t.main.Engine().UserName, Vsftpd().user);
}

// An ftp URL that names a file sets the initial directory to its folder. It also queues its
// download into the local pane's current directory and marks the queue to be sent once the login
// is done.
TEST(ConnectRoutine, UrlNamingAFileQueuesItsDownload) {
    Controller t;
    TempDir home;
    // The local pane's directory decides where the queued download goes, so it is set before
    // connecting.
    ASSERT_TRUE(t.main.LocalPathChosen(home.path()));
    t.ConnectTo("ftp://127.0.0.1/pub/file.zip");
    EXPECT_EQ(t.main.PendingAction(), paSendQueue);
    EXPECT_EQ(t.main.Engine().InitialDirectory, "/pub/");
    ASSERT_EQ(t.main.Queue().Count(), 1u);
    EXPECT_EQ(t.main.Queue()[0],
              (TQueueEntry{qkFileDownload, "/pub/file.zip", "", home.File("file.zip")}));
}

// A 1100-character host is refused before connecting: the server box is emptied and the last log
// line carries the error text with colour 3.
TEST(ConnectRoutine, OverlongHostTextIsRefused) {
    Controller t;
    t.ConnectTo(std::string(1100, 'h'));
    EXPECT_EQ(t.main.State, ssDisconnected);
    EXPECT_TRUE(t.main.QuickFields().server.empty());
    ASSERT_FALSE(t.ui.log.empty());
    EXPECT_EQ(t.ui.log.back(), std::make_pair(std::string("错误: 主机名超过最大长度"), 3));
}

// Blank, whitespace-only, port-only, path-only and URL texts without a host all fail at once with
// no connection and no history entry. With a proxy, a blank host or port 0 gives the proxy error,
// but a missing target host is reported first even when the proxy is complete.
TEST(ConnectRoutine, TextsWithoutAHostFailAtOnce) {
    struct Case {
        std::string text;
        bool proxy;
        std::string proxyHost;
        int proxyPort;
        std::string error;
    } cases[] = {
        {":21", false, "", 0, "错误: 没有指定主机名"},
        {"/pub", false, "", 0, "错误: 没有指定主机名"},
        {"|pub", false, "", 0, "错误: 没有指定主机名"},
        {":bob:pw:2121", false, "", 0, "错误: 没有指定主机名"},
        {"ftp:///", false, "", 0, "错误: 没有指定主机名"},
        {"ftp://bob:pw@:2121/dir/", false, "", 0, "错误: 没有指定主机名"},
        {"   ", false, "", 0, "错误: 没有指定主机名"},
        {" \t:21", false, "", 0, "错误: 没有指定主机名"},
        {"target.example", true, "", 1080, "错误: 没有指定代理服务器的主机名或端口"},
        {"target.example", true, "  ", 1080, "错误: 没有指定代理服务器的主机名或端口"},
        {"target.example", true, "127.0.0.1", 0, "错误: 没有指定代理服务器的主机名或端口"},
        {":21", true, "127.0.0.1", 1080, "错误: 没有指定主机名"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + (c.proxy ? " through a proxy" : ""));
        Controller t;
        t.settings.enableProxy = c.proxy;
        t.settings.proxyHost = c.proxyHost;
        t.settings.proxyPort = c.proxyPort;
        t.ConnectTo(c.text);
        EXPECT_EQ(t.main.State, ssDisconnected);
        EXPECT_FALSE(t.main.Engine().Connected());
        ASSERT_FALSE(t.ui.log.empty());
        EXPECT_EQ(t.ui.log.back(), std::make_pair(c.error, 3));
        // Status panel 0 keeps every text it was given; back() is the latest one.
        EXPECT_EQ(t.ui.statusPanel0.back(), "没有连接");
        EXPECT_TRUE(t.history.Items().empty()) << "a text that cannot connect is not remembered";
    }
}

// Proxy modes 0 to 5 map in order to the six firewall types. In every mode the engine connects to
// the proxy, whose host is trimmed of spaces, while the target host and port go into SocksHost and
// SocksPort. A host matching a noProxyHosts pattern such as "*.lan" connects directly.
TEST(ConnectRoutine, ProxyModesChooseTheFirewallAndTheHosts) {
    struct Case {
        int mode;
        TFirewallType type;
    } cases[] = {{0, fwUserHost}, {1, fwUserLogin},    {2, fwSocks},
                 {3, fwSite},     {4, fwSiteUserHost}, {5, fwUserHost2}};
    for (const auto& c : cases) {
        Controller t;
        t.settings.enableProxy = true;
        t.settings.proxyMode = c.mode;
        t.settings.proxyHost = " 127.0.0.1 ";
        t.settings.proxyPort = 1080;
        t.ConnectTo("target.example:2121");
        EXPECT_EQ(t.main.Engine().FirewallType, c.type) << c.mode;
        EXPECT_EQ(t.main.Engine().SocksHost, "target.example");
        EXPECT_EQ(t.main.Engine().SocksPort, 2121);
        EXPECT_EQ(t.main.Engine().FtpServer, "127.0.0.1");
        EXPECT_EQ(t.main.Engine().Port, 1080);
    }
    Controller bypass;
    bypass.settings.enableProxy = true;
    bypass.settings.noProxyHosts = {"*.lan"};
    bypass.ConnectTo("nas.lan");
    EXPECT_EQ(bypass.main.Engine().FirewallType, fwNone);
    EXPECT_EQ(bypass.main.Engine().FtpServer, "nas.lan");
}

// Against a real server, a quick connection logs in, lists "/", fills the remote pane, caches the
// listing and records the text in the history. Disconnect then resets the caption and the status
// synchronously.
TEST(Controller, QuickConnectionToARealServerListsAndGoesIdle) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    // The test locale fixes how the idle time is formatted in the status text.
    SetCurrentLocale(LocaleFormats::TestLocale());
    Controller t;
    t.ConnectTo("127.0.0.1:ftptest:ftptest:2121");
    ASSERT_TRUE(t.WaitForIdle());
    EXPECT_EQ(t.main.State, ssIdle);
    EXPECT_EQ(t.ui.caption, "Quillon 2.7.6 - 127.0.0.1");
    EXPECT_EQ(t.ui.title, "127.0.0.1");
    EXPECT_EQ(t.ui.statusPanel0.back(), "空闲 (00:00)");
    EXPECT_TRUE(t.ui.Logged("连接到 127.0.0.1, 端口 2121 (#1) "));
    EXPECT_TRUE(t.ui.Logged("已连接.  正等待响应."));
    // The password is logged masked, not as sent.
    EXPECT_TRUE(t.ui.Logged("PASS xxxxxx"));
    EXPECT_FALSE(t.listing.empty());
    EXPECT_EQ(t.main.RemoteDirectory(), "/");
    // The listing became the remote pane's rows, and the directory is cached for the next visit.
    bool hello = false;
    for (size_t i = 0; i < t.main.Panes().RemoteView.Count(); ++i) {
        const auto& row = t.main.Panes().RemoteView.Row(i);
        if (row.Caption == "hello.txt")
            hello = row.SizeText == "37" && row.AttrText == "-rw-r--r--";
    }
    EXPECT_TRUE(hello);
    EXPECT_TRUE(t.main.Panes().ListingCache.Contains("/"));
    // Every line shown in the log also reaches the console.
    EXPECT_EQ(t.main.Console().LineCount(), t.ui.log.size()) << "every log line is in the console";
    ASSERT_EQ(t.history.Items().size(), 1u) << "a quick connection is remembered";

    t.main.Disconnect();
    EXPECT_EQ(t.main.State, ssDisconnected);
    EXPECT_EQ(t.ui.caption, "Quillon 2.7.6");
    EXPECT_EQ(t.ui.statusPanel0.back(), "没有连接");
}

// The counts of a run's files are written in batches, yet all of them are on disk when the run
// ends, while the program goes on.
TEST(Controller, ARunsTransferCountsAreOnDiskWhenItEnds) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    Controller t;
    SiteRecord site;
    site.host = "127.0.0.1";
    site.port = std::to_string(Vsftpd().port);
    site.user = StoredSiteUser(Vsftpd().user, false);
    site.pass = StoredSitePassword(Vsftpd().password, false, false);
    t.sites.WriteSite("Counted", site);
    ASSERT_TRUE(t.sites.Flush());
    // Only the run's end may write what the first file's write did not cover.
    t.sites.SetStatsWriteInterval(std::chrono::hours(1));
    t.ConnectTo("Counted");
    ASSERT_TRUE(t.WaitForIdle());
    ASSERT_EQ(t.main.State, ssIdle);
    TempDir local;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        t.main.Enqueue({qkFileDownload, "/hello.txt", "", local.File(name)});
    t.main.StartQueueRun();
    ASSERT_TRUE(t.WaitForIdle(30000));
    ASSERT_EQ(t.main.State, ssIdle);
    ASSERT_TRUE(FileExists(local.File("c.txt")));
    // A second store opened on the same files reads only what was written to disk, not the first
    // store's memory.
    SiteStore onDisk{t.dir.File("sites.ini"), t.dir.File("stats.dat")};
    EXPECT_EQ(onDisk.ReadStatistics("Counted").filesDown, 3);
    // Three downloads of the same remote file, so the byte count is three times one local copy's
    // size, kept as a double.
    EXPECT_EQ(onDisk.ReadStatistics("Counted").bytesDown,
              3 * static_cast<double>(FileSize(local.File("a.txt"))));
}

// A site user of "?" makes the controller ask for a login. The answer's last field saves the login
// into the site, with the password stored scrambled, so the second connection asks no more. The
// site's "/dir1" becomes "/dir1/" as the remote directory, and the connect count rises to 1.
TEST(Controller, StoredSiteLoginPromptAndStatistics) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    Controller t;
    SiteRecord site;
    site.host = "127.0.0.1";
    site.port = "2121";
    site.user = "?";
    site.remoteDir = "/dir1";
    t.sites.WriteSite("Test site", site);
    t.ui.loginAnswer = LoginPromptResult{true, "ftptest", "ftptest", true};
    t.ConnectTo("Test site");
    ASSERT_TRUE(t.WaitForIdle());
    ASSERT_EQ(t.main.State, ssIdle);
    EXPECT_EQ(t.ui.loginPrompts, std::vector<std::string>{"Test site"});
    EXPECT_EQ(t.main.CurrentSite(), "Test site");
    EXPECT_EQ(t.ui.caption, "Quillon 2.7.6 - Test site");
    EXPECT_EQ(t.main.RemoteDirectory(), "/dir1/") << "the session starts in the site's directory";
    EXPECT_EQ(t.sites.ReadStatistics("Test site").connectCount, 1);
    SiteRecord saved = t.sites.ReadSite("Test site");
    EXPECT_EQ(saved.user, "ftptest");
    EXPECT_EQ(UnscramblePassword(saved.pass), "ftptest");

    // The saved login means no prompt next time.
    t.main.Disconnect();
    t.ConnectTo("Test site");
    ASSERT_TRUE(t.WaitForIdle());
    EXPECT_EQ(t.main.State, ssIdle);
    EXPECT_EQ(t.ui.loginPrompts.size(), 1u);
}

// The prompt is answered synchronously, so a cancelled one leaves the state disconnected at once,
// with no loop pumped and no socket opened.
TEST(Controller, CancelledLoginPromptConnectsNowhere) {
    Controller t;
    SiteRecord site;
    site.host = "127.0.0.1";
    site.user = "?";
    t.sites.WriteSite("Ask", site);
    t.ui.loginAnswer = LoginPromptResult{false, "", "", false};
    t.ConnectTo("Ask");
    EXPECT_EQ(t.main.State, ssDisconnected);
    EXPECT_FALSE(t.main.Engine().Connected());
}

TEST(Controller, RefusedLoginWithRetriesReportsEachAttempt) {
    // The fake answers each connection with a 530 greeting and expects QUIT; AcceptNext lets the
    // second attempt in.
    FakeFtpServer server;
    server.Run({Send("530 go away\r\n"), Expect("QUIT"), AcceptNext(), Send("530 still no\r\n"),
                Expect("QUIT")});
    Controller t;
    t.settings.retry = 2;
    t.ConnectTo("127.0.0.1:" + std::to_string(server.port()));
    ASSERT_TRUE(t.loop.RunUntil([&] { return t.main.State == ssDisconnected; }, 10000));
    int failures = 0;
    // Counts log lines that are exactly the failure text; the colour is ignored.
    for (const auto& [line, colour] : t.ui.log) failures += line == "连接尝试失败.";
    EXPECT_EQ(failures, 2) << "one for the retry, one for the end";
    EXPECT_TRUE(t.ui.Logged("连接到 127.0.0.1, 端口 " + std::to_string(server.port()) + " (#2) "));
    EXPECT_EQ(t.main.State, ssDisconnected);
    EXPECT_EQ(t.ui.statusPanel0.back(), "没有连接");
}

// How a login that does not happen ends, as the user and whoever gave the command see it.
TEST(Controller, ALoginRefusedForGoodIsTriedOnceAndSaysWhy) {
    const std::string greeting = "220 hi\r\n";
    // attempts is how many connections the fake server scripts and expects; colour is the colour
    // the reason must be logged with.
    struct Case {
        const char* name;
        std::string passReply;
        int retry;
        int attempts;
        std::string reason;
        int colour;
        bool boxShown;
    } cases[] = {
        {"530 to PASS", "530 Login incorrect.", 3, 1, "登录被服务器拒绝: 530 Login incorrect.",
         lcError, true},
        {"4xx to PASS", "430 Try again later.", 2, 2, "连接尝试失败.", lcNormal, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FakeStep> steps;
        // Each attempt is greeting, USER, PASS and QUIT; later attempts first accept a new
        // connection.
        for (int attempt = 0; attempt < c.attempts; ++attempt) {
            if (attempt > 0) steps.push_back(AcceptNext());
            steps.push_back(Send(greeting));
            steps.push_back(ExpectThenSend("USER bob", "331 password please\r\n"));
            steps.push_back(ExpectThenSend("PASS wrong", c.passReply + "\r\n"));
            steps.push_back(Expect("QUIT"));
        }
        FakeFtpServer server;
        server.Run(steps);
        Controller t;
        t.settings.retry = c.retry;
        t.main.ServerTextEdited("127.0.0.1:bob:wrong:" + std::to_string(server.port()));
        std::optional<TOperationResult> result;
        // Execute reports the command's outcome through the callback once the operation ends,
        // which is what the wait below polls.
        t.main.Execute("mnuConnect", {}, [&](const TOperationResult& r) { result = r; });
        ASSERT_TRUE(t.loop.RunUntil([&] { return result.has_value(); }, 20000));
        EXPECT_TRUE(server.WaitFinished(3000)) << server.Describe();
        // Whatever else is to come (a box, a further attempt) comes from the loop.
        t.loop.RunUntil([] { return false; }, 300);
        EXPECT_EQ(server.Connections(), c.attempts);
        EXPECT_EQ(result->outcome, TOutcome::Failed);
        EXPECT_EQ(result->reason, c.reason);
        EXPECT_EQ(t.main.State, ssDisconnected);
        EXPECT_NE(std::find(t.ui.log.begin(), t.ui.log.end(), std::make_pair(c.reason, c.colour)),
                  t.ui.log.end())
            << "the log says how it ended";
        EXPECT_EQ(t.ui.messages,
                  c.boxShown ? std::vector<std::string>{c.reason} : std::vector<std::string>{});
    }
}

// The fake stays silent for 5 s and its step timeout of 15 s keeps it from ending first. With
// settings.delay at 1, the test expects the timeout error and the failure text within its
// 10-second wait.
TEST(Controller, AServerThatNeverAnswersIsSaidToTimeOut) {
    FakeFtpServer server;
    server.SetStepTimeout(15000);
    server.Run({Sleep(5000)});
    Controller t;
    t.settings.delay = 1;
    t.ConnectTo("127.0.0.1:" + std::to_string(server.port()));
    ASSERT_TRUE(t.loop.RunUntil([&] { return t.main.State == ssDisconnected; }, 10000));
    EXPECT_TRUE(t.ui.Logged("错误: 连接超时"));
    EXPECT_TRUE(t.ui.Logged("连接尝试失败."));
}

TEST(Controller, LoginMessagesOpenTheServerMessageWindow) {
    FakeFtpServer server;
    // The two "220-" continuation lines go to the server message window; the final "220 server"
    // line does not. REST 100 is answered 350 here, so "REST 0" follows; the second server answers
    // 500 and its script has no "REST 0".
    server.Run({Send("220-Welcome\r\n220-  to the fake\r\n220 server\r\n"),
                ExpectThenSend("USER *", "230 ok\r\n"), ExpectThenSend("SYST", "215 UNIX\r\n"),
                ExpectThenSend("REST 100", "350 ok\r\n"), ExpectThenSend("REST 0", "350 ok\r\n"),
                ExpectThenSend("PWD", "257 \"/\"\r\n")});
    Controller t;
    // With autoRefresh off no listing follows the PWD, so the fake's script ends there.
    t.settings.autoRefresh = false;
    t.ConnectTo("127.0.0.1:" + std::to_string(server.port()));
    ASSERT_TRUE(t.WaitForIdle());
    ASSERT_EQ(t.ui.serverMessages.size(), 1u);
    EXPECT_EQ(t.ui.serverMessages[0].first, "服务器消息");
    EXPECT_EQ(t.ui.serverMessages[0].second,
              (std::vector<std::string>{"220-Welcome", "220-  to the fake"}));

    Controller quiet;
    // With showMessages off, the same kind of multi-line greeting opens no window.
    quiet.settings.showMessages = false;
    quiet.settings.autoRefresh = false;
    FakeFtpServer again;
    again.Run({Send("220-Welcome\r\n220 server\r\n"), ExpectThenSend("USER *", "230 ok\r\n"),
               ExpectThenSend("SYST", "215 UNIX\r\n"), ExpectThenSend("REST 100", "500 no\r\n"),
               ExpectThenSend("PWD", "257 \"/\"\r\n")});
    quiet.ConnectTo("127.0.0.1:" + std::to_string(again.port()));
    ASSERT_TRUE(quiet.WaitForIdle());
    EXPECT_TRUE(quiet.ui.serverMessages.empty());
}

TEST(Controller, AbortWhileConnectingAndWhileIdle) {
    FakeFtpServer server;
    server.Run({Sleep(3000)});
    Controller t;
    t.ConnectTo("127.0.0.1:" + std::to_string(server.port()));
    ASSERT_EQ(t.main.State, ssConnecting);
    // Abort while connecting ends synchronously: disconnected and no engine connection right after
    // the call.
    t.main.Abort();
    EXPECT_EQ(t.main.State, ssDisconnected);
    EXPECT_FALSE(t.main.Engine().Connected());

    FakeFtpServer idle;
    idle.Run({Send("220 hi\r\n"), ExpectThenSend("USER *", "230 ok\r\n"),
              ExpectThenSend("SYST", "215 UNIX\r\n"), ExpectThenSend("REST 100", "500 no\r\n"),
              ExpectThenSend("PWD", "257 \"/\"\r\n"), Expect("ABOR")});
    Controller u;
    u.settings.autoRefresh = false;
    u.ConnectTo("127.0.0.1:" + std::to_string(idle.port()));
    ASSERT_TRUE(u.WaitForIdle());
    // Abort on an idle session sends ABOR to the server and logs the abort text; the fake's last
    // step waits for that ABOR.
    u.main.Abort();
    EXPECT_TRUE(u.ui.Logged("中断操作"));
    EXPECT_TRUE(idle.WaitFinished(3000)) << idle.Describe();
}

// A fake server that logs in and lists "/" with a folder and a file, then plays `after`.
std::vector<FakeStep> ListedRoot(std::uint16_t dataPort, std::vector<FakeStep> after) {
    // Logs in, then lists "/" in ASCII mode over a passive data connection on dataPort; the pane
    // ends up with dir1 and hello.txt.
    std::vector<FakeStep> steps = {Send("220 hi\r\n"),
                                   ExpectThenSend("USER *", "230 ok\r\n"),
                                   ExpectThenSend("SYST", "215 UNIX\r\n"),
                                   ExpectThenSend("REST 100", "500 no\r\n"),
                                   ExpectThenSend("PWD", "257 \"/\"\r\n"),
                                   ExpectThenSend("TYPE A", "200 ok\r\n"),
                                   ExpectThenSend("PASV", PasvReply(dataPort)),
                                   AcceptData(),
                                   ExpectThenSend("LIST", "150 here\r\n"),
                                   SendData("drwxr-xr-x 2 u g 4096 Jan 1 2020 dir1\r\n"
                                            "-rw-r--r-- 1 u g 37 Jan 1 2020 hello.txt\r\n"),
                                   CloseData(),
                                   Send("226 done\r\n")};
    steps.insert(steps.end(), after.begin(), after.end());
    return steps;
}

// Row captions in pane order.
std::vector<std::string> Captions(const TQuillListView& view) {
    std::vector<std::string> captions;
    for (size_t i = 0; i < view.Count(); ++i) captions.push_back(view.Row(i).Caption);
    return captions;
}

// The fake server has received `line`.
bool Received(const FakeFtpServer& server, const std::string& line) {
    // A snapshot of everything the fake has received so far, so it can be polled while the fake is
    // still running.
    const auto lines = server.Received();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(Controller, AbortReturnsToIdleFromListingsAndDirectoryChanges) {
    enum class Start { kDirectoryChange, kRefresh };
    struct Case {
        const char* name;
        Start start;
        std::vector<FakeStep> server;  // after the command started and "ABOR" was expected
        // How many times Abort is pressed. The listing the server never ends needs two: the first
        // sends ABOR, the second is pressed once ABOR has arrived.
        int presses;
    };
    Case cases[] = {
        {"a directory change answered late",
         Start::kDirectoryChange,
         {Sleep(200), Send("550 too late\r\n")},
         1},
        {"a directory change never answered", Start::kDirectoryChange, {Sleep(1000)}, 1},
        {"a listing the server ends",
         Start::kRefresh,
         {Send("426 aborted\r\n226 ABOR ok\r\n"), CloseData()},
         1},
        {"a listing the server does not end",
         Start::kRefresh,
         {Sleep(1000), SendData("-rw-r--r-- 1 u g 1 Jan 1 2020 late.txt\r\n"), CloseData(),
          Send("226 done\r\n")},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFtpServer server;
        const std::uint16_t dataPort = server.OpenDataListener();
        std::vector<FakeStep> after;
        if (c.start == Start::kDirectoryChange) {
            // A directory change cannot be stopped at the server: no ABOR is sent for it.
            after = {Expect("CWD dir1")};
        } else {
            // The type of the first listing is still in force: no TYPE A again.
            after = {ExpectThenSend("PASV", PasvReply(dataPort)), AcceptData(),
                     ExpectThenSend("LIST", "150 here\r\n"),
                     SendData("-rw-r--r-- 1 u g 5 Jan 1 2020 partial.txt\r\n"), Expect("ABOR")};
        }
        after.insert(after.end(), c.server.begin(), c.server.end());
        server.Run(ListedRoot(dataPort, after));
        Controller t;
        t.settings.usePasv = true;
        t.ConnectTo("127.0.0.1:" + std::to_string(server.port()));
        ASSERT_TRUE(t.WaitForIdle()) << server.Describe();
        ASSERT_EQ(t.main.State, ssIdle) << server.Describe();
        const std::vector<std::string> shown = Captions(t.main.Panes().RemoteView);
        ASSERT_EQ(shown, (std::vector<std::string>{"dir1", "hello.txt"}));

        if (c.start == Start::kDirectoryChange) {
            // Row 0 is dir1 (pane order puts folders first), so the double-click starts a
            // directory change and the session is busy at once.
            t.main.RemoteDoubleClick(0);
            ASSERT_EQ(t.main.State, ssBusy);
            ASSERT_TRUE(t.loop.RunUntil([&] { return Received(server, "CWD dir1"); }, 5000));
        } else {
            // The cache is flushed first so the refresh goes to the server instead of showing "/"
            // from the cache.
            t.main.FlushListingCache();
            t.main.RefreshRemote();
            // Three lines means the two root entries from the first listing plus partial.txt: the
            // new listing is under way.
            ASSERT_TRUE(t.loop.RunUntil([&] { return t.listing.size() == 3; }, 5000))
                << server.Describe();
        }
        for (int press = 0; press < c.presses; ++press) {
            t.main.Abort();
            // Between presses, waits until the server has the ABOR, so the second press meets a
            // session already waiting on the abort.
            if (press + 1 < c.presses) {
                ASSERT_TRUE(t.loop.RunUntil([&] { return Received(server, "ABOR"); }, 5000));
            }
        }
        EXPECT_TRUE(t.loop.RunUntil([&] { return t.main.State == ssIdle; }, 5000))
            << "the session is free again; state " << int(t.main.State);
        EXPECT_EQ(Captions(t.main.Panes().RemoteView), shown) << "the pane shows what it had";
        // Whatever the server still sends does not make the session busy or change the pane.
        EXPECT_TRUE(server.WaitFinished(5000)) << server.Describe();
        // ABOR goes out only for the listing; the directory change case gets none.
        EXPECT_EQ(Received(server, "ABOR"), c.start == Start::kRefresh);
        t.loop.RunUntil([] { return false; }, 200);
        EXPECT_EQ(t.main.State, ssIdle);
        EXPECT_EQ(Captions(t.main.Panes().RemoteView), shown);
        // For the refresh case "/" was flushed just before, so any entry for it could only come
        // from the aborted listing.
        EXPECT_FALSE(t.main.Panes().ListingCache.Contains("/") && c.start == Start::kRefresh)
            << "an aborted listing is not cached";
    }
}

// The session must end with QUIT and leave no cache file on disk, whether the program ends through
// EndSession or only through the controller's destructor.
TEST(Controller, EndingTheProgramQuitsAndDeletesTheListingCache) {
    for (bool explicitEnd : {true, false}) {
        SCOPED_TRACE(explicitEnd ? "EndSession" : "controller destroyed");
        FakeFtpServer server;
        const std::uint16_t dataPort = server.OpenDataListener();
        server.Run(ListedRoot(dataPort, {Expect("QUIT")}));
        std::vector<std::string> cacheFiles;
        {
            Controller t;
            t.settings.usePasv = true;
            t.ConnectTo("127.0.0.1:" + std::to_string(server.port()));
            ASSERT_TRUE(t.WaitForIdle());
            ASSERT_EQ(t.main.State, ssIdle) << server.Describe();
            // Each cache entry is backed by a file; its path is kept to check after the controller
            // is gone.
            for (const auto& entry : t.main.Panes().ListingCache.Entries())
                cacheFiles.push_back(entry.File);
            ASSERT_EQ(cacheFiles.size(), 1u);
            ASSERT_TRUE(FileExists(cacheFiles[0]));
            if (explicitEnd) {
                t.main.EndSession();
                EXPECT_EQ(t.main.State, ssDisconnected);
                EXPECT_FALSE(t.main.Engine().Connected());
            }
        }
        EXPECT_TRUE(server.WaitFinished(5000)) << server.Describe();
        EXPECT_FALSE(FileExists(cacheFiles[0]))
            << "no listing file is left in the temporary folder";
    }
}

TEST(Controller, ALostConnectionMarkedFatalWaitsToConnectAgainUntilAborted) {
    // A data connection that breaks off marks the session's error fatal; then the server goes.
    FakeFtpServer server;
    const std::uint16_t dataPort = server.OpenDataListener();
    // The data connection is reset partway through a listing line, and then the control connection
    // closes.
    server.Run({Send("220 hi\r\n"), ExpectThenSend("USER *", "230 ok\r\n"),
                ExpectThenSend("SYST", "215 UNIX\r\n"), ExpectThenSend("REST 100", "500 no\r\n"),
                ExpectThenSend("PWD", "257 \"/\"\r\n"), ExpectThenSend("TYPE A", "200 ok\r\n"),
                ExpectThenSend("PASV", PasvReply(dataPort)), AcceptData(),
                ExpectThenSend("LIST", "150 here\r\n"), SendData("-rw-r--r-- 1 u g 1 Jan"),
                Sleep(100), ResetData(), Sleep(200), CloseConnection()});
    Controller t;
    t.settings.usePasv = true;
    // With alternateMode and restoreState off, the test expects the session to go to
    // ssRestartPending and wait there rather than resume any work.
    t.settings.alternateMode = false;
    t.settings.restoreState = false;
    t.ConnectTo("127.0.0.1:" + std::to_string(server.port()));
    ASSERT_TRUE(t.loop.RunUntil([&] { return t.main.State == ssRestartPending; }, 10000))
        << "state " << int(t.main.State) << "\n"
        << server.Describe();
    EXPECT_FALSE(t.main.Engine().Connected());
    // The status passes through the disconnected text on the way to the reconnecting text, so both
    // appear in the panel's history.
    EXPECT_EQ(t.ui.statusPanel0.back(), "服务器断开.正尝试重新连接...");
    EXPECT_NE(std::find(t.ui.statusPanel0.begin(), t.ui.statusPanel0.end(), "服务器断开."),
              t.ui.statusPanel0.end());
    EXPECT_EQ(t.ui.title, "Quillon 2.7.6");
    EXPECT_EQ(t.main.PendingAction(), paNone) << "no run was interrupted: nothing to resume";

    // Abort during the wait ends it: no new connection follows.
    t.main.Abort();
    EXPECT_EQ(t.main.State, ssDisconnected);
    EXPECT_TRUE(t.ui.Logged("重新连接中断"));
    const size_t lines = t.ui.log.size();
    // Pumps 7.5 s after the abort; an unchanged log shows that no new connection was started in
    // that time.
    t.loop.RunUntil([] { return false; }, 7500);
    EXPECT_EQ(t.main.State, ssDisconnected);
    EXPECT_EQ(t.ui.log.size(), lines) << t.ui.log.back().first;
}

TEST(Controller, SiteRemoteFilterAndLinkMenuStatesDecideTheRows) {
    struct Case {
        const char* name;
        std::string remoteFilter;
        bool showLinks, resolveFile;
        // Caption and image, as the pane orders them: folders, links, files, each by name.
        std::vector<std::pair<std::string, int>> rows;
    } cases[] = {
        {"the site's filter",
         "*.txt",
         true,
         false,
         {{"dir1", kImageFolder}, {"link.txt", kImageLink}, {"hello.txt", kImageFile}}},
        {"links hidden",
         "",
         false,
         false,
         {{"dir1", kImageFolder}, {"a.bin", kImageFile}, {"hello.txt", kImageFile}}},
        {"links as files",
         "",
         true,
         true,
         {{"dir1", kImageFolder},
          {"a.bin", kImageFile},
          {"hello.txt", kImageFile},
          {"link.txt", kImageFile}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFtpServer server;
        const std::uint16_t data = server.OpenDataListener();
        // The listing holds a folder, two files and a symbolic link to hello.txt.
        server.Run({Send("220 hi\r\n"), ExpectThenSend("USER *", "230 ok\r\n"),
                    ExpectThenSend("SYST", "215 UNIX\r\n"),
                    ExpectThenSend("REST 100", "500 no\r\n"),
                    ExpectThenSend("PWD", "257 \"/\"\r\n"), ExpectThenSend("TYPE A", "200 ok\r\n"),
                    ExpectThenSend("PASV", PasvReply(data)), AcceptData(),
                    ExpectThenSend("LIST", "150 here\r\n"),
                    SendData("drwxr-xr-x 2 u g 4096 Jan 1 2020 dir1\r\n"
                             "-rw-r--r-- 1 u g 37 Jan 1 2020 hello.txt\r\n"
                             "-rw-r--r-- 1 u g 9 Jan 1 2020 a.bin\r\n"
                             "lrwxrwxrwx 1 u g 9 Jan 1 2020 link.txt -> hello.txt\r\n"),
                    CloseData(), Send("226 done\r\n")});
        Controller t;
        t.settings.usePasv = true;
        SiteRecord site;
        site.host = "127.0.0.1";
        site.port = std::to_string(server.port());
        site.remoteFilter = c.remoteFilter;
        t.sites.WriteSite("Filtered", site);
        // The link menu switches are set before connecting, so the first listing already uses
        // them.
        t.main.ApplyMenuStates(c.showLinks, c.resolveFile);
        t.ConnectTo("Filtered");
        ASSERT_TRUE(t.WaitForIdle());
        ASSERT_EQ(t.main.State, ssIdle) << server.Describe();
        std::vector<std::pair<std::string, int>> rows;
        for (size_t i = 0; i < t.main.Panes().RemoteView.Count(); ++i)
            rows.emplace_back(t.main.Panes().RemoteView.Row(i).Caption,
                              t.main.Panes().RemoteView.Row(i).ImageIndex);
        EXPECT_EQ(rows, c.rows);
        // A site without a remote filter gets "*.*", which lets every name through.
        EXPECT_EQ(t.main.Panes().RemoteRules.FilterMask,
                  c.remoteFilter.empty() ? "*.*" : c.remoteFilter);
    }
}

// AppException writes error.log into the controller's folder. It has six newline-terminated lines
// with CRLF endings: a header, then the error (E), version (V), CS, LC and ST fields. A box names
// the log's path, and each new report replaces the file. CS is 0 here with no session and 1 in the
// handler test below.
TEST(Controller, UnexpectedErrorsAreWrittenToErrorLog) {
    Controller t;
    t.main.AppException("handler", "boom & more");
    std::string log = t.dir.Read("error.log");
    EXPECT_EQ(log.rfind("生成日志文件: ", 0), 0u);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 6) << "six lines";
    EXPECT_NE(log.find("\r\nE = boom & more\r\nV = 2.7.6.613\r\nCS = 0\r\nLC = 0\r\nST = \r\n"),
              std::string::npos)
        << log;
    ASSERT_EQ(t.ui.messages.size(), 1u);
    EXPECT_NE(t.ui.messages[0].find(t.dir.path() + "/error.log"), std::string::npos);
    t.main.AppException("again", "second");
    EXPECT_EQ(t.dir.Read("error.log").find("boom"), std::string::npos)
        << "a new report replaces the old one";
}

TEST(Controller, LocalPaneShowsTheStartDirectory) {
    TempDir start;
    start.Write("notes.txt", "12345");
    start.Write("sub/inner.txt", "x");
    // The fixture's own controller was built before settings.path changed, so a second TfrmMain is
    // built to read the new start path.
    Controller t;
    t.settings.path = start.path();
    TfrmMain main(t.loop, t.ui, t.settings, nullptr, nullptr, t.dir.path());
    // The local directory is shown with a trailing slash.
    EXPECT_EQ(main.LocalDirectory(), start.path() + "/");
    std::vector<std::string> captions;
    for (size_t i = 0; i < main.Panes().LocalView.Count(); ++i)
        captions.push_back(main.Panes().LocalView.Row(i).Caption);
    EXPECT_NE(std::find(captions.begin(), captions.end(), "notes.txt"), captions.end());
    EXPECT_NE(std::find(captions.begin(), captions.end(), "sub"), captions.end());
}

TEST(Controller, AHandlerThatThrowsWritesErrorLogAndTheSessionGoesOn) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    Controller t;
    // Routes exceptions reported from event handlers to AppException, which writes error.log and
    // shows the box.
    SetExceptionReporter([&](const std::string& where, std::exception_ptr error) {
        t.main.AppException(where, ExceptionText(error));
    });
    // The first finished listing throws from inside the UI callback.
    t.ui.onListingDone = [] { throw std::runtime_error("pane failed"); };
    t.ConnectTo("127.0.0.1:ftptest:ftptest:2121");
    bool reported = t.loop.RunUntil([&] { return !t.ui.messages.empty(); }, 10000);
    // The hook is removed before any assertion can end the test, so it never outlives t.
    SetExceptionReporter(nullptr);
    ASSERT_TRUE(reported);
    EXPECT_NE(t.dir.Read("error.log").find("E = pane failed"), std::string::npos);
    EXPECT_NE(t.dir.Read("error.log").find("CS = 1"), std::string::npos);
    // The throwing callback is removed so the recovery and the refresh below can complete
    // normally.
    t.ui.onListingDone = nullptr;
    // The message comes while the listing is still ending; the session must then come back.
    ASSERT_TRUE(t.loop.RunUntil(
        [&] { return t.main.State == ssIdle && !t.main.Operations().Busy(); }, 5000))
        << "the session is left busy: state " << int(t.main.State) << " "
        << t.main.Operations().Describe();
    std::optional<TOperationResult> refreshed;
    t.main.RefreshRemoteFromServer([&](const TOperationResult& result) { refreshed = result; });
    ASSERT_TRUE(t.loop.RunUntil([&] { return refreshed.has_value(); }, 5000));
    EXPECT_TRUE(refreshed->Ok()) << "the session goes on: " << refreshed->reason << " state "
                                 << int(t.main.State) << " " << t.main.Operations().Describe();
}

TEST(Controller, DisconnectedResetClosesMessagesAndEmptiesTheRemotePathBox) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    Controller t;
    t.ConnectTo("127.0.0.1:ftptest:ftptest:2121");
    ASSERT_TRUE(t.WaitForIdle());
    ASSERT_EQ(t.main.State, ssIdle);
    ASSERT_FALSE(t.main.Panes().Remote.PathBox.Items.empty());
    const int clearsBefore = t.ui.paneClears;
    const int closes = t.ui.messageWindowCloses;
    t.main.Disconnect();
    EXPECT_TRUE(t.main.Panes().Remote.PathBox.Items.empty());
    EXPECT_EQ(t.main.Panes().Remote.PathBox.ItemIndex, -1);
    // paneClears counts redraws of the remote pane's box; it must rise once the box is emptied.
    EXPECT_GT(t.ui.paneClears, clearsBefore) << "the window redraws the emptied box";
    // The window goes from the event loop, not from inside the closing of the connection.
    EXPECT_TRUE(t.loop.RunUntil([&] { return t.ui.messageWindowCloses > closes; }, 2000))
        << "the closed session's messages go";
}

TEST(Controller, AFolderThatCannotBeOpenedIsRefusedWithAMessage) {
    TempDir start;
    start.Write("keep.txt", "k");
    start.Write("gone/inner.txt", "x");
    start.Write("locked/inner.txt", "x");
    Controller t;
    t.settings.path = start.path();
    TfrmMain main(t.loop, t.ui, t.settings, nullptr, nullptr, t.dir.path());
    auto rowOf = [&](const std::string& name) {
        for (size_t i = 0; i < main.Panes().LocalView.Count(); ++i)
            if (main.Panes().LocalView.Row(i).Caption == name) return static_cast<long>(i);
        return -1L;
    };
    // Found while gone still exists; it is deleted afterwards, so the double-click meets a folder
    // that vanished after listing.
    const long gone = rowOf("gone");
    ASSERT_GE(gone, 0);
    std::filesystem::remove_all(start.File("gone"));
    main.LocalDoubleClick(gone);
    ASSERT_EQ(t.ui.messages.size(), 1u);
    // The box text is the path followed by a space and a period, and the pane keeps its old
    // directory and rows.
    EXPECT_EQ(t.ui.messages.back(), "无法存取" + start.path() + "/gone .");
    EXPECT_EQ(main.LocalDirectory(), start.path() + "/") << "the pane stays where it was";
    EXPECT_GE(rowOf("keep.txt"), 0);

    // Without read permission (which binds everyone but the superuser).
    std::filesystem::permissions(start.File("locked"), std::filesystem::perms::none);
    // The superuser ignores permission bits, so the locked-folder check only runs for other users.
    if (geteuid() != 0) {
        main.LocalDoubleClick(rowOf("locked"));
        ASSERT_EQ(t.ui.messages.size(), 2u);
        EXPECT_EQ(t.ui.messages.back(), "无法存取" + start.path() + "/locked .");
        EXPECT_EQ(main.LocalDirectory(), start.path() + "/");
    }
    // Restores permissions so the temporary folder can be removed at teardown.
    std::filesystem::permissions(start.File("locked"), std::filesystem::perms::owner_all);
}

// With nothing queued or running, closing is allowed without asking. A queued entry asks, and No
// keeps the window open. With both a queued entry and a running transfer, the transfer question is
// the one asked, and Yes allows closing.
TEST(Controller, CloseQueryAsksWhileWorkRemains) {
    Controller t;
    EXPECT_TRUE(t.main.CloseQuery());
    EXPECT_TRUE(t.ui.messages.empty());
    t.main.Enqueue(TQueueEntry{qkFileDownload, "/a", "", "/tmp/a"});
    t.ui.answer = DialogResult::No;
    EXPECT_FALSE(t.main.CloseQuery());
    EXPECT_EQ(t.ui.messages.back(), "仍有文件在传输队列中.  你确定要退出吗?");
    t.main.SetState(ssReceiving);
    t.ui.answer = DialogResult::Yes;
    EXPECT_TRUE(t.main.CloseQuery());
    EXPECT_EQ(t.ui.messages.back(), "一个传输正在进行.  你确定要退出吗?");
}

}  // namespace
}  // namespace quillon::test
