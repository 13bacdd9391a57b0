// The browse window's session against real servers: a second connection that lists, changes
// directories, fetches a file and queues files for the main session, while the main session
// transfers on a connection of its own.
#include "session/BrowseSession.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "session/RunSession.h"
#include "support/TempDir.h"
#include "support/TestServers.h"

namespace quillon::test {
namespace {

// Records every listener call so a test can check what the browse window was told; console lines,
// row changes and close requests are only counted.
struct RecordingBrowseWindow : TBrowseListener {
    std::vector<std::string> statuses, errors, viewed;
    int lines = 0, rowChanges = 0, closes = 0;
    void StatusChanged(const std::string& text) override { statuses.push_back(text); }
    void ConsoleLineAdded() override { ++lines; }
    void RowsChanged() override { ++rowChanges; }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void CloseRequested() override { ++closes; }
    void ViewFile(const std::string& localFile) override { viewed.push_back(localFile); }
};

// The browse session is declared last, so it is destroyed first, before the window, the temp
// directory and the RunSession it was given.
struct BrowseFixture {
    RunSession s;
    TempDir temp;
    RecordingBrowseWindow window;
    std::unique_ptr<TBrowseSession> browse;

    void Open() {
        // Shares the main session's loop, main session and settings. The temp path with a trailing
        // slash is where viewed files are fetched to. The tests call this only after the main
        // session has connected.
        browse =
            std::make_unique<TBrowseSession>(s.loop, s.main, s.settings, window, temp.path() + "/");
        browse->Open();
    }
    bool Ready(std::uint32_t ms = 30000) {
        // False when the loop times out while the session is still busy, and also when it settles
        // without being logged in.
        return s.loop.RunUntil([&] { return !browse->Busy(); }, ms) && browse->LoggedIn();
    }
    // Returns the index of the first row with that caption, or -1 when there is none.
    long RowNamed(const std::string& name) const {
        for (std::size_t i = 0; i < browse->Rows().Count(); ++i)
            if (browse->Rows().Row(i).Caption == name) return static_cast<long>(i);
        return -1;
    }
    std::string Console() { return browse->Console().CopyAllText().value_or(""); }
};

// ServerRoot is joined directly with path, so path must begin with '/'.
std::string Served(const TestServer& server, const std::string& path) {
    std::string data;
    EXPECT_TRUE(ReadWholeFile(ServerRoot(server) + path, data)) << path;
    return data;
}

TEST(BrowseSession, BrowsesOneServerWhileTheMainSessionDownloadsFromAnother) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    QUILLON_REQUIRE_SERVER(PureFtpd());
    BrowseFixture f;
    ASSERT_TRUE(f.s.main.LocalPathChosen(f.s.local.path() + "/"));
    ASSERT_TRUE(f.s.Connect(Vsftpd())) << f.s.Log();
    f.Open();
    // The title is taken while the main session is still on vsftpd, so it carries that
    // connection's label.
    EXPECT_EQ(f.browse->Title(), "浏览 " + f.s.main.ConnectionLabel());
    ASSERT_TRUE(f.Ready()) << f.Console();
    EXPECT_EQ(f.browse->CurrentPath(), f.s.main.RemoteDirectory());
    ASSERT_GE(f.RowNamed("hello.txt"), 0) << f.Console();
    EXPECT_EQ(f.Console().find("PASS " + Vsftpd().password), std::string::npos)
        << "a password is never shown in the browse log";

    // The main session moves to another server and downloads there; the browse session stays.
    f.s.main.Disconnect();
    ASSERT_TRUE(f.s.Connect(PureFtpd())) << f.s.Log();
    f.s.SelectRemote({"bin"});
    f.s.main.TransferSelection(true, "");
    // Waits until the main download is running, so the browse steps below overlap it.
    ASSERT_TRUE(f.s.loop.RunUntil([&] { return f.s.main.TransferInProgress(); }, 10000))
        << f.s.Log();

    f.browse->ChangeDir("dir1");
    ASSERT_TRUE(f.Ready()) << f.Console();
    EXPECT_EQ(f.browse->CurrentPath(), "/dir1/");
    EXPECT_EQ(f.browse->PathItems().front(), "/dir1/");
    ASSERT_GE(f.RowNamed(".."), 0);
    // Double-clicking ".." or a directory changes the browse directory, whereas a file is queued,
    // as the next test shows.
    f.browse->DoubleClick(f.RowNamed(".."));
    ASSERT_TRUE(f.Ready()) << f.Console();
    EXPECT_EQ(f.browse->CurrentPath(), "/");
    f.browse->DoubleClick(f.RowNamed("bin"));
    ASSERT_TRUE(f.Ready()) << f.Console();
    f.browse->ViewRow(f.RowNamed("random-1M.bin"));
    // ViewRow fetches the file into the temp directory and reports the local path through
    // ViewFile.
    ASSERT_TRUE(f.s.loop.RunUntil([&] { return !f.window.viewed.empty(); }, 30000)) << f.Console();
    std::string fetched;
    ASSERT_TRUE(ReadWholeFile(f.window.viewed.front(), fetched));
    // Compared with vsftpd's copy, because the browse session never left vsftpd.
    EXPECT_TRUE(fetched == Served(Vsftpd(), "/bin/random-1M.bin"))
        << "fetched as the server holds it";

