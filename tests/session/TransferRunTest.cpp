// Queue runs against a real server: whole trees down and up, duplicates, and the end of a run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/PollEventLoop.h"
#include "session/MainForm.h"
#include "session/RecordingUi.h"
#include "session/RunSession.h"
#include "support/FakeFtpServer.h"
#include "support/TempDir.h"
#include "support/TestServers.h"

namespace quillon::test {
namespace {

// One session carries five runs in turn, and each later step depends on what the earlier ones
// left. The tree downloaded first is the source of the upload, and the hello.txt it brought down
// is the duplicate that the skip and ask steps meet.
TEST(TransferRun, AFolderTreeComesDownAndGoesBackUp) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    RunSession s;
    s.settings.transferLogFile = s.home.File("transfers.log");
    // The trailing slash matters: the check at the end of the first run compares LocalDirectory
    // with this exact string.
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.path() + "/"));
    ASSERT_TRUE(s.Connect()) << s.Log();
    s.SelectRemote({"dir1", "hello.txt"});
    // The two selected rows become two queue entries, so the folder dir1 is queued as one entry
    // and is only walked when the run reaches it.
    s.main.AddSelectionToQueue(true);
    ASSERT_EQ(s.main.Queue().Count(), 2u);
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_TRUE(s.main.Queue().Empty());
    EXPECT_EQ(s.main.RunFailures(), 0) << s.Log();
    // The server's files are read from its root on disk rather than over FTP, so the comparison
    // does not rest on the code under test.
    const std::string root = ServerRoot(Vsftpd());
    // dir1/sub/deep.txt lies two levels down, so this loop also proves that the walk goes into
    // subfolders of subfolders.
    for (const char* path : {"dir1/one.txt", "dir1/sub/deep.txt", "hello.txt"}) {
        SCOPED_TRACE(path);
        std::string expected;
        ASSERT_TRUE(ReadWholeFile(root + "/" + path, expected));
        EXPECT_EQ(s.local.Read(path), expected);
    }
    // A folder download changes the local directory while it walks the tree, and this holds the
    // run to changing it back afterwards.
    EXPECT_EQ(s.main.LocalDirectory(), s.local.path() + "/") << "the run returns to its folder";

    // The same tree goes up into the upload folder under a name of its own.
    const std::string remoteTree = "/upload/run-" + std::to_string(::getpid());
    // The empty size text is accepted for a folder entry, and the trailing slash on the target
    // names the folder that the contents go into. The process id in remoteTree keeps this folder
    // apart from those of other test processes using the same server.
    s.main.Enqueue({qkFolderUpload, s.local.path() + "/dir1", "", remoteTree + "/"});
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_EQ(s.main.RunFailures(), 0) << s.Log();
    for (const char* path : {"one.txt", "sub/deep.txt"}) {
        SCOPED_TRACE(path);
        std::string uploaded;
        // The upload is checked in the server's own filesystem under its root, one level below the
        // folder named in the entry.
        ASSERT_TRUE(ReadWholeFile(root + remoteTree + "/" + path, uploaded)) << s.Log();
        EXPECT_EQ(uploaded, s.local.Read(std::string("dir1/") + path));
    }
    // Lines in the transfer log are tab-separated and begin with the direction. The file is named
    // by its bare name, so deep.txt appears without dir1/sub.
    const std::string log = s.home.Read("transfers.log");
    EXPECT_NE(log.find("GET\tdeep.txt\t"), std::string::npos) << log;
    EXPECT_NE(log.find("PUT\tone.txt\t"), std::string::npos) << log;
    EXPECT_EQ(log.find("Failed"), std::string::npos) << log;

    // Downloading onto files that exist, with "skip" as the rule: each is skipped by name.
    s.settings.resumeMode = 3;
    // Mode 3 is the skip rule, as in the table of EachDuplicateRuleDownAndUp. hello.txt is still
    // on disk from the first run, so it is a duplicate here.
    s.SelectRemote({"hello.txt"});
    s.main.AddSelectionToQueue(true);
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_NE(s.Log().find("跳过文件: hello.txt"), std::string::npos) << s.Log();
    EXPECT_TRUE(s.ui.duplicateQuestions.empty()) << "a rule that decides does not ask";

    // "Ask": the question comes once per file; "overwrite all" answers the rest of the run.
    s.settings.resumeMode = 0;
    // hello.txt is overwritten and old.txt is new. With both present as "stale", two duplicates
    // arise, and each must change to prove that it was overwritten.
    s.local.Write("hello.txt", "stale");
    s.local.Write("old.txt", "stale");
    // The recorded UI gives this answer to the first question. Only one question is expected at
    // 201 for two duplicates, because OverwriteAll also settles old.txt.
    s.ui.duplicateAnswer = TDuplicateChoice::OverwriteAll;
    s.SelectRemote({"hello.txt", "old.txt"});
    s.main.AddSelectionToQueue(true);
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_EQ(s.ui.duplicateQuestions.size(), 1u);
    EXPECT_NE(s.local.Read("hello.txt"), "stale");
    EXPECT_NE(s.local.Read("old.txt"), "stale");
}

