// The recovery paths of the queue run against real servers and the fault server: refused resumes,
// files that end short, sources that vanished, folders that link back into themselves, names that
// only differ on other systems, stalls that never end. In each the user's files stay whole and
// the run ends with a count of failures that tells the truth.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "session/ListingServer.h"
#include "session/RunSession.h"
#include "support/FakeFtpServer.h"
#include "support/TextCount.h"

namespace quillon::test {
namespace {

// The process id, added to every remote name these tests create, so that two test processes
// sharing one server tree never pick the same path.
const std::string kTag = std::to_string(::getpid());

// Reads the file straight from the server's root on disk, not over FTP, so the check does not go
// through the code under test; a failed read is a non-fatal expectation naming the path, and the
// test goes on.
std::string Served(const TestServer& server, const std::string& path) {
    std::string data;
    EXPECT_TRUE(ReadWholeFile(ServerRoot(server) + path, data)) << path;
    return data;
}

// lstat rather than stat: a symlink counts as present even when its target is missing or loops, so
// an uploaded link is still seen.
bool ServerHas(const TestServer& server, const std::string& path) {
    struct stat st {};
    return ::lstat((ServerRoot(server) + path).c_str(), &st) == 0;
}

// Three local copies of hello.txt against the served one: only the shorter copy is offered a
// resume, and only that case answers Resume; the equal and longer copies are answered Skip and
// must keep their own bytes.
TEST(RecoveryPaths, AResumeIsOnlyOfferedForAShorterFileAndNeverCostsTheLocalOne) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    const std::string served = Served(Vsftpd(), "/hello.txt");
    struct Case {
        const char* name;
        std::string local;
        bool offered;     // the duplicate question offers to resume
        bool comesWhole;  // the file ends as the server's
    } cases[] = {
        {"shorter", served.substr(0, 10), true, true},
        {"as long", std::string(served.size(), 'x'), false, false},
        {"longer", std::string(served.size() + 13, 'y'), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunSession s;
        // Mode 0 turns every existing local file into a question to the UI, which is what fills
        // duplicateResumeOffered and duplicateLines.
        s.settings.resumeMode = 0;  // ask
        s.ui.duplicateAnswer = c.offered ? TDuplicateChoice::Resume : TDuplicateChoice::Skip;
        ASSERT_TRUE(s.Connect()) << s.Log();
        s.local.Write("hello.txt", c.local);
        struct stat st {};
        ASSERT_EQ(::stat(s.local.File("hello.txt").c_str(), &st), 0);
        // Taken after the write, so the date matches the file the duplicate question describes,
        // formatted as the question shows dates.
        const std::string localDate = FormatDateTime(LocalDateTime(st.st_mtime));
        // No size in the entry: the listing's row gives it.
        s.main.Enqueue({qkFileDownload, "/hello.txt", "", s.local.File("hello.txt")});
        s.main.StartQueueRun();
        ASSERT_TRUE(s.Idle()) << s.Log();
        EXPECT_EQ(s.ui.duplicateResumeOffered, std::vector<bool>{c.offered}) << s.Log();
        // The local file's line has its date, as the remote one has the listing's.
        ASSERT_EQ(s.ui.duplicateLines.size(), 1u);
        // Each duplicateLines entry is "source|target"; the search starts at the bar, so the local
        // date must be in the target half, not merely somewhere in the line.
        EXPECT_NE(s.ui.duplicateLines[0].find(localDate, s.ui.duplicateLines[0].find('|')),
                  std::string::npos)
            << s.ui.duplicateLines[0];
        // Shorter case: 10 local bytes plus the resumed rest give exactly the served file; the
        // other two cases must still hold what was written.
        EXPECT_EQ(s.local.Read("hello.txt"), c.comesWhole ? served : c.local) << s.Log();
        // A skipped file is not a failure.
        EXPECT_EQ(s.main.RunFailures(), 0) << s.Log();
    }
}

// The script expects TYPE I, PASV, the data connection, then REST 7 (the 7 bytes of "partial") and
// RETR; the server refuses with 551, and after that only QUIT is accepted.
TEST(RecoveryPaths, AResumeTheServerRefusesKeepsTheLocalFile) {
    using namespace script;
    FakeFtpServer server;
    const std::uint16_t data = server.OpenDataListener();
    std::vector<FakeStep> steps = LoginSteps("/", true);
    steps.insert(steps.end(),
                 {ExpectThenSend("TYPE I", "200 ok\r\n"), ExpectThenSend("PASV", PasvReply(data)),
                  AcceptData(), ExpectThenSend("REST 7", "350 ok\r\n"),
                  ExpectThenSend("RETR part.bin", "551 offset beyond the end of the file\r\n"),
                  Expect("QUIT")});
    server.Run(steps);
    RunSession s;
    s.settings.autoRefresh = false;
    // Mode 1 resumes without asking, so the REST offset comes straight from the local file's size.
    s.settings.resumeMode = 1;  // always resume
    s.main.ServerTextEdited("127.0.0.1:" + std::to_string(server.port()));
    s.main.btnConnectClick();
    ASSERT_TRUE(s.Idle()) << server.Describe();
    s.local.Write("part.bin", "partial");
    s.main.Enqueue({qkFileDownload, "/part.bin", "", s.local.File("part.bin")});
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << server.Describe() << s.Log();
    // The refusal must neither truncate nor replace the partial file, and it counts as exactly one
    // failure with a log line naming the local path.
    EXPECT_EQ(s.local.Read("part.bin"), "partial");
    EXPECT_EQ(s.main.RunFailures(), 1);
    EXPECT_NE(s.Log().find("错误: 服务器拒绝续传, 本地文件保持不变: " + s.local.File("part.bin")),
              std::string::npos)
        << s.Log();
}

// The "half226" login makes the fault server cut the data connection half-way yet still report
// 226; the size "100000" in the entry is what shows 50,000 received bytes to be short.
TEST(RecoveryPaths, AFileThatEndsShortFailsAndIsResumedByTheNextRun) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    const std::string remote = ServeOnFaultServer("/upload/short-" + kTag + ".bin", 100000);
    const ServerFilesGuard guard{{ServerRoot(Pyftpdlib()) + remote}};
    RunSession s;
    s.settings.resumeMode = 1;  // always resume
    // The server closes the data connection half-way and still says 226.
    ASSERT_TRUE(s.Connect(Pyftpdlib(), "half226", "pw")) << s.Log();
    s.main.Enqueue({qkFileDownload, remote, "100000", s.local.File("short.bin")});
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_EQ(s.main.RunFailures(), 1) << s.Log();
    EXPECT_NE(s.Log().find("错误: 文件不完整 (50,000 / 100,000 字节)"), std::string::npos)
        << s.Log();
    // The short file is listed among the failed files by its remote path.
    EXPECT_EQ(s.main.FailedFiles(), std::vector<std::string>{remote});

