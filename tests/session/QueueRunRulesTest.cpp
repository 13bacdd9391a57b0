// The rules a queue run applies to each file, checked by what ends up on disk at both ends:
// failures of either direction, the zero-size skip, the duplicate dialog's answers across runs and
// its rename, the remote pane after an upload, and text files that are never resumed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "session/RunSession.h"

namespace quillon::test {
namespace {

std::string Tag() {
    return std::to_string(::getpid());
}

std::string VsftpdRoot() {
    return ServerRoot(Vsftpd());
}

std::string Served(const std::string& remote) {
    std::string data;
    EXPECT_TRUE(ReadWholeFile(VsftpdRoot() + remote, data)) << remote;
    return data;
}

// A file put straight into the server's tree, owned like its folder: the server writes as that
// owner, not as the test, and must be able to replace the file.
void PlaceOnServer(const std::string& remote, const std::string& data) {
    const std::string path = VsftpdRoot() + remote;
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, data, 0644, false, error)) << error;
    struct stat folder {};
    ASSERT_EQ(::stat(std::filesystem::path(path).parent_path().c_str(), &folder), 0);
    ASSERT_EQ(::chown(path.c_str(), folder.st_uid, folder.st_gid), 0);
}

bool HasRow(const TQuillListView& view, const std::string& caption) {
    for (size_t i = 0; i < view.Count(); ++i)
        if (view.Row(i).Caption == caption) return true;
    return false;
}

// The log lines from `from` on that are commands starting with `verb`.
std::vector<std::string> CommandsSince(const RecordingUi& ui, size_t from,
                                       const std::string& verb) {
    std::vector<std::string> found;
    for (size_t i = from; i < ui.log.size(); ++i)
        if (ui.log[i].first.rfind(verb, 0) == 0) found.push_back(ui.log[i].first);
    return found;
}

// An upload the server refuses (5xx to STOR) is a failure of the run like a download the server
// refuses, named by its remote path; the run goes on after each.
TEST(QueueRunRules, RefusedUploadsAndDownloadsAreCountedAndListedAlike) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    RunSession s;
    // A folder the server may read but not write into: its STOR is answered 553.
    const std::string locked = "/upload/locked-" + Tag();
    const std::string goodUp = "/upload/after-" + Tag() + ".txt";
    const ServerFilesGuard uploaded{{VsftpdRoot() + locked, VsftpdRoot() + goodUp}};
    std::filesystem::create_directories(VsftpdRoot() + locked);
    ::chmod((VsftpdRoot() + locked).c_str(), 0555);
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.path() + "/"));
    ASSERT_TRUE(s.Connect()) << s.Log();
    s.main.Enqueue({qkFileDownload, "/no-such-" + Tag() + ".bin", "10", s.local.File("no.bin")});
    s.main.Enqueue({qkFileDownload, "/hello.txt", "", s.local.File("hello.txt")});
    s.main.Enqueue(
        {qkFileUpload, s.local.Write("refused.txt", "refused"), "7", locked + "/refused.txt"});
    s.main.Enqueue({qkFileUpload, s.local.Write("after.txt", "after"), "5", goodUp});
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log();

    EXPECT_EQ(s.main.RunFailures(), 2) << s.Log();
    EXPECT_EQ(s.main.FailedFiles(),
              (std::vector<std::string>{"/no-such-" + Tag() + ".bin", locked + "/refused.txt"}))
        << s.Log();
    EXPECT_EQ(s.ui.panel1, "2 个文件传输失败.");
    EXPECT_EQ(s.local.Read("hello.txt"), Served("/hello.txt"));
    EXPECT_EQ(Served(goodUp), "after");
    EXPECT_FALSE(FileExists(VsftpdRoot() + locked + "/refused.txt"));
    EXPECT_TRUE(s.main.Queue().Empty());
}