// The missing file is queued first, so the run must get past a failure to fetch hello.txt after
// it.
TEST(TransferRun, AFileThatFailsIsCountedAndTheRunGoesOn) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    RunSession s;
    // A log whose folder is missing is given up at its first failure, for good.
    s.settings.transferLogFile = s.home.File("later/transfers.log");
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.path() + "/"));
    ASSERT_TRUE(s.Connect()) << s.Log();
    // A size text is given for a file that does not exist, so the failure comes from the server's
    // reply and not from the queue entry.
    s.main.Enqueue({qkFileDownload, "/no-such-file.bin", "10", s.local.File("missing.bin")});
    // An empty size text is accepted for an ordinary file.
    s.main.Enqueue({qkFileDownload, "/hello.txt", "", s.local.File("hello.txt")});
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log();
    // Only the missing file counts. The transfer log whose folder is missing fails too, but it is
    // not a file failure.
    EXPECT_EQ(s.main.RunFailures(), 1);
    EXPECT_NE(s.Log().find("1 个文件传输失败."), std::string::npos) << s.Log();
    EXPECT_EQ(s.ui.panel1, "1 个文件传输失败.") << "the status bar keeps it in sight";
    // The failed file is recorded by its remote source path, not by its local target.
    EXPECT_EQ(s.main.FailedFiles(), std::vector<std::string>{"/no-such-file.bin"});
    EXPECT_TRUE(FileExists(s.local.File("hello.txt")));
    // A failed download leaves no local file behind, not even an empty one.
    EXPECT_FALSE(FileExists(s.local.File("missing.bin")));

    // The log folder exists from now on. The log still stays unwritten at 228, because it was
    // given up during the previous run and that decision carries over to this one.
    s.home.Write("later/.keep", "");
    s.main.Enqueue({qkFileDownload, "/old.txt", "", s.local.File("old.txt")});
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_FALSE(FileExists(s.home.File("later/transfers.log")));
}

// The sound settings are passed through to the UI unchanged, and the test checks only what is
// recorded, not what the numbers mean.
TEST(TransferRun, TheLoginAndTheEndOfARunPlayTheirSounds) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    RunSession s;
    s.settings.connectSound = 3;
    s.settings.transferSound = 6;
    s.settings.transferWav = "/usr/share/sounds/done.wav";
    ASSERT_TRUE(s.Connect()) << s.Log();
    // After the login only the connect sound has played, and it carries an empty file because no
    // wav file is set for it.
    EXPECT_EQ(s.ui.sounds, (std::vector<std::pair<int, std::string>>{{3, ""}}));
    s.main.Enqueue({qkFileDownload, "/hello.txt", "", s.local.File("hello.txt")});
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log();
    // The end of a one-file run adds exactly one more entry, with the configured wav path.
    EXPECT_EQ(s.ui.sounds, (std::vector<std::pair<int, std::string>>{
                               {3, ""}, {6, "/usr/share/sounds/done.wav"}}));
}

