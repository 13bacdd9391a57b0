// Queue runs against a real server: whole trees down and up, duplicates, and the end of a run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/PollEventLoop.h"
#include "session/MainForm.h"
#include "session/RecordingUi.h"
#include "session/RunSession.h"
#include "support/TempDir.h"
#include "support/TestServers.h"

namespace quillon::test {
namespace {

TEST(TransferRun, AFolderTreeComesDownAndGoesBackUp) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    RunSession s;
    s.settings.transferLogFile = s.home.File("transfers.log");
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.path() + "/"));
    ASSERT_TRUE(s.Connect()) << s.Log();
    s.SelectRemote({"dir1", "hello.txt"});
    s.main.AddSelectionToQueue(true);
    ASSERT_EQ(s.main.Queue.Count(), 2u);
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_TRUE(s.main.Queue.Empty());
    EXPECT_EQ(s.main.RunFailures, 0) << s.Log();
    const std::string root = ServerRoot(Vsftpd());
    for (const char* path : {"dir1/one.txt", "dir1/sub/deep.txt", "hello.txt"}) {
        SCOPED_TRACE(path);
        std::string expected;
        ASSERT_TRUE(ReadWholeFile(root + "/" + path, expected));
        EXPECT_EQ(s.local.Read(path), expected);
    }
    EXPECT_EQ(s.main.LocalDirectory, s.local.path() + "/") << "the run returns to its folder";

    // The same tree goes up into the upload folder under a name of its own.
    const std::string remoteTree = "/upload/run-" + std::to_string(::getpid());
    s.main.Queue.Add({qkFolderUpload, s.local.path() + "/dir1", "", remoteTree + "/"});
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_EQ(s.main.RunFailures, 0) << s.Log();
    for (const char* path : {"one.txt", "sub/deep.txt"}) {
        SCOPED_TRACE(path);
        std::string uploaded;
        ASSERT_TRUE(ReadWholeFile(root + remoteTree + "/" + path, uploaded)) << s.Log();
        EXPECT_EQ(uploaded, s.local.Read(std::string("dir1/") + path));
    }
    const std::string log = s.home.Read("transfers.log");
    EXPECT_NE(log.find("GET\tdeep.txt\t"), std::string::npos) << log;
    EXPECT_NE(log.find("PUT\tone.txt\t"), std::string::npos) << log;
    EXPECT_EQ(log.find("Failed"), std::string::npos) << log;

    // Downloading onto files that exist, with "skip" as the rule: each is skipped by name.
    s.settings.resumeMode = 3;
    s.SelectRemote({"hello.txt"});
    s.main.AddSelectionToQueue(true);
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_NE(s.Log().find("跳过文件: hello.txt"), std::string::npos) << s.Log();
    EXPECT_TRUE(s.ui.duplicateQuestions.empty()) << "a rule that decides does not ask";

    // "Ask": the question comes once per file; "overwrite all" answers the rest of the run.
    s.settings.resumeMode = 0;
    s.local.Write("hello.txt", "stale");
    s.local.Write("old.txt", "stale");
    s.ui.duplicateAnswer = TDuplicateChoice::OverwriteAll;
    s.SelectRemote({"hello.txt", "old.txt"});
    s.main.AddSelectionToQueue(true);
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_EQ(s.ui.duplicateQuestions.size(), 1u);
    EXPECT_NE(s.local.Read("hello.txt"), "stale");
    EXPECT_NE(s.local.Read("old.txt"), "stale");
}

TEST(TransferRun, AFileThatFailsIsCountedAndTheRunGoesOn) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    RunSession s;
    // A log whose folder is missing is given up at its first failure, for good.
    s.settings.transferLogFile = s.home.File("later/transfers.log");
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.path() + "/"));
    ASSERT_TRUE(s.Connect()) << s.Log();
    s.main.Queue.Add({qkFileDownload, "/no-such-file.bin", "10", s.local.File("missing.bin")});
    s.main.Queue.Add({qkFileDownload, "/hello.txt", "", s.local.File("hello.txt")});
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_EQ(s.main.RunFailures, 1);
    EXPECT_NE(s.Log().find("1 个文件传输失败."), std::string::npos) << s.Log();
    EXPECT_TRUE(FileExists(s.local.File("hello.txt")));
    EXPECT_FALSE(FileExists(s.local.File("missing.bin")));

    s.home.Write("later/.keep", "");
    s.main.Queue.Add({qkFileDownload, "/old.txt", "", s.local.File("old.txt")});
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_FALSE(FileExists(s.home.File("later/transfers.log")));
}

TEST(TransferRun, HaltEndsAfterTheCurrentFileAndManualDownloadLeavesTheQueueAlone) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    RunSession s;
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.path() + "/"));
    ASSERT_TRUE(s.Connect()) << s.Log();
    s.main.Queue.Add({qkFileDownload, "/hello.txt", "", s.local.File("first.txt")});
    s.main.Queue.Add({qkFileDownload, "/old.txt", "", s.local.File("second.txt")});
    s.main.StartQueueRun();
    ASSERT_EQ(s.main.State, ssReceiving);
    s.ui.answer = DialogResult::Yes;
    s.main.HaltCommand();
    EXPECT_EQ(s.ui.messages.back(), "当前文件结束后停止传输吗 ?");
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_TRUE(FileExists(s.local.File("first.txt")));
    EXPECT_FALSE(FileExists(s.local.File("second.txt")));
    ASSERT_EQ(s.main.Queue.Count(), 1u) << "the rest stays queued";
    EXPECT_FALSE(s.main.HaltRequested());

    s.ui.inputAnswer = std::optional<std::string>("/dir1/one.txt");
    s.main.ManualDownload();
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_EQ(s.ui.inputPrompts.back(), "手动下载|输入文件名|");
    EXPECT_TRUE(FileExists(s.local.File("one.txt"))) << s.Log();
    EXPECT_EQ(s.main.Queue.Count(), 1u) << "a file outside the queue";
    EXPECT_EQ(s.main.Queue[0].Source, "/old.txt");
}

}  // namespace
}  // namespace quillon::test
