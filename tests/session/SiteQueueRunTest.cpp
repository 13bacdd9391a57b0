// Site-queue files in the controller: refused while a run is active, run against their own server
// (whatever session was open), their HANGUP and QUIT carried out after the run, and their host
// data written when the queue is saved, connected or not.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/PollEventLoop.h"
#include "session/MainForm.h"
#include "session/RecordingUi.h"
#include "support/TempDir.h"
#include "support/TestServers.h"
#include "transfer/DialUp.h"
#include "transfer/SiteQueueFile.h"

namespace quillon::test {
namespace {

using Names = std::vector<std::string>;

struct SiteQueueSession {
    TempDir dir;
    PollEventLoop loop;
    RecordingUi ui;
    Settings settings;
    TfrmMain main{loop, ui, settings, nullptr, nullptr, dir.path() + "/"};

    SiteQueueSession() {
        settings.retry = 1;
        settings.delay = 10;
        main.Start();
    }
    ~SiteQueueSession() {
        if (main.State != ssDisconnected) main.EndSession();
    }
    std::vector<std::string> Sources() const {
        std::vector<std::string> sources;
        for (const auto& entry : main.Queue().Entries()) sources.push_back(entry.Source);
        return sources;
    }
    // Runs a command to its end; nullopt when it never ends.
    std::optional<TOperationResult> Run(std::string_view command, const std::string& path) {
        std::optional<TOperationResult> result;
        main.Execute(command, {path, {}},
                     [&](const TOperationResult& outcome) { result = outcome; });
        loop.RunUntil([&] { return result.has_value(); }, 30000);
        return result;
    }
    std::string Log() const {
        std::string text;
        for (const auto& [line, colour] : ui.log) text += line + "\n";
        return text;
    }
};

TSiteQueueHost HostOf(const TestServer& server) {
    TSiteQueueHost host;
    host.host = server.host;
    host.port = std::to_string(server.port);
    host.user = server.user;
    host.password = server.password;
    return host;
}

// While a run is active a site-queue file would take the entry in transfer and the run's server
// away: it is refused with a message and the queue stays. A queue file is still appended.
TEST(SiteQueueFiles, ASiteQueueFileIsRefusedWhileARunIsActive) {
    struct Case {
        const char* what;
        TSessionState state;
        bool refused;
    } cases[] = {
        {"receiving", ssReceiving, true},
        {"sending", ssSending, true},
        {"waiting to reconnect a run", ssRestartPending, true},
        {"idle", ssIdle, false},
        {"disconnected", ssDisconnected, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SiteQueueSession s;
        TSiteQueueHost host;
        host.host = "elsewhere.example";
        host.anonymous = true;
        const std::string path = s.dir.Write(
            "other.qsq",
            FormatSiteQueueFile(host, {{qkFileDownload, "/pub/new.bin", "1", "/tmp/new.bin"}}));
        s.main.Enqueue({qkFileDownload, "/pub/in-transfer.bin", "1", "/tmp/in-transfer.bin"});
        s.main.Enqueue({qkFileDownload, "/pub/next.bin", "1", "/tmp/next.bin"});
        s.main.SetState(c.state);

        const TfrmMain::TQueueFileLoad load = s.main.LoadQueueFrom(path);
        EXPECT_EQ(load.read, !c.refused);
        if (c.refused) {
            EXPECT_EQ(s.Sources(), (Names{"/pub/in-transfer.bin", "/pub/next.bin"}));
            EXPECT_EQ(s.ui.messages, Names{kSiteQueueDuringRunMessage});
            EXPECT_EQ(load.problem, kSiteQueueDuringRunMessage);
            EXPECT_EQ(s.main.QuickFields().server, "") << "the run's server stays";
        } else {
            EXPECT_EQ(s.Sources(), Names{"/pub/new.bin"});
            EXPECT_EQ(s.main.QuickFields().server, "elsewhere.example");
        }

        // A plain queue file only adds entries after the one in transfer.
        const std::string plain = s.dir.File("more.qqf");
        std::string error;
        s.main.SetState(ssIdle);
        ASSERT_TRUE(s.main.SaveQueueTo(plain, error)) << error;
        s.main.SetState(c.state);
        const size_t before = s.main.Queue().Count();
        EXPECT_TRUE(s.main.LoadQueueFrom(plain).read);
        EXPECT_EQ(s.main.Queue().Count(), 2 * before);
    }
}

// The file names its server: a session open elsewhere is closed and the queue runs on the file's
// server; after the run the file's HANGUP (nothing to hang up here) and QUIT are carried out.
TEST(SiteQueueFiles, TheRunGoesToTheFilesServerAndEndsAsTheFileSays) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    QUILLON_REQUIRE_SERVER(PureFtpd());
    struct Case {
        const char* what;
        bool hangUp;
        bool quit;
    } cases[] = {
        {"neither", false, false},
        {"hang up", true, false},
        {"quit", false, true},
        {"both", true, true},
    };
    std::string served;
    ASSERT_TRUE(ReadWholeFile(ServerRoot(Vsftpd()) + "/hello.txt", served));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SiteQueueSession s;
        const TestServer& open = PureFtpd();
        s.main.ServerTextEdited(open.host + ":" + open.user + ":" + open.password + ":" +
                                std::to_string(open.port));
        s.main.btnConnectClick();
        ASSERT_TRUE(s.loop.RunUntil([&] { return s.main.State == ssIdle; }, 15000)) << s.Log();

        TSiteQueueHost host = HostOf(Vsftpd());
        host.hangUpAfter = c.hangUp;
        host.quitAfter = c.quit;
        const std::string target = s.dir.File("hello.txt");
        const std::string path = s.dir.Write(
            "run.qsq", FormatSiteQueueFile(host, {{qkFileDownload, "/hello.txt", "", target}}));
        const std::optional<TOperationResult> result = s.Run("RunQueueFile", path);
        ASSERT_TRUE(result.has_value()) << s.Log();
        EXPECT_TRUE(result->Ok()) << result->reason << "\n" << s.Log();
        EXPECT_EQ(s.main.QuickFields().port, std::to_string(Vsftpd().port));
        EXPECT_EQ(s.main.Engine().FtpServer, Vsftpd().host);
        EXPECT_TRUE(s.main.Queue().Empty()) << s.Log();
        EXPECT_EQ(s.dir.Read("hello.txt"), served) << s.Log();
        EXPECT_EQ(s.ui.Logged(kNoDialUpToHangUpLine), c.hangUp) << s.Log();
        EXPECT_EQ(s.ui.programEnds, c.quit ? 1 : 0);
    }
}

// A run that does not empty the queue (here: the server refuses the login) is no finished run:
// the program stays, whatever the file says.
TEST(SiteQueueFiles, AFailedRunDoesNotEndTheProgram) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    SiteQueueSession s;
    TSiteQueueHost host = HostOf(Vsftpd());
    host.password = "wrong";
    host.quitAfter = true;
    const std::string path = s.dir.Write(
        "bad.qsq",
        FormatSiteQueueFile(host, {{qkFileDownload, "/hello.txt", "", s.dir.File("h.txt")}}));
    const std::optional<TOperationResult> result = s.Run("RunQueueFile", path);
    ASSERT_TRUE(result.has_value()) << s.Log();
    EXPECT_FALSE(result->Ok());
    EXPECT_EQ(s.ui.programEnds, 0);
    EXPECT_EQ(s.main.Queue().Count(), 1u);
}