// Two entries are queued, so the halt can be seen to spare the first file and keep the second.
TEST(TransferRun, HaltEndsAfterTheCurrentFileAndManualDownloadLeavesTheQueueAlone) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    RunSession s;
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.path() + "/"));
    ASSERT_TRUE(s.Connect()) << s.Log();
    s.main.Enqueue({qkFileDownload, "/hello.txt", "", s.local.File("first.txt")});
    s.main.Enqueue({qkFileDownload, "/old.txt", "", s.local.File("second.txt")});
    s.main.StartQueueRun();
    // StartQueueRun begins the first file at once, so the halt below arrives while that file is
    // still moving.
    ASSERT_EQ(s.main.State, ssReceiving);
    // Yes answers the confirmation that HaltCommand shows. The question it asks is checked at 257.
    s.ui.answer = DialogResult::Yes;
    s.main.HaltCommand();
    EXPECT_EQ(s.ui.messages.back(), "当前文件结束后停止传输吗 ?");
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_TRUE(FileExists(s.local.File("first.txt")));
    EXPECT_FALSE(FileExists(s.local.File("second.txt")));
    ASSERT_EQ(s.main.Queue().Count(), 1u) << "the rest stays queued";
    // The halt request is cleared when the run stops, so a later run is not halted at its first
    // file.
    EXPECT_FALSE(s.main.HaltRequested());

    // The recorded input dialog returns this path. The file lands in the local folder under its
    // bare name, one.txt, and not under dir1/.
    s.ui.inputAnswer = std::optional<std::string>("/dir1/one.txt");
    s.main.ManualDownload();
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_EQ(s.ui.inputPrompts.back(), "手动下载|输入文件名|");
    EXPECT_TRUE(FileExists(s.local.File("one.txt"))) << s.Log();
    // The manual download runs apart from the queue, so the halted entry for /old.txt is still the
    // only one left.
    EXPECT_EQ(s.main.Queue().Count(), 1u) << "a file outside the queue";
    EXPECT_EQ(s.main.Queue()[0].Source, "/old.txt");
}

