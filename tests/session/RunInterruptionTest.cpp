// A run that was interrupted and went on: the duplicate rule after a reconnection that resumed a
// stalled file, and the session after an abort whose replies come in an awkward order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "session/RunSession.h"
#include "support/FakeFtpServer.h"

namespace quillon::test {
namespace {

using namespace script;

// A file of n pseudo-random bytes in the fault server's tree; returns its remote path. The fault
// server stalls only the first download of each path, so every name is new.
// The file is removed when the guard goes, however the test ends.
std::string ServeFile(ServerFilesGuard& guard, const std::string& name, size_t n) {
    const std::string remote = "/upload/" + name + "-" + std::to_string(::getpid()) + ".bin";
    guard.Add(ServerRoot(Pyftpdlib()) + remote);
    return ServeOnFaultServer(remote, n);
}

// The reconnection resumes the file that stalled without asking; that licence ends with that file.
// A later file of the batch whose target exists follows the duplicate rule like any other.
TEST(RunInterruption, AfterAStallIsResumedLaterDuplicatesFollowTheRule) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    struct Case {
        int resumeMode;
        size_t questions;
    } cases[] = {
        {0, 1},  // ask (answered "skip")
        {3, 0},  // skip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ResumeMode " + std::to_string(c.resumeMode));
        RunSession s;
        s.settings.stallProtection = true;
        s.settings.packetTimeout = 1;
        s.settings.resumeMode = c.resumeMode;
        s.ui.duplicateAnswer = TDuplicateChoice::Skip;
        const std::string tag = std::to_string(c.resumeMode);
        ServerFilesGuard served;
        const std::string stalled = ServeFile(served, "stalls-" + tag, 512 * 1024);
        const std::string later = ServeFile(served, "later-" + tag, 64 * 1024);
        const std::string partial = ServedByFaultServer(later).substr(0, 1000);
        ASSERT_TRUE(s.Connect(Pyftpdlib(), "stallonce", "pw")) << s.Log();
        s.main.Enqueue({qkFileDownload, stalled, "", s.local.File("stalls.bin")});
        s.main.Enqueue({qkFileDownload, later, "", s.local.Write("later.bin", partial)});
        s.main.StartQueueRun();
        ASSERT_TRUE(s.loop.RunUntil(
            [&] { return s.main.Queue().Empty() && s.main.State == ssIdle; }, 20000))
            << s.Log();
        ASSERT_NE(s.Log().find("重新连接并续传"), std::string::npos) << "the first file stalled";
        EXPECT_EQ(s.local.Read("stalls.bin"), ServedByFaultServer(stalled));
        EXPECT_EQ(s.ui.duplicateQuestions.size(), c.questions) << s.Log();
        EXPECT_EQ(s.local.Read("later.bin"), partial) << "skipped, not resumed";
    }
}

// Aborting a download where the server's replies could be taken for the next command's: a 426 for
// the transfer followed a little later by ABOR's 226, and a 350 to REST that arrives after the
// abort. Each reply must be consumed by the abort, so the directory change that follows gets its
// own replies and lands where the server says.
TEST(RunInterruption, AnAbortLeavesTheNextCommandItsOwnReplies) {
    struct Case {
        const char* what;
        const char* localBytes;        // a partial local file (resumed), or none
        const char* abortAfter;        // the command the server received when abort is pressed
        std::vector<FakeStep> middle;  // from the data connection to the abort's last reply
    } cases[] = {
        {"426, then 226 for ABOR",
         nullptr,
         "RETR f.bin",
         {AcceptData(), Expect("RETR f.bin"), Send("150 go\r\n"), SendData("partial"),
          Expect("*ABOR"), Send("426 Connection closed; transfer aborted.\r\n"), Sleep(300),
          Send("226 ABOR successful.\r\n"), CloseData()}},
        {"abort between REST and its 350",
         "abcd",
         "REST 4",
         {AcceptData(), Expect("REST 4"), Sleep(300), Send("350 Restarting at 4.\r\n"),
          CloseData()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFtpServer server;
        const std::uint16_t data = server.OpenDataListener();
        std::vector<FakeStep> steps = {Send("220 hi\r\n"),
                                       ExpectThenSend("USER u", "331 pw\r\n"),
                                       ExpectThenSend("PASS p", "230 in\r\n"),
                                       ExpectThenSend("SYST", "215 UNIX\r\n"),
                                       ExpectThenSend("REST 100", "350 ok\r\n"),
                                       ExpectThenSend("REST 0", "350 ok\r\n"),
                                       ExpectThenSend("PWD", "257 \"/\"\r\n"),
                                       ExpectThenSend("TYPE I", "200 ok\r\n"),
                                       ExpectThenSend("PASV", PasvReply(data))};
        steps.insert(steps.end(), c.middle.begin(), c.middle.end());
        steps.insert(steps.end(), {ExpectThenSend("CWD /next/", "250 ok\r\n"),
                                   ExpectThenSend("PWD", "257 \"/next\"\r\n")});
        server.Run(steps);

        RunSession s;
        s.settings.autoRefresh = false;
        s.settings.resumeMode = 1;
        s.main.ServerTextEdited("127.0.0.1:u:p:" + std::to_string(server.port()));
        s.main.btnConnectClick();
        ASSERT_TRUE(s.Idle()) << s.Log() << server.Describe();
        const std::string local =
            c.localBytes ? s.local.Write("f.bin", c.localBytes) : s.local.File("f.bin");
        s.main.Enqueue({qkFileDownload, "/f.bin", "100", local});
        s.main.StartQueueRun();
        const auto received = [&](const std::string& line) {
            const std::vector<std::string> lines = server.Received();
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        };
        ASSERT_TRUE(s.loop.RunUntil([&] { return received(c.abortAfter); }, 10000))
            << server.Describe();
        s.main.Abort();
        ASSERT_TRUE(s.Idle()) << s.Log() << server.Describe();
        EXPECT_EQ(s.main.Queue().Count(), 1u) << "the aborted file is still to do";

        s.main.RemotePathChosen("/next/");
        ASSERT_TRUE(s.Idle()) << s.Log() << server.Describe();
        EXPECT_EQ(s.main.RemoteDirectory(), "/next/") << s.Log();
        EXPECT_TRUE(server.WaitFinished(5000)) << server.Describe();
        EXPECT_TRUE(server.Errors().empty()) << server.Describe();
    }
}

}  // namespace
}  // namespace quillon::test