// The zero-size skip trusts only a size the entry states: "0" is skipped, an entry without a size
// (a queue file may hold one) is transferred.
void CheckZeroSizeSkip(bool upload) {
    RunSession s;
    s.settings.skipNull = true;
    // Nothing is listed, so no row of the pane tells a size the entry does not state.
    s.settings.autoRefresh = false;
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.path() + "/"));
    ASSERT_TRUE(s.Connect()) << s.Log();
    struct Case {
        const char* sizeText;
        bool transferred;
    } cases[] = {{"", true}, {"0", false}};
    std::vector<std::string> targets;
    ServerFilesGuard uploaded;
    for (const Case& c : cases) {
        const std::string name =
            std::string(*c.sizeText ? "zero" : "unknown") + "-" + Tag() + ".txt";
        if (upload) {
            targets.push_back(uploaded.Add(VsftpdRoot() + "/upload/" + name));
            s.main.Enqueue({qkFileUpload, s.local.Write("src/" + name, "not empty"), c.sizeText,
                            "/upload/" + name});
        } else {
            targets.push_back(s.local.File(name));
            s.main.Enqueue({qkFileDownload, "/hello.txt", c.sizeText, targets.back()});
        }
    }
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string("size \"") + cases[i].sizeText + "\"");
        EXPECT_EQ(FileExists(targets[i]), cases[i].transferred) << s.Log();
    }
    EXPECT_EQ(s.main.RunFailures(), 0) << s.Log();
}

TEST(QueueRunRules, TheZeroSizeSkipTransfersDownloadsOfUnknownSize) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    CheckZeroSizeSkip(false);
}

// An upload without a stated size has its local file's: only a file known to be empty is skipped.
TEST(QueueRunRules, TheZeroSizeSkipTransfersUploadsOfUnknownSize) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    CheckZeroSizeSkip(true);
}

// "Skip all" and "overwrite all" answer the rest of their run only: the next run asks again, and
// its own answer counts.
TEST(QueueRunRules, AnAnswerForAllEndsWithItsRun) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    RunSession s;
    s.settings.resumeMode = 0;
    s.settings.uploadMode = 0;
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.path() + "/"));
    ASSERT_TRUE(s.Connect()) << s.Log();
    const std::string whole = Served("/hello.txt");
    struct Case {
        bool upload;
        TDuplicateChoice firstRun;
    } cases[] = {
        {false, TDuplicateChoice::SkipAll},
        {false, TDuplicateChoice::OverwriteAll},
        {true, TDuplicateChoice::SkipAll},
        {true, TDuplicateChoice::OverwriteAll},
    };
    int n = 0;
    for (const Case& c : cases) {
        const bool skipAll = c.firstRun == TDuplicateChoice::SkipAll;
        SCOPED_TRACE(std::string(c.upload ? "upload, " : "download, ") +
                     (skipAll ? "skip all" : "overwrite all"));
        // Each entry's target exists with other contents; it ends whole when overwritten.
        ServerFilesGuard uploaded;
        auto queue = [&](const std::string& name) {
            if (c.upload) {
                uploaded.Add(VsftpdRoot() + "/upload/" + name);
                PlaceOnServer("/upload/" + name, "stale");
                s.main.Enqueue(
                    {qkFileUpload, s.local.Write("src/" + name, whole), "", "/upload/" + name});
            } else {
                s.main.Enqueue({qkFileDownload, "/hello.txt", "", s.local.Write(name, "stale")});
            }
        };
        auto target = [&](const std::string& name) {
            return c.upload ? Served("/upload/" + name) : s.local.Read(name);
        };
        const std::string prefix = "all-" + Tag() + "-" + std::to_string(++n);
        const std::string a = prefix + "-a.txt", b = prefix + "-b.txt", later = prefix + "-c.txt";
        s.ui.duplicateQuestions.clear();
        s.ui.duplicateAnswer = c.firstRun;
        queue(a);
        queue(b);
        s.main.StartQueueRun();
        ASSERT_TRUE(s.Idle()) << s.Log();
        EXPECT_EQ(s.ui.duplicateQuestions.size(), 1u) << "the answer covers the second file";
        EXPECT_EQ(target(b) == whole, !skipAll);

        s.ui.duplicateAnswer = TDuplicateChoice::Overwrite;
        queue(later);
        s.main.StartQueueRun();
        ASSERT_TRUE(s.Idle()) << s.Log();
        EXPECT_EQ(s.ui.duplicateQuestions.size(), 2u) << "a new run asks again";
        EXPECT_EQ(target(later), whole) << "and follows its own answer";
        EXPECT_EQ(s.main.RunFailures(), 0) << s.Log();
    }
}

