// The file commands against the real servers and the local folder: remote trees deleted files
// first and folders deepest first without following links, abort in the middle, the skip list,
// rename, move, new folder and permissions; local rows to the trash.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "session/RemoteDeleteOperation.h"
#include "session/RunSession.h"
#include "support/ScopedEnv.h"
#include "support/TextCount.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;

// Files (and, ending in "/", folders; "name -> target" a link) under the server's root, owned by
// the account the server runs as so that it may delete them; removed when the guard goes.
class ServerTree {
  public:
    // Takes the owner of the server's root folder once, then makes the top folder and each entry
    // in list order, so a folder has to be listed before anything inside it.
    ServerTree(const TestServer& server, const std::string& top,
               const std::vector<std::string>& entries)
        : root_(ServerRoot(server)), top_(top) {
        struct stat owner {};
        // The root folder belongs to the account the server runs as, so copying its owner and
        // group onto every entry lets the server delete them.
        stat(root_.c_str(), &owner);
        Make(top + "/", owner);
        for (const std::string& entry : entries) Make(top + "/" + entry, owner);
    }
    // Errors are ignored so a tree the test already deleted, in whole or in part, does not fail
    // the teardown.
    ~ServerTree() {
        std::error_code ignored;
        fs::remove_all(root_ + "/" + top_, ignored);
        for (const std::string& extra : extras_) fs::remove_all(root_ + "/" + extra, ignored);
    }
    // Something outside the tree, removed with it.
    void Outside(const std::string& path, const std::string& entry) {
        struct stat owner {};
        stat(root_.c_str(), &owner);
        // The path is recorded before anything is made, so the destructor removes it even if
        // making it stops partway.
        extras_.push_back(path);
        Make(path + "/", owner);
        Make(path + "/" + entry, owner);
    }
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // existing.
    bool Exists(const std::string& path) const {
        std::error_code ignored;
        return fs::symlink_status(root_ + "/" + path, ignored).type() != fs::file_type::not_found;
    }
    std::string Path(const std::string& path) const { return root_ + "/" + path; }

  private:
    // An entry containing " -> " is a link; one ending in "/" is a folder; anything else is a file
    // holding "x".
    void Make(const std::string& entry, const struct stat& owner) {
        const std::string path = root_ + "/" + entry;
        const size_t arrow = entry.find(" -> ");
        if (arrow != std::string::npos) {
            // The target is written exactly as given and is resolved from the link's own folder.
            // For example, "one/lnk -> ../../keep-7-2" points from root/top/one up two levels to
            // root/keep-7-2.
            const std::string link = root_ + "/" + entry.substr(0, arrow);
            // An ASSERT in this void helper returns only from Make; the constructor goes on with
            // the next entry.
            ASSERT_EQ(symlink(entry.substr(arrow + 4).c_str(), link.c_str()), 0) << link;
            (void)lchown(link.c_str(), owner.st_uid, owner.st_gid);
            return;
        }
        if (entry.back() == '/') {
            fs::create_directories(path);
        } else {
            std::string error;
            ASSERT_TRUE(WriteFileAtomically(path, "x", 0644, false, error)) << error;
        }
        (void)lchown(ExcludeTrailingSlash(path).c_str(), owner.st_uid, owner.st_gid);
    }
    // root_ is the server's root folder on this machine; top_ is the tree's folder name relative
    // to it.
    std::string root_, top_;
    std::vector<std::string> extras_;
};

// Adds the process id and a counter that is shared by every test, so repeated calls and parallel
// test processes never pick the same name on the server. For example, the first call in process
// 4242 gives "deltree-4242-1".
std::string Unique(const std::string& name) {
    static int serial = 0;
    return name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
}

// Runs a command of the pane in use and waits for its end.
std::optional<TOperationResult> RunCommand(RunSession& s, const char* command) {
    // The result is filled in by the completion callback. An empty value after the wait means the
    // command did not finish within 60 seconds.
    std::optional<TOperationResult> result;
    s.main.Execute(command, {}, [&](const TOperationResult& r) { result = r; });
    if (!s.loop.RunUntil([&] { return result.has_value(); }, 60000)) return std::nullopt;
    s.Idle();
    return result;
}

