// Commands as operations against real servers and the fault server: each command given through
// Execute ends exactly once, to whoever gave it; an abort ends it at any step; a command that
// needs a login gets one; operations nest (a run rebuilding its connection); and two sessions
// work side by side in one process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "session/RunSession.h"
#include "support/FakeFtpServer.h"

namespace quillon::test {
namespace {

// Every result a command's caller heard, and how many times.
struct Heard {
    std::shared_ptr<std::vector<TOperationResult>> results =
        std::make_shared<std::vector<TOperationResult>>();
    TOperationDone Observer() const {
        return [results = results](const TOperationResult& result) { results->push_back(result); };
    }
    bool Arrived(PollEventLoop& loop, std::uint32_t ms = 30000) const {
        return loop.RunUntil([&] { return !results->empty(); }, ms);
    }
};

std::string Tag() {
    return std::to_string(::getpid());
}

TEST(SessionOperations, EachCommandEndsOnceWithItsOwnResult) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    struct Case {
        const char* command;
        TCommandArguments arguments;
        std::vector<TQueueEntry> queue;
        bool succeeds;
        const char* reasonHolds;  // a part of the failure's reason
    } cases[] = {
        {"mnuRefreshRemote", {}, {}, true, ""},
        {"ChangeRemoteDir", {"/dir1/", {}}, {}, true, ""},
        {"ChangeRemoteDir", {"/no-such-dir/", {}}, {}, false, "550"},
        {"QueueRemotePath", {"hello.txt", {}}, {}, true, ""},
        {"QueueRemotePath", {"dir1/sub", {}}, {}, true, ""},
        {"QueueRemotePath", {"no-such-file.txt", {}}, {}, false, "no-such-file.txt"},
        {"queTransfer", {}, {{qkFileDownload, "/hello.txt", "", "hello.txt"}}, true, ""},
        {"queTransfer",
         {},
         {{qkFileDownload, "/no-such-file.bin", "", "x.bin"},
          {qkFileDownload, "/hello.txt", "", "hello.txt"}},
         false,
         "1 个文件传输失败."},
        {"mnuConnect", {}, {}, false, "not available now"},
        {"NoSuchCommand", {}, {}, false, "unknown command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.arguments.path);
        RunSession s;
        ASSERT_TRUE(s.Connect()) << s.Log();
        for (TQueueEntry entry : c.queue) {
            entry.Target = s.local.File(entry.Target);
            s.main.Enqueue(entry);
        }
        Heard heard;
        s.main.Execute(c.command, c.arguments, heard.Observer());
        ASSERT_TRUE(heard.Arrived(s.loop)) << s.Log();
        // Anything a second result would need has happened well within this.
        s.loop.RunUntil([] { return false; }, 300);
        ASSERT_EQ(heard.results->size(), 1u) << s.Log();
        const TOperationResult& result = heard.results->front();
        EXPECT_EQ(result.Ok(), c.succeeds) << result.reason << "\n" << s.Log();
        EXPECT_NE(result.reason.find(c.reasonHolds), std::string::npos) << result.reason;
        EXPECT_EQ(s.main.State, ssIdle) << "every command leaves the session idle";
        EXPECT_FALSE(s.main.Operations().Busy());
    }
}

TEST(SessionOperations, ConnectingEndsOnceWhateverTheServerDoes) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    const TestServer& fault = Pyftpdlib();
    struct Case {
        std::string target;
        bool succeeds;
        // Refused by the connect routine before any login: the caller hears the routine's reason.
        const char* refusal = "";
    } cases[] = {
        {Vsftpd().host + ":ftptest:ftptest:" + std::to_string(Vsftpd().port), true},
        {Vsftpd().host + ":ftptest:wrong:" + std::to_string(Vsftpd().port), false},
        {fault.host + ":f421pass:pw:" + std::to_string(fault.port), false},
        {fault.host + ":f421now:pw:" + std::to_string(fault.port), false},
        // Nothing listens on port 1.
        {"127.0.0.1:ftptest:ftptest:1", false},
        {":21", false, "错误: 没有指定主机名"},
        {std::string(1100, 'h'), false, "错误: 主机名超过最大长度"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.substr(0, 40));
        RunSession s;
        s.main.ServerTextEdited(c.target);
        Heard heard;
        s.main.Execute("mnuConnect", {}, heard.Observer());
        if (*c.refusal == '\0') {
            EXPECT_EQ(s.main.Operations().Describe(), "connect > login") << "a login pushed for it";
        }
        ASSERT_TRUE(heard.Arrived(s.loop)) << s.Log();
        s.loop.RunUntil([] { return false; }, 300);
        ASSERT_EQ(heard.results->size(), 1u) << s.Log();
        EXPECT_EQ(heard.results->front().Ok(), c.succeeds) << s.Log();
        if (*c.refusal != '\0') {
            EXPECT_EQ(heard.results->front().reason, c.refusal);
        }
        EXPECT_EQ(s.main.State, c.succeeds ? ssIdle : ssDisconnected);
    }
}

TEST(SessionOperations, AbortEndsTheCommandAtTheStepItHasReached) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    const ServerFilesGuard served{{ServerRoot(Pyftpdlib()) + "/upload/abort-" + Tag() + ".bin"}};
    const std::string big = ServeOnFaultServer("/upload/abort-" + Tag() + ".bin", 2 << 20);
    struct Case {
        const char* step;
        // Starts the command; returns when it has reached its step.
        std::function<bool(RunSession&, const Heard&)> reach;
        TSessionState after;
    } cases[] = {
        {"during the login",
         [](RunSession& s, const Heard& heard) {
             s.main.ServerTextEdited(Pyftpdlib().host +
                                     ":silent:pw:" + std::to_string(Pyftpdlib().port));
             s.main.Execute("mnuConnect", {}, heard.Observer());
             return s.main.State == ssConnecting;
         },
         ssDisconnected},
        {"during a transfer",
         [&big](RunSession& s, const Heard& heard) {
             if (!s.Connect(Pyftpdlib(), "slow", "pw")) return false;
             s.main.Enqueue({qkFileDownload, big, "2097152", s.local.File("big.bin")});
             s.main.Execute("queTransfer", {}, heard.Observer());
             return s.loop.RunUntil([&] { return s.main.TransferTimerRunning(); }, 10000);
         },
         ssIdle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        RunSession s;
        Heard heard;
        ASSERT_TRUE(c.reach(s, heard)) << s.Log();
        ASSERT_TRUE(heard.results->empty()) << "still running";
        s.main.Execute("mnuAbort");
        ASSERT_TRUE(heard.Arrived(s.loop, 10000)) << s.Log();
        s.loop.RunUntil([] { return false; }, 300);
        ASSERT_EQ(heard.results->size(), 1u) << s.Log();
        EXPECT_FALSE(heard.results->front().Ok());
        EXPECT_EQ(s.main.State, c.after) << s.Log();
        EXPECT_FALSE(s.main.Operations().Busy());
    }
}

TEST(SessionOperations, AnAbortedDirectoryChangeLeavesItsLateReplyToNobody) {
    using namespace script;
    FakeFtpServer server;
    const std::uint16_t dataPort = server.OpenDataListener();
    server.Run({Send("220 hi\r\n"), ExpectThenSend("USER *", "230 ok\r\n"),
                ExpectThenSend("SYST", "215 UNIX\r\n"), ExpectThenSend("REST 100", "500 no\r\n"),
                ExpectThenSend("PWD", "257 \"/\"\r\n"), Expect("CWD /slow/"), Sleep(300),
                // The late answer to the aborted change, then the next command's own.
                Send("250 ok\r\n"), ExpectThenSend("CWD /next/", "250 ok\r\n"),
                ExpectThenSend("PWD", "257 \"/next/\"\r\n"), ExpectThenSend("TYPE A", "200 ok\r\n"),
                ExpectThenSend("PASV", PasvReply(dataPort)), AcceptData(),
                ExpectThenSend("LIST", "150 here\r\n"), CloseData(), Send("226 done\r\n")});
    RunSession s;
    s.settings.autoRefresh = false;
    s.main.ServerTextEdited("127.0.0.1:" + std::to_string(server.port()));
    s.main.Execute("mnuConnect");
    ASSERT_TRUE(s.Idle()) << server.Describe();
    Heard aborted, next;
    s.main.Execute("ChangeRemoteDir", {"/slow/", {}}, aborted.Observer());
    s.main.Execute("mnuAbort");
    ASSERT_TRUE(aborted.Arrived(s.loop)) << server.Describe();
    EXPECT_EQ(aborted.results->front().outcome, TOutcome::Cancelled);
    s.settings.autoRefresh = true;
    s.main.Execute("ChangeRemoteDir", {"/next/", {}}, next.Observer());
    ASSERT_TRUE(next.Arrived(s.loop)) << server.Describe() << s.Log();
    EXPECT_TRUE(next.results->front().Ok()) << s.Log();
    EXPECT_EQ(s.main.RemoteDirectory(), "/next/") << "the late reply was not taken for this one's";
    EXPECT_EQ(aborted.results->size(), 1u);
    EXPECT_EQ(next.results->size(), 1u);
}

TEST(SessionOperations, ARunRebuildsItsConnectionInsideItselfAndKeepsItsFailures) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    const std::string folder = "/upload/nested-" + Tag();
    const ServerFilesGuard served{{ServerRoot(Pyftpdlib()) + folder}};
    ::mkdir((ServerRoot(Pyftpdlib()) + folder).c_str(), 0755);
    ::mkdir((ServerRoot(Pyftpdlib()) + folder + "/tree").c_str(), 0755);
    const std::string stalled = ServeOnFaultServer(folder + "/stalled.bin", 1 << 20);
    const std::string inTree = ServeOnFaultServer(folder + "/tree/inner.bin", 3000);
    RunSession s;
    s.settings.stallProtection = true;
    s.settings.packetTimeout = 1;
    ASSERT_TRUE(s.Connect(Pyftpdlib(), "stallonce", "pw")) << s.Log();
    s.main.Enqueue({qkFileDownload, folder + "/missing.bin", "10", s.local.File("missing.bin")});
    s.main.Enqueue({qkFileDownload, stalled, "1048576", s.local.File("stalled.bin")});
    // A folder after the stalled file: the resumed run enters it once and goes on.
    s.main.Enqueue({qkFolderDownload, folder + "/tree/", "", s.local.File("tree/")});
    // The operations running at each change of the session state.
    std::vector<std::string> shapes;
    s.ui.onStateChanged = [&] {
        const std::string shape = s.main.Operations().Describe();
        if (shapes.empty() || shapes.back() != shape) shapes.push_back(shape);
    };
    Heard heard;
    s.main.Execute("queTransfer", {}, heard.Observer());
    ASSERT_TRUE(heard.Arrived(s.loop, 30000)) << s.Log();
    s.ui.onStateChanged = nullptr;
    s.loop.RunUntil([] { return false; }, 300);
    ASSERT_EQ(heard.results->size(), 1u);
    EXPECT_EQ(heard.results->front().reason, "1 个文件传输失败.")
        << "the failure before the rebuild";
    EXPECT_EQ(s.main.RunFailures(), 1);
    EXPECT_EQ(s.local.Read("stalled.bin"), ServedByFaultServer(stalled));
    EXPECT_EQ(s.local.Read("tree/inner.bin"), ServedByFaultServer(inTree));
    std::string seen;
    for (const std::string& shape : shapes) seen += shape + "\n";
    EXPECT_NE(std::find(shapes.begin(), shapes.end(), "queue run > login"), shapes.end())
        << "the login is the run's child:\n"
        << seen;
    const std::string log = s.Log();
    size_t changes = 0;
    for (size_t at = log.find("CWD "); at != std::string::npos; at = log.find("CWD ", at + 1))
        ++changes;
    EXPECT_LE(changes, 6u) << log;
    EXPECT_EQ(s.main.State, ssIdle);
}