// Saving a site-queue file writes the host data of the session's target, connected or not, and
// keeps the dial-up entry, HANGUP and QUIT of a site-queue file loaded before.
TEST(SiteQueueFiles, SavedSiteQueueFilesHoldTheTargetsHostData) {
    struct Case {
        const char* what;
        std::string target;
        std::string host, port, user, password;
        bool anonymous;
    } cases[] = {
        {"host:user:password:port", "ftp.example.com:me:secret:2100", "ftp.example.com", "2100",
         "me", "secret", false},
        {"an FTP URL", "ftp://you:pw@files.example.org:2121/pub/", "files.example.org", "2121",
         "you", "pw", false},
        {"an anonymous host", "anon.example.net", "anon.example.net", "", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SiteQueueSession s;
        s.main.Enqueue({qkFileDownload, "/pub/a.bin", "10", "/tmp/a.bin"});
        s.main.ServerTextEdited(c.target);
        std::string error;
        const std::string path = s.dir.File("out.qsq");
        ASSERT_TRUE(s.main.SaveQueueTo(path, error)) << error;
        const TSiteQueueFile file = ParseSiteQueueFile(s.dir.Read("out.qsq"), path);
        ASSERT_TRUE(file.host.has_value()) << s.dir.Read("out.qsq");
        EXPECT_EQ(*file.host, c.host);
        EXPECT_EQ(file.port.value_or(""), c.port);
        EXPECT_EQ(file.user.has_value(), !c.anonymous);
        EXPECT_EQ(file.user.value_or(""), c.user);
        EXPECT_EQ(file.password.value_or(""), c.password);
        EXPECT_EQ(file.entries, s.main.Queue().Entries());
    }

    SiteQueueSession none;
    none.main.Enqueue({qkFileDownload, "/pub/a.bin", "10", "/tmp/a.bin"});
    std::string error;
    EXPECT_FALSE(none.main.SaveQueueTo(none.dir.File("nohost.qsq"), error));
    EXPECT_NE(error.find("没有主机数据"), std::string::npos) << error;
    EXPECT_FALSE(FileExists(none.dir.File("nohost.qsq")));

    // Loaded and saved again, a site-queue file keeps what it asked for after its run.
    SiteQueueSession again;
    TSiteQueueHost host;
    host.host = "ftp.example.com";
    host.anonymous = true;
    host.dialEntry = "Office line";
    host.hangUpAfter = true;
    host.quitAfter = true;
    const std::string in = again.dir.Write(
        "in.qsq", FormatSiteQueueFile(host, {{qkFileDownload, "/pub/a.bin", "", "/tmp/a.bin"}}));
    ASSERT_TRUE(again.main.LoadQueueFrom(in).read);
    ASSERT_TRUE(again.main.SaveQueueTo(again.dir.File("out.qsq"), error)) << error;
    EXPECT_EQ(again.dir.Read("out.qsq"), again.dir.Read("in.qsq"));
    const TQueueSaveDialogState dialog = again.main.QueueSaveDialogStart();
    EXPECT_TRUE(dialog.host.hangUpAfter);
    EXPECT_TRUE(dialog.host.quitAfter);
    EXPECT_EQ(dialog.host.dialEntry, "Office line");
}

}  // namespace
}  // namespace quillon::test