// Returns npos when the text is missing. npos is larger than any found position, so an EXPECT_LT
// fails when its left text is absent.
size_t Position(const std::string& log, const std::string& text) {
    return log.find(text);
}

// Exercises only the sorting, with no server. "." and ".." are dropped, and links go with the
// files even when they are marked as folders. Names that contain "/" and names the predicate
// accepts go to kept, each with its own message.
TEST(FileCommands, DeleteSortingNeverLeavesTheFolderOrFollowsALink) {
    auto entry = [](const char* name, bool dir, bool link) {
        TListingEntry e;
        e.Name = name;
        e.IsDir = dir;
        e.IsLink = link;
        return e;
    };
    const std::vector<TListingEntry> entries = {
        entry(".", true, false),         entry("..", true, false),
        entry("a.txt", false, false),    entry("sub", true, false),
        entry("lnk", true, true),        entry("../../etc", true, false),
        entry("x/y", false, false),      entry("keep.bak", false, false),
        entry("file link", false, true),
    };
    // The predicate returns true for names that must be kept; here only "keep.bak".
    const TDeleteSorting sorting = SortForDeletion(
        "/top", entries, [](const std::string& name) { return name == "keep.bak"; });
    EXPECT_EQ(sorting.files,
              (std::vector<std::string>{"/top/a.txt", "/top/lnk", "/top/file link"}));
    EXPECT_EQ(sorting.folders, (std::vector<std::string>{"/top/sub"}));
    EXPECT_EQ(sorting.kept,
              (std::vector<std::string>{"跳过不是文件名的项目: /top/../../etc",
                                        "跳过不是文件名的项目: /top/x/y", "跳过: /top/keep.bak"}));
}

TEST(FileCommands, ARemoteTreeIsDeletedFilesFirstFoldersDeepestFirstAndLinksAsLinks) {
    // SCOPED_TRACE adds the server's name to every failure inside the loop, so a failure can be
    // traced to the server that caused it.
    for (const TestServer& server : RealFtpServers()) {
        SCOPED_TRACE(server.name);
        QUILLON_REQUIRE_SERVER(server);
        const std::string top = Unique("deltree");
        const std::string keep = Unique("keep");
        // The link inside the tree points at a folder outside it. That outside file surviving
        // shows the delete removed the link and did not walk through it.
        ServerTree tree(server, top,
                        {"a.txt", "one/", "one/b.txt", "one/two/", "one/two/c.txt",
                         "one/lnk -> ../../" + keep});
        tree.Outside(keep, "kept.txt");
        RunSession s;
        ASSERT_TRUE(s.Connect(server)) << s.Log();
        // true directs the commands to the remote pane; the local tests pass false.
        s.main.PaneUsed(true);
        s.SelectRemote({top});
        // One Yes answers both confirmation dialogs, the file question and the folder warning.
        s.ui.answer = DialogResult::Yes;
        const std::optional<TOperationResult> result = RunCommand(s, "popDelete");
        ASSERT_TRUE(result) << s.Log();
        EXPECT_TRUE(result->Ok()) << result->reason << "\n" << s.Log();
        EXPECT_FALSE(tree.Exists(top)) << s.Log();
        EXPECT_TRUE(tree.Exists(keep + "/kept.txt")) << "the link's target is outside the tree";
        // Both questions were asked, the folder warning second.
        ASSERT_GE(s.ui.messages.size(), 2u);
        EXPECT_EQ(s.ui.messages[0], "要删除所选文件吗?");
        EXPECT_EQ(s.ui.messages[1],
                  "你确定你要删除所选的文件夹吗?  它包含的所有文件和文件夹都将被删除.");
        const std::string log = s.Log();
        // The last DELE coming before the first RMD shows that every file went before any folder
        // was removed.
        const size_t lastDele = log.rfind("\nDELE ");
        const size_t firstRmd = Position(log, "\nRMD ");
        EXPECT_LT(lastDele, firstRmd) << log;
        // RMD order one/two, then one, then top shows that folders are removed deepest first.
        EXPECT_LT(Position(log, "\nRMD /" + top + "/one/two\n"),
                  Position(log, "\nRMD /" + top + "/one\n"))
            << log;
        EXPECT_LT(Position(log, "\nRMD /" + top + "/one\n"), Position(log, "\nRMD /" + top + "\n"))
            << log;
        EXPECT_EQ(Occurrences(log, "\nCWD /" + top + "/one/lnk"), 0u) << "a link is never entered";
        EXPECT_EQ(s.main.RemoteDirectory(), "/") << "back in the folder it started in";
        EXPECT_EQ(RowOf(s.main.Panes().RemoteView, top), -1) << "listed again without it";
        EXPECT_EQ(s.main.State, ssIdle);
    }
}

