/*
 * Tests folder navigation in both panes through the controller, using the shared Navigator
 * fixture. Against a scripted fake server, following a link records an origin/target pair, and
 * ".." or the parent button returns to where the link was entered; a refused link leaves an
 * incomplete entry. Against a real server, returning to a folder already seen is served from the
 * listing cache. Locally, the tests cover double-click, Enter, Backspace, the parent command and
 * the path box, and what a file double-click queues in each session state.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/PollEventLoop.h"
#include "session/MainForm.h"
#include "session/RecordingUi.h"
#include "support/FakeFtpServer.h"
#include "support/TempDir.h"
#include "support/TestServers.h"

namespace quillon::test {
namespace {

using namespace script;

}  // namespace
}  // namespace quillon::test

namespace quillon {
// Lets gtest show a trail entry as {origin;target} when a comparison fails.
void PrintTo(const TLinkTrailEntry& entry, std::ostream* out) {
    *out << '{' << entry.Origin << ';' << entry.Target << '}';
}
}  // namespace quillon

namespace quillon::test {
namespace {

// The folder path is passed without a trailing slash. WaitForIdle returns once the session is idle
// or disconnected, so callers check State themselves. RemoteRow and LocalRow return -1 for a
// caption not shown.
struct Navigator {
    TempDir dir;
    PollEventLoop loop;
    RecordingUi ui;
    Settings settings;
    TfrmMain main{loop, ui, settings, nullptr, nullptr, dir.path()};

    Navigator() {
        settings.retry = 1;
        settings.delay = 5;
        main.Start();
    }
    // Listing lines that came from the server (not from the listing cache).
    int ServerLines() const { return static_cast<int>(ui.listingLines.size()); }
    void Connect(const std::string& text) {
        main.ServerTextEdited(text);
        main.btnConnectClick();
    }
    bool WaitForIdle() {
        return loop.RunUntil([&] { return main.State == ssIdle || main.State == ssDisconnected; },
                             10000);
    }
    long RemoteRow(const std::string& caption) const {
        for (std::size_t i = 0; i < main.Panes().RemoteView.Count(); ++i)
            if (main.Panes().RemoteView.Row(i).Caption == caption) return static_cast<long>(i);
        return -1;
    }
    long LocalRow(const std::string& caption) const {
        for (std::size_t i = 0; i < main.Panes().LocalView.Count(); ++i)
            if (main.Panes().LocalView.Row(i).Caption == caption) return static_cast<long>(i);
        return -1;
    }
};

TEST(RemoteNavigation, LinksAreLeftTheWayTheyWereEntered) {
    FakeFtpServer server;
    const std::uint16_t data = server.OpenDataListener();
    // A listing the session has not cached yet; a directory it has seen comes from its cache.
    auto listing = [data](const std::string& lines) {
        // One fresh listing: the PASV reply names the data port opened above, and the LIST lines
        // arrive over that connection. A directory the session has already listed asks for none of
        // these steps.
        return std::vector<FakeStep>{ExpectThenSend("PASV", PasvReply(data)),
                                     AcceptData(),
                                     ExpectThenSend("LIST", "150 here\r\n"),
                                     SendData(lines),
                                     CloseData(),
                                     Send("226 done\r\n")};
    };
    // The server expects commands in exactly this order. The REST probe is refused with 500, and
    // login lands in /home.
    std::vector<FakeStep> steps{Send("220 hi\r\n"),
                                ExpectThenSend("USER *", "230 ok\r\n"),
                                ExpectThenSend("SYST", "215 UNIX\r\n"),
                                ExpectThenSend("REST 100", "500 no\r\n"),
                                ExpectThenSend("PWD", "257 \"/home\"\r\n"),
                                ExpectThenSend("TYPE A", "200 ok\r\n")};
    auto then = [&steps](std::vector<FakeStep> more) {
        steps.insert(steps.end(), more.begin(), more.end());
    };
    then(
        listing("lrwxrwxrwx 1 u g 8 Jan 1 2020 www -> /srv/www\r\n"
                "lrwxrwxrwx 1 u g 8 Jan 1 2020 broken -> /nowhere\r\n"));
    // Into a link whose target lies in another tree, and back with "..".
    then({ExpectThenSend("CWD www", "250 ok\r\n"), ExpectThenSend("PWD", "257 \"/srv/www\"\r\n")});
    then(listing(""));
    // Going back to /home/ needs no listing because /home was already listed. The refused CWD
    // broken and the CDUP that follows are likewise followed by PWD only.
    then({ExpectThenSend("CWD /home/", "250 ok\r\n"), ExpectThenSend("PWD", "257 \"/home\"\r\n"),
          // A link the server refuses.
          ExpectThenSend("CWD broken", "550 no such directory\r\n"),
          ExpectThenSend("PWD", "257 \"/home\"\r\n"),
          // Backspace with no link to return through.
          ExpectThenSend("CDUP", "250 ok\r\n"), ExpectThenSend("PWD", "257 \"/\"\r\n")});
    then(
        listing("drwxr-xr-x 2 u g 4096 Jan 1 2020 目录 dir\r\n"
                "-rw-r--r-- 1 u g 1 Jan 1 2020 a.txt\r\n"));
    // Enter on a folder is absolute; the path box goes straight to an ancestor.
    then({ExpectThenSend("CWD /目录 dir/", "250 ok\r\n"),
          ExpectThenSend("PWD", "257 \"/目录 dir\"\r\n")});
    then(listing(""));
    then({ExpectThenSend("CWD /", "250 ok\r\n"), ExpectThenSend("PWD", "257 \"/\"\r\n")});
    server.Run(steps);
    Navigator t;
    t.settings.usePasv = true;
    t.Connect("127.0.0.1:" + std::to_string(server.port()));
    ASSERT_TRUE(t.WaitForIdle());
    ASSERT_EQ(t.main.State, ssIdle) << server.Describe();
    EXPECT_EQ(t.main.RemoteDirectory(), "/home/");

    // The directory change starts at once, with the state busy and the status text set, and
    // finishes once the loop runs. The trail then holds {"/home/", "/srv/www/"}.
    t.main.RemoteDoubleClick(t.RemoteRow("www"));
    EXPECT_EQ(t.main.State, ssBusy);
    EXPECT_EQ(t.ui.statusPanel0.back(), "更改目录");
    ASSERT_TRUE(t.WaitForIdle());
    EXPECT_EQ(t.main.RemoteDirectory(), "/srv/www/");
    EXPECT_EQ(t.main.LinkTrail(), (std::vector<TLinkTrailEntry>{{"/home/", "/srv/www/"}}));
    EXPECT_EQ(t.main.Panes().Remote.PathBox.Items.front(), "/srv/www/");

    // The toolbar's parent button goes back the way ".." does.
    t.main.PaneUsed(true);
    t.main.Execute("ToolButton7");
    ASSERT_TRUE(t.WaitForIdle());
    EXPECT_EQ(t.main.RemoteDirectory(), "/home/") << "back where the link was entered, not /srv/";

    // The 550 leaves the session idle in /home/. The trail still gains {"/home/", ""}, whose empty
    // target records that the link was never entered.
    t.main.RemoteDoubleClick(t.RemoteRow("broken"));
    ASSERT_TRUE(t.WaitForIdle());
    EXPECT_EQ(t.main.State, ssIdle);
    EXPECT_EQ(t.main.RemoteDirectory(), "/home/");
    ASSERT_EQ(t.main.LinkTrail().size(), 2u);
    EXPECT_EQ(t.main.LinkTrail()[1], (TLinkTrailEntry{"/home/", ""})) << "left incomplete";

    // The last trail entry has no target, so there is no link to return through and Backspace
    // sends a plain CDUP to "/".
    t.main.RemoteBackspace();
    ASSERT_TRUE(t.WaitForIdle());
    EXPECT_EQ(t.main.RemoteDirectory(), "/");

    const long folder = t.RemoteRow("目录 dir");
    ASSERT_GE(folder, 0) << server.Describe();
    t.main.SelectPaneRows(true, {});
    // With no row selected, Enter does nothing. With the folder selected, it sends an absolute CWD
    // for that folder.
    t.main.RemoteEnter(folder);
    EXPECT_EQ(t.main.State, ssIdle) << "Enter acts only on a selected row";
    t.main.SelectPaneRows(true, {static_cast<size_t>(folder)});
    t.main.RemoteEnter(folder);
    ASSERT_TRUE(t.WaitForIdle());
    EXPECT_EQ(t.main.RemoteDirectory(), "/目录 dir/");

    t.main.RemotePathChosen("/目录 dir/");
    EXPECT_EQ(t.main.State, ssIdle) << "the current path is no change";
    t.main.RemotePathChosen("/");
    ASSERT_TRUE(t.WaitForIdle());
    EXPECT_EQ(t.main.RemoteDirectory(), "/");
    EXPECT_TRUE(server.WaitFinished(3000)) << server.Describe();

    // A file row is the double-click action's, not a directory change.
    t.settings.doubleClick = 3;
    t.main.SelectPaneRows(true, {static_cast<size_t>(t.RemoteRow("a.txt"))});
    t.main.RemoteDoubleClick(t.RemoteRow("a.txt"));
    EXPECT_EQ(t.main.Queue().Count(), 1u);
    EXPECT_EQ(t.main.State, ssIdle);
}

// After entering dir1 the ".." row is first and the path box's current item is /dir1/. Going back
// adds no server lines because the root came from the cache, and the root shows no "..".
TEST(RemoteNavigation, BrowsesARealServerAndReturnsFromTheCache) {
    const TestServer& server = Vsftpd();
    QUILLON_REQUIRE_SERVER(server);
    Navigator t;
    t.Connect(server.host + ":" + server.user + ":" + server.password + ":" +
              std::to_string(server.port));
    ASSERT_TRUE(t.WaitForIdle());
    ASSERT_EQ(t.main.State, ssIdle);
    const int rootLines = t.ServerLines();
    ASSERT_GT(rootLines, 0);

    t.main.RemoteDoubleClick(t.RemoteRow("dir1"));
    ASSERT_TRUE(t.WaitForIdle());
    EXPECT_EQ(t.main.RemoteDirectory(), "/dir1/");
    EXPECT_GE(t.RemoteRow("one.txt"), 0);
    EXPECT_GE(t.RemoteRow("sub"), 0);
    EXPECT_EQ(t.RemoteRow(".."), 0);
    EXPECT_EQ(t.main.Panes().Remote.PathBox.Items[static_cast<std::size_t>(
                  t.main.Panes().Remote.PathBox.ItemIndex)],
              "/dir1/");

    const int linesBeforeReturn = t.ServerLines();
    t.main.RemoteDoubleClick(t.RemoteRow(".."));
    ASSERT_TRUE(t.WaitForIdle());
    EXPECT_EQ(t.main.RemoteDirectory(), "/");
    EXPECT_GE(t.RemoteRow("hello.txt"), 0);
    EXPECT_EQ(t.ServerLines(), linesBeforeReturn) << "the root came from the listing cache";
    EXPECT_EQ(t.RemoteRow(".."), -1);

    t.main.Disconnect();
}

// LocalPathChosen returns false for a missing folder, shows a message and keeps the current one.
// Backspace at "/" stays there, and LocalParent goes from top/ to the temp folder.
TEST(LocalNavigation, FoldersParentAndPathBox) {
    Navigator t;
    t.dir.Write("top/inner/file.txt", "abc");
    t.dir.Write("top/note.txt", "x");
    const std::string top = t.dir.path() + "/top/";
    ASSERT_TRUE(t.main.LocalPathChosen(top));
    EXPECT_EQ(t.main.LocalDirectory(), top);

    t.main.LocalDoubleClick(t.LocalRow("inner"));
    EXPECT_EQ(t.main.LocalDirectory(), top + "inner/");
    EXPECT_GE(t.LocalRow("file.txt"), 0);
    t.main.LocalBackspace();
    EXPECT_EQ(t.main.LocalDirectory(), top);

    const long inner = t.LocalRow("inner");
    t.main.LocalEnter(inner);
    EXPECT_EQ(t.main.LocalDirectory(), top) << "Enter acts only on a selected row";
    t.main.SelectPaneRows(false, {static_cast<std::size_t>(inner)});
    t.main.LocalEnter(inner);
    EXPECT_EQ(t.main.LocalDirectory(), top + "inner/");
    t.main.LocalDoubleClick(t.LocalRow(".."));
    EXPECT_EQ(t.main.LocalDirectory(), top);
    t.main.LocalParent();
    EXPECT_EQ(t.main.LocalDirectory(), t.dir.path() + "/");

    ASSERT_TRUE(t.main.LocalPathChosen("/"));
    t.main.LocalBackspace();
    EXPECT_EQ(t.main.LocalDirectory(), "/") << "the root has no parent";

    EXPECT_FALSE(t.main.LocalPathChosen(t.dir.path() + "/gone/"));
    ASSERT_FALSE(t.ui.messages.empty());
    EXPECT_EQ(t.ui.messages.back(), "无法存取" + t.dir.path() + "/gone/ .");
    EXPECT_EQ(t.main.LocalDirectory(), "/");
}

// Action 0 queues nothing, whether disconnected or receiving. Action 3 queues the file while
// disconnected but not during a transfer.
TEST(LocalNavigation, FileDoubleClickTransfersOnlyFromAnIdleSession) {
    // 0 uploads at once (tested on a real server), 3 queues; viewing and editing have tests of
    // their own.
    struct Case {
        int action;
        TSessionState state;
        size_t queued;
    } cases[] = {
        {0, ssDisconnected, 0},  // an upload needs the session
        {3, ssDisconnected, 1},
        {0, ssReceiving, 0},  // nothing while a transfer runs
        {3, ssReceiving, 0},
    };
    for (const auto& c : cases) {
        Navigator t;
        t.dir.Write("files/a.txt", "abc");
        ASSERT_TRUE(t.main.LocalPathChosen(t.dir.path() + "/files/"));
        t.settings.doubleClick = c.action;
        t.main.SetState(c.state);
        t.main.SelectPaneRows(false, {static_cast<size_t>(t.LocalRow("a.txt"))});
        t.main.LocalDoubleClick(t.LocalRow("a.txt"));
        EXPECT_EQ(t.main.Queue().Count(), c.queued) << c.action << " in state " << int(c.state);
    }
}

}  // namespace
}  // namespace quillon::test