// Every start here comes from a pane gesture or a drop instead of StartQueueRun, and each is
// expected to begin a run at once.
TEST(TransferRun, DoubleClicksDragsAndDesktopDropsStartRunsAtOnce) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    RunSession s;
    // Value 0 makes a double-click transfer the file. The last test in ViewAndEditTest.cpp matches
    // 1 to view, 2 to edit and 3 to queue.
    s.settings.doubleClick = 0;
    // The .keep file creates the local folder "into", so that it has a row to drop onto.
    s.local.Write("into/.keep", "");
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.path() + "/"));
    ASSERT_TRUE(s.Connect()) << s.Log();
    const std::string root = ServerRoot(Vsftpd());
    // A server file that is missing is reported as a failure but returns an empty string, so the
    // comparison that follows still runs.
    auto served = [&](const std::string& path) {
        std::string data;
        EXPECT_TRUE(ReadWholeFile(root + path, data)) << path;
        return data;
    };

    // A double-clicked remote file comes down into the local directory.
    SelectNamed(s.main, true, {"hello.txt"});
    // The double-click starts the download without waiting, which is why the state is already
    // receiving on the next line.
    s.main.RemoteDoubleClick(RowOf(s.main.Panes().RemoteView, "hello.txt"));
    EXPECT_EQ(s.main.State, ssReceiving);
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_EQ(s.local.Read("hello.txt"), served("/hello.txt"));

    // Remote rows dropped on a local folder row go into that folder; a folder comes whole.
    s.SelectRemote({"old.txt", "dir1"});
    // The pane has to accept the rows before the drop is made.
    ASSERT_TRUE(s.main.PaneTakesRows(false, true));
    // The rows are dropped on the "into" row, so the target is that folder and not the local
    // pane's current folder.
    s.main.RowsDroppedOnPane(false, true, RowOf(s.main.Panes().LocalView, "into"));
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_EQ(s.local.Read("into/old.txt"), served("/old.txt"));
    EXPECT_EQ(s.local.Read("into/dir1/sub/deep.txt"), served("/dir1/sub/deep.txt"));
    // Dropping into a subfolder walks dir1 locally too, and the run must still end back in the
    // folder chosen at 278.
    EXPECT_EQ(s.main.LocalDirectory(), s.local.path() + "/") << "the run returns to its folder";

    // Up: a double-clicked local file, local rows dropped on the remote pane, desktop files.
    const std::string tag = std::to_string(::getpid());
    // Idle waits for the new remote listing, so the uploads below go into /upload/.
    s.main.RemotePathChosen("/upload/");
    ASSERT_TRUE(s.Idle()) << s.Log();
    s.local.Write("up-" + tag + ".txt", "double-clicked");
    s.local.Write("tree-" + tag + "/leaf.txt", "dropped");
    // Choosing the folder again after the writes lists the two new entries, which RowOf and
    // SelectNamed look up by name.
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.path() + "/"));
    SelectNamed(s.main, false, {"up-" + tag + ".txt"});
    s.main.LocalDoubleClick(RowOf(s.main.Panes().LocalView, "up-" + tag + ".txt"));
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_EQ(served("/upload/up-" + tag + ".txt"), "double-clicked");

    SelectNamed(s.main, false, {"tree-" + tag});
    s.main.RowsDroppedOnPane(true, false, -1);
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_EQ(served("/upload/tree-" + tag + "/leaf.txt"), "dropped");

    // The desktop folder lies outside the local pane's folder, so the drop is taken by its full
    // path.
    TempDir desktop;
    desktop.Write("desk-" + tag + ".txt", "from the desktop");
    s.main.FilesDropped(TfrmMain::TDropTarget::RemotePane, {desktop.File("desk-" + tag + ".txt")});
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_EQ(served("/upload/desk-" + tag + ".txt"), "from the desktop");
    // Uploads from all three gestures leave the remote directory where it was.
    EXPECT_EQ(s.main.RemoteDirectory(), "/upload/");
    EXPECT_TRUE(s.main.Queue().Empty());
    EXPECT_EQ(s.main.RunFailures(), 0) << s.Log();
}