// The file that matches the skip list stays, so the folder "in" and the top folder cannot be
// removed and the result is not Ok. The other files are still deleted.
TEST(FileCommands, TheSkipListKeepsItsFilesAndTheirFolders) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    const std::string top = Unique("delskip");
    ServerTree tree(Vsftpd(), top, {"a.txt", "in/", "in/b.keep", "in/c.txt"});
    RunSession s;
    // The skip list is applied to deletes only when both flags are set.
    s.settings.skipDelete = true;
    s.settings.skipEnabled = true;
    s.settings.skipList = {"*.keep"};
    ASSERT_TRUE(s.Connect()) << s.Log();
    s.main.PaneUsed(true);
    s.SelectRemote({top});
    s.ui.answer = DialogResult::Yes;
    const std::optional<TOperationResult> result = RunCommand(s, "popDelete");
    ASSERT_TRUE(result) << s.Log();
    EXPECT_FALSE(result->Ok()) << "the folders holding it could not go\n" << s.Log();
    EXPECT_TRUE(tree.Exists(top + "/in/b.keep"));
    EXPECT_FALSE(tree.Exists(top + "/in/c.txt"));
    EXPECT_FALSE(tree.Exists(top + "/a.txt"));
    EXPECT_TRUE(s.ui.Logged("跳过: /" + top + "/in/b.keep")) << s.Log();
}

TEST(FileCommands, AbortStopsTheDeletionAfterTheFileInHandAndLeavesTheRest) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    const std::string top = Unique("delabort");
    std::vector<std::string> files;
    // The names run from f100 to f139, so all forty share one length.
    for (int i = 0; i < 40; ++i) files.push_back("f" + std::to_string(100 + i) + ".txt");
    ServerTree tree(Vsftpd(), top, files);
    RunSession s;
    ASSERT_TRUE(s.Connect()) << s.Log();
    s.main.PaneUsed(true);
    s.SelectRemote({top});
    s.ui.answer = DialogResult::Yes;
    bool aborted = false;
    // Posting the abort to the loop makes it run after the log callback has returned. At most the
    // DELE already in flight completes, which is why one or two DELE lines are allowed.
    s.ui.onLogLine = [&](const std::string& line) {
        // rfind with position 0 is a starts-with test.
        if (aborted || line.rfind("DELE ", 0) != 0) return;
        aborted = true;
        s.loop.Post([&] { s.main.Abort(); });
    };
    const std::optional<TOperationResult> result = RunCommand(s, "popDelete");
    ASSERT_TRUE(result) << s.Log();
    EXPECT_EQ(result->outcome, TOutcome::Cancelled);
    const size_t deleted = Occurrences(s.Log(), "\nDELE ");
    EXPECT_GE(deleted, 1u);
    EXPECT_LE(deleted, 2u) << "stopped after the file in hand";
    EXPECT_TRUE(tree.Exists(top + "/f139.txt"));
    EXPECT_TRUE(tree.Exists(top));
    EXPECT_EQ(Occurrences(s.Log(), "\nRMD "), 0u);
    EXPECT_EQ(s.main.RemoteDirectory(), "/");
    EXPECT_EQ(s.main.State, ssIdle);
}