// "Rename" gives the file in transfer a new name at its target: the new file arrives under it and
// the file that was there stays as it was, both ways.
TEST(QueueRunRules, RenameInTheDuplicateDialogWritesTheNewNameAndKeepsTheOldFile) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    RunSession s;
    s.settings.resumeMode = 0;
    s.settings.uploadMode = 0;
    s.ui.duplicateAnswer = TDuplicateChoice::Rename;
    // The person edits the offered name (a local path, or a remote name) to another in its folder.
    s.ui.newNameFor = [](const std::string& offered) {
        const size_t slash = offered.rfind('/');
        const size_t start = slash == std::string::npos ? 0 : slash + 1;
        return offered.substr(0, start) + "renamed-" + offered.substr(start);
    };
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.path() + "/"));
    ASSERT_TRUE(s.Connect()) << s.Log();

    // Down: the local file is the one renamed.
    const std::string served = Served("/hello.txt");
    s.local.Write("hello.txt", "kept local");
    s.main.Enqueue({qkFileDownload, "/hello.txt", "", s.local.File("hello.txt")});
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_EQ(s.ui.duplicateQuestions.size(), 1u);
    EXPECT_EQ(s.local.Read("hello.txt"), "kept local");
    EXPECT_EQ(s.local.Read("renamed-hello.txt"), served) << s.Log();
    EXPECT_EQ(Served("/hello.txt"), served);

    // Up: the remote file is the one renamed.
    const std::string name = "ren-" + Tag() + ".txt";
    const ServerFilesGuard uploaded{
        {VsftpdRoot() + "/upload/" + name, VsftpdRoot() + "/upload/renamed-" + name}};
    PlaceOnServer("/upload/" + name, "kept remote");
    const std::string source = s.local.Write("up/" + name, "uploaded");
    s.main.Enqueue({qkFileUpload, source, "8", "/upload/" + name});
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_EQ(s.ui.duplicateQuestions.size(), 2u);
    EXPECT_EQ(Served("/upload/" + name), "kept remote");
    EXPECT_EQ(Served("/upload/renamed-" + name), "uploaded") << s.Log();
    EXPECT_EQ(s.local.Read("up/" + name), "uploaded");
    EXPECT_EQ(s.main.RunFailures(), 0) << s.Log();
}

// Files and a folder uploaded into the folder the remote pane shows are rows of the pane when the
// run is over (the pane's listing from before the run is out of date).
TEST(QueueRunRules, AnUploadIntoTheShownFolderShowsTheNewRows) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    RunSession s;
    ASSERT_TRUE(s.Connect()) << s.Log();
    s.main.RemotePathChosen("/upload/");
    ASSERT_TRUE(s.Idle()) << s.Log();
    const std::vector<std::string> names = {"shown-a-" + Tag() + ".txt",
                                            "shown-b-" + Tag() + ".txt", "shown-tree-" + Tag()};
    ServerFilesGuard uploaded;
    for (const std::string& name : names) uploaded.Add(VsftpdRoot() + "/upload/" + name);
    for (const std::string& name : names)
        EXPECT_FALSE(HasRow(s.main.Panes().RemoteView, name)) << name << " is new";
    s.local.Write(names[0], "a");
    s.local.Write(names[1], "b");
    s.local.Write(names[2] + "/leaf.txt", "leaf");
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.path() + "/"));
    SelectNamed(s.main, false, names);
    s.main.AddSelectionToQueue(false);
    ASSERT_EQ(s.main.Queue().Count(), 3u);
    s.main.StartQueueRun();
    ASSERT_TRUE(s.Idle()) << s.Log();
    EXPECT_EQ(s.main.RunFailures(), 0) << s.Log();
    EXPECT_EQ(s.main.RemoteDirectory(), "/upload/");
    for (const std::string& name : names) {
        EXPECT_TRUE(std::filesystem::exists(VsftpdRoot() + "/upload/" + name)) << name;
        EXPECT_TRUE(HasRow(s.main.Panes().RemoteView, name)) << name << "\n" << s.Log();
    }
}