// A listing that names entries outside the folder being downloaded: each is skipped with one log
// line, the honest entry comes down, and nothing is written anywhere else.
TEST(TransferRun, AHostileListingNeverWritesOutsideTheChosenFolder) {
    using namespace script;
    // Here the fake server replaces a real one, because only a scripted server can send a listing
    // with these names.
    FakeFtpServer server;
    // The one data port is reused in both PASV replies, and each transfer accepts a new connection
    // on it.
    const std::uint16_t data = server.OpenDataListener();
    // The entries contain a parent step, a separator, an absolute path, the two dot entries, a
    // folder named with a parent step, and one ordinary file.
    const std::string listing =
        "-rw-r--r-- 1 u g 3 Jan 01  2024 ../x\r\n"
        "-rw-r--r-- 1 u g 3 Jan 01  2024 a/b\r\n"
        "-rw-r--r-- 1 u g 3 Jan 01  2024 /tmp/quillon-hostile-x\r\n"
        "drwxr-xr-x 1 u g 0 Jan 01  2024 .\r\n"
        "drwxr-xr-x 1 u g 0 Jan 01  2024 ..\r\n"
        "drwxr-xr-x 1 u g 0 Jan 01  2024 ../up\r\n"
        "-rw-r--r-- 1 u g 3 Jan 01  2024 ok.bin\r\n";
    // The script sets out every command in order. It holds a single RETR, for ok.bin, and no CWD
    // into any listed folder, so a request for any other name would not match the next expected
    // line. After the file, the session goes back to / with CWD.
    server.Run({Send("220 hi\r\n"),
                ExpectThenSend("USER u", "331 pw\r\n"),
                ExpectThenSend("PASS p", "230 in\r\n"),
                ExpectThenSend("SYST", "215 UNIX\r\n"),
                ExpectThenSend("REST 100", "500 no\r\n"),
                ExpectThenSend("PWD", "257 \"/\"\r\n"),
                ExpectThenSend("CWD /evil/", "250 ok\r\n"),
                ExpectThenSend("PWD", "257 \"/evil\"\r\n"),
                ExpectThenSend("TYPE A", "200 ok\r\n"),
                ExpectThenSend("PASV", PasvReply(data)),
                Expect("LIST*"),
                Send("150 here\r\n"),
                AcceptData(),
                SendData(listing),
                CloseData(),
                Send("226 done\r\n"),
                ExpectThenSend("TYPE I", "200 ok\r\n"),
                ExpectThenSend("PASV", PasvReply(data)),
                Expect("RETR ok.bin"),
                Send("150 go\r\n"),
                AcceptData(),
                SendData("abc"),
                CloseData(),
                Send("226 done\r\n"),
                ExpectThenSend("CWD /", "250 ok\r\n"),
                ExpectThenSend("PWD", "257 \"/\"\r\n")});
    RunSession s;
    s.settings.autoRefresh = false;
    // Host, user, password and port are given joined by colons in the server field.
    s.main.ServerTextEdited("127.0.0.1:u:p:" + std::to_string(server.port()));
    s.main.btnConnectClick();
    ASSERT_TRUE(s.Idle()) << s.Log() << server.Describe();
    const std::string chosen = s.local.path() + "/in/";
    // The download target is a folder under "in/", so anything written outside that folder shows
    // up in the walk at 387.
    s.main.Enqueue({qkFolderDownload, "/evil/", "", chosen + "evil/"});
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log() << server.Describe();
    // The whole script has been used up, so the session sent every expected command.
    EXPECT_TRUE(server.WaitFinished(5000)) << server.Describe();

    EXPECT_EQ(s.local.Read("in/evil/ok.bin"), "abc");
    // Each of the four unsafe names is logged with the remote folder in front of it.
    for (const char* name : {"../x", "a/b", "/tmp/quillon-hostile-x", "../up"})
        EXPECT_TRUE(s.ui.Logged(std::string("跳过名称不安全的项目: \"/evil/") + name + "\""))
            << name << "\n"
            << s.Log();
    std::vector<std::string> written;
    // The whole local folder is walked, not just "in", so a file written one level up through
    // "../x" would show here.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(s.local.path()))
        written.push_back(std::filesystem::relative(entry.path(), s.local.path()).string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"in", "in/evil", "in/evil/ok.bin"}));
    // The absolute name was not written at its own path either.
    EXPECT_FALSE(FileExists("/tmp/quillon-hostile-x"));
    EXPECT_EQ(s.main.RunFailures(), 0);
}