TEST(FileCommands, RenameMoveNewFolderAndPermissionsOnTheServer) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    const std::string top = Unique("files");
    ServerTree tree(Vsftpd(), top, {"a.txt", "b.txt", "c.txt", "into/"});
    RunSession s;
    ASSERT_TRUE(s.Connect()) << s.Log();
    s.main.PaneUsed(true);
    std::optional<TOperationResult> entered;
    // Enters the tree first, so the later commands work on names relative to it.
    s.main.ChangeRemoteDir("/" + top, [&](const TOperationResult& r) { entered = r; });
    ASSERT_TRUE(s.loop.RunUntil([&] { return entered.has_value(); }, 10000) && s.Idle());

    // The same name is still sent: the server decides.
    s.SelectRemote({"a.txt"});
    // inputAnswer is the text the input dialog hands back to the command.
    s.ui.inputAnswer = std::optional<std::string>("a.txt");
    // Renaming to the same name still sends RNFR and RNTO; only the command finishing is checked.
    ASSERT_TRUE(RunCommand(s, "popRename")) << s.Log();
    EXPECT_NE(s.Log().find("\nRNFR /" + top + "/a.txt\n"), std::string::npos) << s.Log();
    EXPECT_NE(s.Log().find("\nRNTO /" + top + "/a.txt\n"), std::string::npos) << s.Log();

    s.SelectRemote({"a.txt"});
    s.ui.inputAnswer = std::optional<std::string>("renamed.txt");
    ASSERT_TRUE(RunCommand(s, "popRename")->Ok()) << s.Log();
    EXPECT_TRUE(tree.Exists(top + "/renamed.txt"));
    EXPECT_GE(RowOf(s.main.Panes().RemoteView, "renamed.txt"), 0) << "listed again";

    s.SelectRemote({"b.txt", "c.txt"});
    s.ui.inputAnswer = std::optional<std::string>("into");
    // The move target "into" is a folder name relative to the current remote folder; both selected
    // files go into it.
    ASSERT_TRUE(RunCommand(s, "popMove")->Ok()) << s.Log();
    EXPECT_TRUE(tree.Exists(top + "/into/b.txt"));
    EXPECT_TRUE(tree.Exists(top + "/into/c.txt"));
    EXPECT_FALSE(tree.Exists(top + "/b.txt"));

    s.ui.inputAnswer = std::optional<std::string>("made");
    ASSERT_TRUE(RunCommand(s, "popNewFold")->Ok()) << s.Log();
    EXPECT_TRUE(tree.Exists(top + "/made"));
    EXPECT_GE(RowOf(s.main.Panes().RemoteView, "made"), 0);

    // One mode for several files, one after the other, the count shown as it goes.
    s.SelectRemote({"renamed.txt", "made"});
    s.ui.inputAnswer = std::optional<std::string>("750");
    ASSERT_TRUE(RunCommand(s, "popCHMOD")->Ok()) << s.Log();
    // One SITE CHMOD per selected file, with the same mode each time.
    EXPECT_EQ(Occurrences(s.Log(), "\nSITE CHMOD 750 "), 2u) << s.Log();
    struct stat st {};
    // The server's files are checked directly on disk through the server root.
    ASSERT_EQ(stat(tree.Path(top + "/renamed.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    EXPECT_NE(
        std::find(s.ui.statusPanel0.begin(), s.ui.statusPanel0.end(), "CHMOD 750: renamed.txt"),
        s.ui.statusPanel0.end());

    // Garbage is refused before anything is sent.
    s.SelectRemote({"renamed.txt"});
    s.ui.inputAnswer = std::optional<std::string>("rwx");
    // The mode text is checked before anything is sent: "rwx" gives a failed result and no CHMOD
    // line in the log.
    const std::optional<TOperationResult> refused = RunCommand(s, "popCHMOD");
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->Ok());
    EXPECT_EQ(Occurrences(s.Log(), "\nSITE CHMOD rwx"), 0u);
}