TEST(SessionOperations, TwoSessionsInOneProcessTransferSideBySide) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    QUILLON_REQUIRE_SERVER(PureFtpd());
    PollEventLoop loop;
    struct Side {
        TempDir home, local;
        RecordingUi ui;
        Settings settings;
        std::unique_ptr<TfrmMain> main;
        Heard heard;
    };
    Side sides[2];
    const TestServer* servers[2] = {&Vsftpd(), &PureFtpd()};
    for (int i = 0; i < 2; ++i) {
        Side& side = sides[i];
        side.settings.retry = 1;
        side.settings.usePasv = true;
        side.settings.path = side.local.path();
        side.main = std::make_unique<TfrmMain>(loop, side.ui, side.settings, nullptr, nullptr,
                                               side.home.path());
        side.main->Start();
        const TestServer& server = *servers[i];
        side.main->ServerTextEdited(server.host + ":" + server.user + ":" + server.password + ":" +
                                    std::to_string(server.port));
        side.main->Execute("mnuConnect", {}, side.heard.Observer());
    }
    ASSERT_TRUE(loop.RunUntil(
        [&] { return !sides[0].heard.results->empty() && !sides[1].heard.results->empty(); },
        30000));
    for (Side& side : sides) {
        ASSERT_TRUE(side.heard.results->front().Ok());
        side.heard.results->clear();
        side.main->Execute("QueueRemotePath", {"dir1", {}}, side.heard.Observer());
    }
    ASSERT_TRUE(loop.RunUntil(
        [&] { return !sides[0].heard.results->empty() && !sides[1].heard.results->empty(); },
        30000));
    for (Side& side : sides) {
        ASSERT_TRUE(side.heard.results->front().Ok()) << side.heard.results->front().reason;
        side.heard.results->clear();
        side.main->Execute("queTransfer", {}, side.heard.Observer());
    }
    // Both runs are under way at once.
    EXPECT_TRUE(sides[0].main->Operations().Busy() && sides[1].main->Operations().Busy());
    ASSERT_TRUE(loop.RunUntil(
        [&] { return !sides[0].heard.results->empty() && !sides[1].heard.results->empty(); },
        60000));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(servers[i]->name);
        EXPECT_TRUE(sides[i].heard.results->front().Ok()) << sides[i].heard.results->front().reason;
        for (const char* path : {"dir1/one.txt", "dir1/sub/deep.txt"}) {
            std::string expected;
            ASSERT_TRUE(ReadWholeFile(ServerRoot(*servers[i]) + "/" + path, expected)) << path;
            EXPECT_EQ(sides[i].local.Read(path), expected) << path;
        }
    }
}

}  // namespace
}  // namespace quillon::test