    // After the main session settles, each file under bin must match pure-ftpd's copy.
    ASSERT_TRUE(f.s.Idle()) << f.s.Log();
    EXPECT_EQ(f.s.main.RunFailures(), 0) << f.s.Log();
    for (const char* file : {"random-1M.bin", "random-1000.bin", "all-bytes.bin"})
        EXPECT_TRUE(f.s.local.Read(std::string("bin/") + file) ==
                    Served(PureFtpd(), std::string("/bin/") + file))
            << file;
    // gtest evaluates the message only on failure, so front() is never called on an empty vector.
    EXPECT_TRUE(f.window.errors.empty()) << f.window.errors.front();
}

TEST(BrowseSession, DoubleClickingAFileQueuesItForTheMainSession) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    BrowseFixture f;
    ASSERT_TRUE(f.s.main.LocalPathChosen(f.s.local.path() + "/"));
    ASSERT_TRUE(f.s.Connect(Vsftpd())) << f.s.Log();
    f.Open();
    ASSERT_TRUE(f.Ready()) << f.Console();
    f.browse->DoubleClick(f.RowNamed("hello.txt"));
    // Queueing a file and a directory gives two queue entries without any traffic on the browse
    // connection.
    f.browse->QueueRows({static_cast<std::size_t>(f.RowNamed("dir1"))});
    ASSERT_EQ(f.s.main.Queue().Count(), 2u);
    EXPECT_TRUE(f.window.viewed.empty()) << "a double-clicked file is queued, not opened";
    EXPECT_FALSE(f.browse->Busy()) << "queueing asks nothing of the browse connection";

    f.s.main.StartQueueRun();
    ASSERT_TRUE(f.s.Idle()) << f.s.Log();
    // The queued directory arrives with its contents, for example dir1/one.txt.
    EXPECT_EQ(f.s.local.Read("hello.txt"), Served(Vsftpd(), "/hello.txt"));
    EXPECT_EQ(f.s.local.Read("dir1/one.txt"), Served(Vsftpd(), "/dir1/one.txt"));

    // Closing ends the browse connection with QUIT; the main session is untouched.
    f.browse->CloseSession();
    EXPECT_FALSE(f.browse->LoggedIn());
    EXPECT_NE(f.Console().find("QUIT"), std::string::npos) << f.Console();
    EXPECT_EQ(f.s.main.State, ssIdle);
    EXPECT_TRUE(f.window.errors.empty());
}

TEST(BrowseSession, AConnectionLostAfterTheLoginIsReportedOnceInTheWindowOnly) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    BrowseFixture f;
    ASSERT_TRUE(f.s.Connect(Vsftpd())) << f.s.Log();
    f.Open();
    ASSERT_TRUE(f.Ready()) << f.Console();
    // The server's end goes away: the connection is cut under the session.
    ASSERT_EQ(::shutdown(f.browse->Client().Handle(), SHUT_RDWR), 0);
    ASSERT_TRUE(f.s.loop.RunUntil([&] { return !f.browse->LoggedIn(); }, 30000));
    // Runs the loop 300 more with a condition that never holds, so any late second report would
    // still be recorded.
    f.s.loop.RunUntil([] { return false; }, 300);
    EXPECT_EQ(f.window.errors, std::vector<std::string>{"服务器断开."});
    EXPECT_EQ(f.s.main.State, ssIdle) << "the main session goes on";
    // The main session still refreshes normally after the browse connection is lost.
    f.s.main.RefreshRemoteFromServer();
    EXPECT_TRUE(f.s.Idle()) << f.s.Log();
}

TEST(BrowseSession, AServerThatRefusesTheBrowseLoginIsReportedInTheWindowOnly) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    BrowseFixture f;
    ASSERT_TRUE(f.s.Connect(Vsftpd())) << f.s.Log();
    // The main session's login no longer works for a new connection (as when the password was
    // changed on the server meanwhile).
    const_cast<TFTPclient&>(f.s.main.Engine()).UserPassword = "wrong";
    // The password is changed before Open, so the browse connection's login is the one the test
    // expects to be refused.
    f.Open();
    ASSERT_TRUE(f.s.loop.RunUntil([&] { return !f.window.errors.empty(); }, 30000));
    // Exactly one error reaches the window, and the main session is left idle.
    EXPECT_EQ(f.window.errors, std::vector<std::string>{"无法浏览服务器"});
    EXPECT_FALSE(f.browse->LoggedIn());
    EXPECT_EQ(f.s.main.State, ssIdle) << "the main session goes on";
}

}  // namespace
}  // namespace quillon::test