// A file the ASCII masks pick travels as text, whose byte counts differ at both ends: an existing
// target is never continued with REST or APPE even where the rule says resume. A binary file
// under the same rule is resumed, which shows the rule is in force.
struct ResumeCase {
    bool upload;
    const char* source;  // on the server
    const char* extension;
    bool resumed;
};

void CheckResumeByMode(const std::vector<ResumeCase>& cases) {
    RunSession s;
    s.settings.asciiMasks = {"*.txt"};
    s.settings.resumeMode = 1;
    s.settings.uploadMode = 1;
    s.settings.useAppe = true;
    // The masks decide only with the switch on automatic.
    while (s.main.TransferModeText() != kModeAuto) s.main.TransferModeClicked();
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.path() + "/"));
    ASSERT_TRUE(s.Connect()) << s.Log();
    int n = 0;
    for (const ResumeCase& c : cases) {
        SCOPED_TRACE(std::string(c.upload ? "upload of " : "download of ") + c.source);
        const std::string whole = Served(c.source);
        const std::string present = whole.substr(0, 10);
        const std::string name = "text-" + Tag() + "-" + std::to_string(++n) + c.extension;
        const ServerFilesGuard uploaded{{VsftpdRoot() + "/upload/" + name}};
        if (c.upload) {
            PlaceOnServer("/upload/" + name, present);
            s.main.Enqueue(
                {qkFileUpload, s.local.Write("up/" + name, whole), "", "/upload/" + name});
        } else {
            s.main.Enqueue({qkFileDownload, c.source, "", s.local.Write(name, present)});
        }
        const size_t logFrom = s.ui.log.size();
        s.main.StartQueueRun();
        ASSERT_TRUE(s.Idle()) << s.Log();
        const std::vector<std::string> resumes =
            CommandsSince(s.ui, logFrom, c.upload ? "APPE " : "REST ");
        EXPECT_EQ(!resumes.empty(), c.resumed) << s.Log();
        if (c.upload) {
            EXPECT_TRUE(CommandsSince(s.ui, logFrom, "REST ").empty()) << s.Log();
        }
        EXPECT_EQ(c.upload ? Served("/upload/" + name) : s.local.Read(name), whole) << s.Log();
        EXPECT_EQ(s.main.RunFailures(), 0) << s.Log();
    }
}

TEST(QueueRunRules, TextUploadsAreNeverAppendedWhereBinaryFilesAreResumed) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    CheckResumeByMode({
        {true, "/hello.txt", ".txt", false},
        {false, "/bin/random-1000.bin", ".bin", true},
        {true, "/bin/random-1000.bin", ".bin", true},
    });
}

// A text download is never continued at an offset (vsftpd would refuse it with "550 No support for
// resume of ASCII transfer."): it comes whole.
TEST(QueueRunRules, ATextDownloadIsNeverResumed) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    CheckResumeByMode({{false, "/hello.txt", ".txt", false}});
}

// The duplicate rule looks at the file the download would really write: after lower-casing and
// after the characters a local name cannot hold are replaced.
TEST(QueueRunRules, TheDuplicateRuleSeesTheNameTheFileIsWrittenUnder) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    struct Case {
        const char* queued;   // the local name the entry names
        const char* written;  // the name the rules make of it, which holds the user's file
        int nameCase;         // 0 as it is, 1 upper case, 2 lower case
    } cases[] = {
        {"HELLO-CASE.txt", "hello-case.txt", 2},
        {"hello-case.txt", "HELLO-CASE.TXT", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queued);
        RunSession s;
        s.settings.resumeMode = 3;  // a file that exists is skipped
        s.settings.forceLowerCase = c.nameCase;
        ASSERT_TRUE(s.Connect()) << s.Log();
        s.local.Write(c.written, "the user's own");
        s.main.Enqueue({qkFileDownload, "/hello.txt", "", s.local.File(c.queued)});
        s.main.StartQueueRun();
        ASSERT_TRUE(s.Idle()) << s.Log();
        EXPECT_EQ(s.local.Read(c.written), "the user's own") << s.Log();
        EXPECT_NE(s.Log().find("跳过文件: hello.txt"), std::string::npos) << s.Log();
    }
}

}  // namespace
}  // namespace quillon::test