TEST(FileCommands, LocalRowsGoToTheTrashWithTheirInfoFile) {
    RunSession s;
    TempDir data;
    // Points XDG_DATA_HOME at a temporary folder, so the trash is created under it in the
    // freedesktop layout: files in Trash/files and a .trashinfo file in Trash/info.
    ScopedEnv trashHome("XDG_DATA_HOME", data.path());
    s.local.Write("gone.txt", "bye");
    s.local.Write("tree/leaf.txt", "leaf");
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.path()));
    s.main.PaneUsed(false);
    SelectNamed(s.main, false, {"gone.txt", "tree"});
    s.ui.answer = DialogResult::Yes;
    ASSERT_TRUE(RunCommand(s, "popDelete")->Ok());
    EXPECT_FALSE(fs::exists(s.local.File("gone.txt")));
    EXPECT_FALSE(fs::exists(s.local.File("tree")));
    EXPECT_EQ(data.Read("Trash/files/gone.txt"), "bye");
    EXPECT_EQ(data.Read("Trash/files/tree/leaf.txt"), "leaf");
    const std::string info = data.Read("Trash/info/gone.txt.trashinfo");
    // rfind at 0 checks that the info text begins with the header, the full original path and a
    // DeletionDate key. The date itself is not compared.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + s.local.File("gone.txt") + "\nDeletionDate=", 0),
              0u)
        << info;
    EXPECT_EQ(RowOf(s.main.Panes().LocalView, "gone.txt"), -1);

    // A second file of the same name gets a name of its own in the trash.
    s.local.Write("gone.txt", "again");
    // The folder is chosen again so the pane lists the newly written file before it is selected.
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.path()));
    SelectNamed(s.main, false, {"gone.txt"});
    ASSERT_TRUE(RunCommand(s, "popDelete")->Ok());
    // The name already taken in the trash makes the second file go in as gone.txt.2, while the
    // first copy is left as it was.
    EXPECT_EQ(data.Read("Trash/files/gone.txt.2"), "again");
    EXPECT_EQ(data.Read("Trash/files/gone.txt"), "bye");
}

TEST(FileCommands, LocalCommandsNeverOverwriteAndDeleteOverrideSparesFolders) {
    RunSession s;
    s.local.Write("a.txt", "a");
    s.local.Write("b.txt", "b");
    s.local.Write("dir/inner.txt", "i");
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.path()));
    s.main.PaneUsed(false);

    SelectNamed(s.main, false, {"a.txt"});
    s.ui.inputAnswer = std::optional<std::string>("b.txt");
    // Renaming onto an existing name is refused and both files keep their contents.
    EXPECT_FALSE(RunCommand(s, "popRename")->Ok());
    EXPECT_EQ(s.local.Read("b.txt"), "b") << "a rename never replaces a file";
    // A new name that steps out of the folder is refused as well, so a.txt stays where it was.
    s.ui.inputAnswer = std::optional<std::string>("../escape.txt");
    EXPECT_FALSE(RunCommand(s, "popRename")->Ok());
    EXPECT_EQ(s.local.Read("a.txt"), "a");

    SelectNamed(s.main, false, {"a.txt"});
    // folderAnswer is the folder the folder picker returns; its title is recorded in folderTitles.
    s.ui.folderAnswer = s.local.File("dir");
    ASSERT_TRUE(RunCommand(s, "popMove")->Ok());
    EXPECT_EQ(s.local.Read("dir/a.txt"), "a");
    EXPECT_EQ(s.ui.folderTitles.back(), "选择目标目录:");

    SelectNamed(s.main, false, {"dir"});
    s.ui.folderAnswer = s.local.File("dir");
    // Moving "dir" into itself is refused, and the message about it is shown.
    EXPECT_FALSE(RunCommand(s, "popMove")->Ok()) << "a folder never moves into itself";
    EXPECT_EQ(s.ui.messages.back(), "无法移动所选文件.");

    // A nested name creates each missing folder on the way, here both "new" and "new/deeper".
    s.ui.inputAnswer = std::optional<std::string>("new/deeper");
    ASSERT_TRUE(RunCommand(s, "popNewFold")->Ok());
    EXPECT_TRUE(DirectoryExists(s.local.File("new/deeper")));

    // A local program starts with no argument.
    s.local.Write("run.sh",
                  "#!/bin/sh\n[ $# -eq 0 ] && echo started > \"$(dirname \"$0\")/ran\"\n");
    chmod(s.local.File("run.sh").c_str(), 0755);
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.path()));
    SelectNamed(s.main, false, {"run.sh"});
    ASSERT_TRUE(RunCommand(s, "popExecute")->Ok());
    // The program runs on its own, so the test waits up to five seconds for its file to appear.
    EXPECT_TRUE(s.loop.RunUntil([&] { return FileExists(s.local.File("ran")); }, 5000));

    // With deleteOverride set, the selected file is deleted but the selected folder and its
    // contents stay.
    s.settings.deleteOverride = true;
    SelectNamed(s.main, false, {"b.txt", "dir"});
    ASSERT_TRUE(RunCommand(s, "popDelete")->Ok());
    EXPECT_FALSE(fs::exists(s.local.File("b.txt")));
    EXPECT_TRUE(fs::exists(s.local.File("dir/inner.txt"))) << "folders are not removed";
}