    // A fresh connection with the well-behaved "ok" login: the second run must continue from the
    // 50000 bytes kept, as REST 50000 in the log shows, and end with the whole file.
    s.main.Disconnect();
    ASSERT_TRUE(s.Connect(Pyftpdlib(), "ok", "pw")) << s.Log();
    s.main.Enqueue({qkFileDownload, remote, "100000", s.local.File("short.bin")});
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_EQ(s.main.RunFailures(), 0) << s.Log();
    EXPECT_NE(s.Log().find("REST 50000"), std::string::npos) << s.Log();
    EXPECT_EQ(s.local.Read("short.bin"), ServedByFaultServer(remote));
}

// Two folder uploads in one run: one whose local folder does not exist, and one holding a symlink
// back into itself.
TEST(RecoveryPaths, AFolderUploadTakesItsOwnFolderOrNothing) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    const TestServer& v = Vsftpd();
    ServerFilesGuard guard;
    RunSession s;
    ASSERT_TRUE(s.Connect()) << s.Log();
    // The local pane shows a folder with a private file while the queued folder has gone.
    s.local.Write("home/private.txt", "not for the server");
    // The local pane is pointed at "home" while the queued folder "gone" is missing; the checks
    // below make sure home's private.txt is never uploaded in its place.
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.File("home")));
    const std::string gone = "/upload/gone-" + kTag;
    guard.Add(ServerRoot(v) + gone);
    guard.Add(ServerRoot(v) + "/upload/private.txt");
    s.main.Enqueue({qkFolderUpload, s.local.File("gone"), "", gone + "/"});

    // A folder with a link back to itself: taken once.
    const std::string tree = "/upload/tree-" + kTag;
    guard.Add(ServerRoot(v) + tree);
    s.local.Write("tree/a.txt", "a");
    // tree/loop points at "." relative to tree, so following it would give tree/loop/loop/...
    // without end.
    std::filesystem::create_directory_symlink(".", s.local.File("tree/loop"));
    s.main.Enqueue({qkFolderUpload, s.local.File("tree"), "", tree + "/"});
    s.main.StartQueueRun();
    // A longer limit of 60000 ms, as the run walks two folders and makes remote ones.
    ASSERT_TRUE(s.Idle(60000)) << s.Log();

    // Only the missing folder counts as a failure; the loop is logged once and not counted.
    EXPECT_EQ(s.main.RunFailures(), 1) << s.Log();
    EXPECT_NE(s.Log().find("错误: 无法读取本地目录, 跳过: " + s.local.File("gone") + "/"),
              std::string::npos)
        << s.Log();
    EXPECT_FALSE(ServerHas(v, gone));
    EXPECT_FALSE(ServerHas(v, "/upload/private.txt")) << "no other folder in its place";
    EXPECT_EQ(Served(v, tree + "/a.txt"), "a");
    // No copy under loop: its target was already uploaded, so the link is passed over with one log
    // line.
    EXPECT_FALSE(ServerHas(v, tree + "/loop/a.txt")) << s.Log();
    EXPECT_EQ(Occurrences(s.Log(), "链接指向已上传的目录"), 1u) << s.Log();
    // Both the failed and the finished entry have left the queue.
    EXPECT_TRUE(s.main.Queue().Empty());
}