// Every duplicate rule, both ways: the target holds the first bytes of the file (or all of it),
// and the rule decides whether it is resumed, overwritten, skipped or asked about.
TEST(TransferRun, EachDuplicateRuleDownAndUp) {
    // Twelve transfers run: each of the six rules both down and up, and in each case the target
    // already exists.
    QUILLON_REQUIRE_SERVER(Vsftpd());
    const std::string root = ServerRoot(Vsftpd());
    std::string whole;
    // The expected size texts "1,000" refer to this 1000-byte file.
    ASSERT_TRUE(ReadWholeFile(root + "/bin/random-1000.bin", whole));
    struct Case {
        int mode;
        // With 400 of the 1000 bytes present, a resume has to send the remaining 600. With all
        // 1000 present, rule 4 finds nothing smaller to resume.
        size_t present;  // bytes of the file the target holds already
        bool becomesWhole;
        bool asked;
    } cases[] = {
        {0, 400, true, true},    // asked; the answer (resume) decides
        {1, 400, true, false},   // resume
        {2, 400, true, false},   // overwrite
        {3, 400, false, false},  // skip
        {4, 400, true, false},   // smaller: resume
        {4, 1000, true, false},  // as large: skip (it is whole already)
    };
    // A single session serves every case, so the settings and recorded questions are reset inside
    // the loop.
    RunSession s;
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.path() + "/"));
    ASSERT_TRUE(s.Connect()) << s.Log();
    // This answer is used only by mode 0, the one rule that asks.
    s.ui.duplicateAnswer = TDuplicateChoice::Resume;
    int n = 0;
    for (const Case& c : cases) {
        for (const bool upload : {false, true}) {
            SCOPED_TRACE("mode " + std::to_string(c.mode) + " with " + std::to_string(c.present) +
                         (upload ? " bytes, upload" : " bytes, download"));
            // The counter gives each case a new name, so no case meets a target left by the one
            // before.
            const std::string name =
                "dup-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + ".bin";
            const std::string prefix = whole.substr(0, c.present);
            // The guard removes the server copy at the end of each iteration, including the
            // download cases, where it names a file that never exists.
            const ServerFilesGuard uploaded{{root + "/upload/" + name}};
            // Questions are counted per case, so those from the previous case are cleared here.
            s.ui.duplicateQuestions.clear();
            (upload ? s.settings.uploadMode : s.settings.resumeMode) = c.mode;
            std::string error;
            if (upload) {
                // For an upload, the duplicate is the partial copy placed on the server directly.
                ASSERT_TRUE(
                    WriteFileAtomically(root + "/upload/" + name, prefix, 0644, false, error));
                // The server writes as the owner of its upload folder, not as the test.
                struct stat folder {};
                // The file is chowned to the owner and group of the upload folder, so the server
                // can append to it or replace it.
                ASSERT_EQ(::stat((root + "/upload").c_str(), &folder), 0);
                ASSERT_EQ(::chown((root + "/upload/" + name).c_str(), folder.st_uid, folder.st_gid),
                          0);
                s.main.Enqueue(
                    {qkFileUpload, s.local.Write(name, whole), "1,000", "/upload/" + name});
            } else {
                s.main.Enqueue(
                    {qkFileDownload, "/bin/random-1000.bin", "1,000", s.local.Write(name, prefix)});
            }
            s.main.StartQueueRun();
            ASSERT_TRUE(s.Idle()) << s.Log();
            std::string result;
            if (upload) {
                ASSERT_TRUE(ReadWholeFile(root + "/upload/" + name, result));
            } else {
                result = s.local.Read(name);
            }
            // A mismatch prints only the size, which shows how far a resume got.
            EXPECT_EQ(result == whole, c.becomesWhole) << result.size() << " bytes";
            if (!c.becomesWhole) {
                // When the rule leaves the target alone, it still holds exactly the bytes it began
                // with.
                EXPECT_EQ(result, prefix);
            }
            EXPECT_EQ(s.ui.duplicateQuestions.size(), c.asked ? 1u : 0u);
            EXPECT_EQ(s.main.RunFailures(), 0) << s.Log();
        }
    }
}