TEST(FileCommands, PermissionColumnsAndModeTexts) {
    struct Case {
        const char* column;
        const char* mode;
    } cases[] = {
        {"-rwxr-x---", "750"}, {"----r-xr-x", "55"}, {"drwxrwxrwx", "777"},
        {"----------", "0"},   {"lrwx", "700"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PermissionModeText(PermissionsFromColumn(c.column)), c.mode) << c.column;
    // Valid texts are one to four octal digits. Empty text, the digit 8, letters, five digits and
    // a sign are all refused.
    for (const char* valid : {"7", "55", "750", "0755"}) EXPECT_TRUE(ValidModeText(valid)) << valid;
    for (const char* invalid : {"", "8", "75x", "rwx", "07555", "-1"})
        EXPECT_FALSE(ValidModeText(invalid)) << invalid;
}

TEST(FileCommands, RemotePropertiesComeFromTheRowsListingLine) {
    TListingParser parser;
    // The "total" line matches no name. The link row is found by "here", the name before " -> ".
    const std::vector<std::string> lines = {
        "total 2",
        "-rwxr-x---    1 ftp      staff        1234 Jan 02  2024 tool.sh",
        "lrwxrwxrwx    1 ftp      staff           7 Jan 02  2024 here -> tool.sh",
    };
    const std::optional<TFileProperties> tool =
        RemoteFileProperties(lines, ftpstUNIX, parser, "tool.sh");
    ASSERT_TRUE(tool);
    EXPECT_EQ(PermissionModeText(tool->permissions), "750");
    EXPECT_EQ(tool->typeText, "远程文件");
    EXPECT_EQ(tool->owner, "ftp");
    EXPECT_EQ(tool->group, "staff");
    EXPECT_NE(tool->sizeText.find(" , byt"), std::string::npos);
    const std::optional<TFileProperties> link =
        RemoteFileProperties(lines, ftpstUNIX, parser, "here");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->typeText, "远程符号链接");
    EXPECT_FALSE(RemoteFileProperties(lines, ftpstUNIX, parser, "missing"));
}

TEST(FileCommands, LocalPropertiesAndModeChange) {
    RunSession s;
    s.local.Write("tool.sh", "#!/bin/sh\n");
    chmod(s.local.File("tool.sh").c_str(), 0640);
    ASSERT_TRUE(s.main.LocalPathChosen(s.local.path()));
    s.main.PaneUsed(false);
    SelectNamed(s.main, false, {"tool.sh"});
    const std::optional<TFileProperties> properties = s.main.FocusedProperties();
    ASSERT_TRUE(properties);
    EXPECT_FALSE(properties->remote);
    // A file made with mode 0640 shows as "640".
    EXPECT_EQ(PermissionModeText(properties->permissions), "640");
    bool done = false;
    // false chooses the local pane. The mode text is applied to the file named in the current
    // local folder.
    s.main.ChangeMode(false, "tool.sh", "750", [&](const TOperationResult& r) {
        EXPECT_TRUE(r.Ok()) << r.reason;
        done = true;
    });
    // The change is not checked through this wait; the stat below reads the mode actually on disk.
    s.loop.RunUntil([&] { return done; }, 1000);
    struct stat st {};
    ASSERT_EQ(stat(s.local.File("tool.sh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
}

}  // namespace
}  // namespace quillon::test