// LIST is refused with 550 after the data connection was accepted; the script then expects the
// client to go back to "/" and confirm it with PWD before QUIT, so a session left inside /d/
// breaks the script.
TEST(RecoveryPaths, AFolderThatCannotBeListedFailsItsEntry) {
    using namespace script;
    FakeFtpServer server;
    const std::uint16_t data = server.OpenDataListener();
    std::vector<FakeStep> steps = LoginSteps("/");
    steps.insert(steps.end(),
                 {ExpectThenSend("CWD /d/", "250 ok\r\n"), ExpectThenSend("PWD", "257 \"/d\"\r\n"),
                  ExpectThenSend("TYPE A", "200 ok\r\n"), ExpectThenSend("PASV", PasvReply(data)),
                  AcceptData(), ExpectThenSend("LIST", "550 cannot read the folder\r\n"),
                  CloseData(), ExpectThenSend("CWD /", "250 ok\r\n"),
                  ExpectThenSend("PWD", "257 \"/\"\r\n"), Expect("QUIT")});
    server.Run(steps);
    RunSession s;
    s.settings.autoRefresh = false;
    s.main.ServerTextEdited("127.0.0.1:" + std::to_string(server.port()));
    s.main.btnConnectClick();
    ASSERT_TRUE(s.Idle()) << server.Describe();
    s.main.Enqueue({qkFolderDownload, "/d/", "", s.local.File("d/")});
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << server.Describe() << s.Log();
    EXPECT_EQ(s.main.RunFailures(), 1) << s.Log();
    // The folder entry itself, trailing slash included, is the failed item.
    EXPECT_EQ(s.main.FailedFiles(), std::vector<std::string>{"/d/"});
    EXPECT_NE(s.Log().find("错误: 无法列出目录, 跳过: /d/"), std::string::npos) << s.Log();
}