// The skip list leaves out files by name; with "SkipDirectories" folders too. Empty files and empty
// folders are left out by their own settings.
TEST(TransferRun, TheSkipListWithAndWithoutFolders) {
    // Each case starts a fresh session, so the skip settings of one case cannot reach the next.
    QUILLON_REQUIRE_SERVER(Vsftpd());
    // In the first case only one.txt is left out, and sub still comes down because "SUB" is
    // matched against files only. In the second, "SUB" also matches the folder sub regardless of
    // letter case, so dir1 arrives empty. In the third, the empty file and the empty folder are
    // left out.
    struct Case {
        bool folders;
        bool skipNullAndDir;
        std::vector<std::string> present;
    } cases[] = {
        {false,
         false,
         {"t", "t/dir1", "t/dir1/sub", "t/dir1/sub/deep.txt", "t/empty.bin", "t/emptydir"}},
        {true, false, {"t", "t/dir1", "t/empty.bin", "t/emptydir"}},
        {false, true, {"t", "t/dir1", "t/dir1/sub", "t/dir1/sub/deep.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folders ? "folders too" : "files only") +
                     (c.skipNullAndDir ? ", no empty files or folders" : ""));
        RunSession s;
        s.settings.skipEnabled = true;
        // "one.*" matches one.txt, and "SUB" matches the folder sub although the cases differ.
        s.settings.skipList = {"one.*", "SUB"};  // masks ignore letter case
        s.settings.skipDirectories = c.folders;
        // Both settings are turned on or off together, and only the third case turns them on.
        s.settings.skipNull = s.settings.skipDir = c.skipNullAndDir;
        ASSERT_TRUE(s.main.LocalPathChosen(s.local.path() + "/"));
        ASSERT_TRUE(s.Connect()) << s.Log();
        s.main.Enqueue({qkFolderDownload, "/dir1/", "", s.local.path() + "/t/dir1/"});
        s.main.Enqueue({qkFileDownload, "/empty.bin", "0", s.local.path() + "/t/empty.bin"});
        s.main.Enqueue({qkFolderDownload, "/emptydir/", "", s.local.path() + "/t/emptydir/"});
        // Three entries are queued, each landing under "t", so the walk at 494 sees only what this
        // run made.
        s.main.StartQueueRun();
        ASSERT_TRUE(s.Idle()) << s.Log();
        std::vector<std::string> present;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(s.local.path()))
            present.push_back(std::filesystem::relative(entry.path(), s.local.path()).string());
        std::sort(present.begin(), present.end());
        EXPECT_EQ(present, c.present) << s.Log();
        // one.txt is skipped by name in every case, whatever the folder and empty-entry settings
        // are.
        EXPECT_TRUE(s.ui.Logged("跳过文件: one.txt")) << s.Log();
        EXPECT_EQ(s.main.RunFailures(), 0) << s.Log();
    }
}

// Abort in the middle of a tree: the file in progress stops, the run ends with that file and the
// rest still queued, and the session goes on.
TEST(TransferRun, AbortMidTreeKeepsTheRestQueuedAndTheSessionUsable) {
    // The "slow" user keeps each file moving long enough for the abort to land partway through
    // one.
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    RunSession s;
    // The process id keeps this folder apart from those of other test processes on the same
    // server.
    const std::string folder = "/upload/abort-" + std::to_string(::getpid());
    // The guard removes the whole folder at the end of the test, even if it fails.
    const ServerFilesGuard served{{ServerRoot(Pyftpdlib()) + folder}};
    std::filesystem::create_directories(ServerRoot(Pyftpdlib()) + folder);
    for (const char* name : {"a.bin", "b.bin"}) {
        std::string error;
        // Two 256 KiB files give the run a file in progress and a file still waiting.
        ASSERT_TRUE(WriteFileAtomically(ServerRoot(Pyftpdlib()) + folder + "/" + name,
                                        std::string(256 * 1024, 'x'), 0644, false, error));
    }
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.path() + "/"));
    ASSERT_TRUE(s.Connect(Pyftpdlib(), "slow", "pw")) << s.Log();
    s.main.Enqueue({qkFolderDownload, folder + "/", "", s.local.path() + "/got/"});
    s.main.StartQueueRun();
    // The wait lasts until bytes have actually moved in a download, so the abort hits a file and
    // not the listing of the folder.
    ASSERT_TRUE(s.loop.RunUntil(
        [&] {
            return s.main.Engine().BytesTransferred > 0 &&
                   s.main.Engine().PendingOperation() == poDownload;
        },
        10000))
        << s.Log();
    s.main.Abort();
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_TRUE(s.ui.Logged("中断操作")) << s.Log();
    // The folder entry has been replaced by one entry per file. The aborted a.bin comes first,
    // followed by b.bin.
    ASSERT_EQ(s.main.Queue().Count(), 2u) << "the aborted file is not done: it stays queued";
    EXPECT_EQ(s.main.Queue()[0].Source, folder + "/a.bin");
    // The partial local file is left in place and is shorter than the whole.
    EXPECT_LT(FileSize(s.local.File("got/a.bin")), 256 * 1024);
    EXPECT_EQ(s.ui.transferDisplay.back(), false);
    // The session is in step: a listing works.
    s.main.RefreshRemote();
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_TRUE(s.main.LastListingSucceeded()) << s.Log();
}

}  // namespace
}  // namespace quillon::test