// Five files are written straight into the server tree: three with characters other systems refuse
// in names, and two that differ only in case.
TEST(RecoveryPaths, NamesOnlyOtherSystemsRefuseStayApartAndCaseCollisionsAreDuplicates) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    const TestServer& v = Vsftpd();
    const std::string folder = "/upload/names-" + kTag + "/";
    const ServerFilesGuard guard{{ServerRoot(v) + folder}};
    std::filesystem::create_directories(ServerRoot(v) + folder);
    std::string error;
    for (const auto& [name, text] :
         std::vector<std::pair<std::string, std::string>>{{"r:1.bin", "colon"},
                                                          {"r?1.bin", "question"},
                                                          {"star*x", "star"},
                                                          {"Case.bin", "upper"},
                                                          {"case.BIN", "lower"}})
        ASSERT_TRUE(WriteFileAtomically(ServerRoot(v) + folder + name, text, 0644, false, error))
            << error;
    struct Case {
        const char* name;
        int lowerCase;
    } cases[] = {{"names as they are", 0}, {"names lower-cased", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunSession s;
        s.settings.forceLowerCase = c.lowerCase;
        s.settings.resumeMode = 0;  // ask; the answer is skip
        ASSERT_TRUE(s.Connect()) << s.Log();
        s.main.Enqueue({qkFolderDownload, folder, "", s.local.File("names/")});
        s.main.StartQueueRun();
        ASSERT_TRUE(s.Idle()) << s.Log();
        EXPECT_EQ(s.main.RunFailures(), 0) << s.Log();
        // Names with ':', '?' and '*' arrive unchanged on this local system and cause no failure.
        EXPECT_EQ(s.local.Read("names/r:1.bin"), "colon");
        EXPECT_EQ(s.local.Read("names/r?1.bin"), "question");
        EXPECT_EQ(s.local.Read("names/star*x"), "star");
        if (c.lowerCase == 0) {
            EXPECT_EQ(s.local.Read("names/Case.bin"), "upper");
            EXPECT_EQ(s.local.Read("names/case.BIN"), "lower");
            EXPECT_TRUE(s.ui.duplicateQuestions.empty());
        } else {
            // Both become case.bin: the second is a duplicate of the first, asked about, and
            // skipped as answered.
            EXPECT_EQ(s.ui.duplicateQuestions.size(), 1u) << s.Log();
            const std::string kept = s.local.Read("names/case.bin");
            EXPECT_TRUE(kept == "upper" || kept == "lower") << kept;
            EXPECT_NE(s.Log().find("跳过文件"), std::string::npos) << s.Log();
        }
    }
}

// With forceLowerCase 2 the target "MiXed-<pid>" must become "mixed-<pid>" both when the folder is
// made and when it is entered, and In.txt becomes in.txt; a mismatch would make one folder and
// upload into another.
TEST(RecoveryPaths, LowerCasingNamesANewRemoteFolderOnceForMakingAndEnteringIt) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    const TestServer& v = Vsftpd();
    const ServerFilesGuard guard{{ServerRoot(v) + "/upload/mixed-" + kTag}};
    RunSession s;
    s.settings.forceLowerCase = 2;
    ASSERT_TRUE(s.Connect()) << s.Log();
    s.local.Write("MiXed/In.txt", "in");
    s.main.Enqueue({qkFolderUpload, s.local.File("MiXed"), "", "/upload/MiXed-" + kTag + "/"});
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_EQ(s.main.RunFailures(), 0) << s.Log();
    EXPECT_EQ(Served(v, "/upload/mixed-" + kTag + "/in.txt"), "in") << s.Log();
}

// With the "stallonce" login the first transfer stalls once; after the reconnect the earlier
// failure must still be counted and the folder entry queued behind the stall must still run.
TEST(RecoveryPaths, AStallDoesNotLoopAndFailuresOutliveTheReconnect) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    const std::string stalled = ServeOnFaultServer("/upload/stall-run-" + kTag + ".bin", 1 << 20);
    const std::string folder = "/upload/after-" + kTag + "/";
    std::filesystem::create_directories(ServerRoot(Pyftpdlib()) + folder);
    const std::string inFolder = ServeOnFaultServer(folder + "leaf.bin", 5000);
    const ServerFilesGuard guard{
        {ServerRoot(Pyftpdlib()) + stalled, ServerRoot(Pyftpdlib()) + folder}};
    RunSession s;
    s.settings.stallProtection = true;
    s.settings.packetTimeout = 1;
    ASSERT_TRUE(s.Connect(Pyftpdlib(), "stallonce", "pw")) << s.Log();
    // The missing file comes first so that its failure happens before the stall and the reconnect.
    s.main.Enqueue(
        {qkFileDownload, "/upload/missing-" + kTag + ".bin", "10", s.local.File("missing.bin")});
    s.main.Enqueue({qkFileDownload, stalled, "1048576", s.local.File("stall.bin")});
    s.main.Enqueue({qkFolderDownload, folder, "", s.local.File("after/")});
    s.main.StartQueueRun();
    // The wait needs both an empty queue and the idle state; 40000 ms covers the stall, its
    // detection and the reconnect.
    ASSERT_TRUE(
        s.loop.RunUntil([&] { return s.main.Queue().Empty() && s.main.State == ssIdle; }, 40000))
        << s.Log();
    EXPECT_EQ(s.local.Read("stall.bin"), ServedByFaultServer(stalled));
    EXPECT_EQ(s.local.Read("after/leaf.bin"), ServedByFaultServer(inFolder));
    EXPECT_EQ(s.main.RunFailures(), 1) << "the missing file still failed\n" << s.Log();
    // At most 10 CWD commands: a reconnect that replayed the folder walk over and over would
    // exceed this.
    EXPECT_LE(Occurrences(s.Log(), "\nCWD "), 10u) << s.Log();
}

// With the "stallalways" login every attempt stalls; the file is given up after three reconnects.
TEST(RecoveryPaths, AFileThatStallsEveryTimeFailsAfterItsReconnects) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    const std::string remote = ServeOnFaultServer("/upload/stall-always-" + kTag + ".bin", 200000);
    const ServerFilesGuard guard{{ServerRoot(Pyftpdlib()) + remote}};
    RunSession s;
    s.settings.stallProtection = true;
    s.settings.packetTimeout = 1;
    ASSERT_TRUE(s.Connect(Pyftpdlib(), "stallalways", "pw")) << s.Log();
    s.main.Enqueue({qkFileDownload, remote, "200000", s.local.File("always.bin")});
    s.main.StartQueueRun();
    ASSERT_TRUE(
        s.loop.RunUntil([&] { return s.main.Queue().Empty() && s.main.State == ssIdle; }, 60000))
        << s.Log();
    // Three reconnect lines, then one give-up line whose count of 3 matches them.
    EXPECT_EQ(Occurrences(s.Log(), "重新连接并续传"), 3u) << s.Log();
    EXPECT_EQ(Occurrences(s.Log(), "\n传输停顿 3 次后放弃文件: "), 1u) << s.Log();
    // One failure only; the partial file is kept for a later resume, each attempt getting half of
    // what remained: 100000 of 200000, then 50000, 25000 and 12500, 187500 bytes in all.
    EXPECT_EQ(s.main.RunFailures(), 1) << s.Log();
    // What came stays for a later resume: half, then half of each rest.
    EXPECT_EQ(FileSize(s.local.File("always.bin")), 100000 + 50000 + 25000 + 12500);
}

// The entry's size is empty, so a percentage can only come from the size in the listing; the
// "slow" login throttles the transfer so progress is reported during it.
TEST(RecoveryPaths, AFileWithoutASizeInItsEntryShowsItsPercentageFromTheListing) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    const std::string remote = ServeOnFaultServer("/upload/nosize-" + kTag + ".bin", 200 * 1024);
    const ServerFilesGuard guard{{ServerRoot(Pyftpdlib()) + remote}};
    RunSession s;
    ASSERT_TRUE(s.Connect(Pyftpdlib(), "slow", "pw")) << s.Log();
    s.main.Enqueue({qkFileDownload, remote, "", s.local.File("nosize.bin")});
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log();
    // best is the highest percentage ever reported; above 0 shows a total was known while the file
    // moved.
    int best = 0;
    for (const TProgressView& view : s.ui.progress) best = std::max(best, view.percent);
    EXPECT_GT(best, 0) << "a percentage once the listing gave the size";
    EXPECT_EQ(s.local.Read("nosize.bin"), ServedByFaultServer(remote));
}

}  // namespace
}  // namespace quillon::test
