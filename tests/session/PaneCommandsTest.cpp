// The commands of the pane in use (sorting, selecting, filters), the bookmark commands and
// connecting from the sites menu, driven through the controller as the menus drive it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/PasswordScramble.h"
#include "platform/PollEventLoop.h"
#include "session/CommandTable.h"
#include "session/ControllerWithSites.h"
#include "session/ListingServer.h"
#include "session/MainForm.h"
#include "session/PaneSelection.h"
#include "session/RecordingUi.h"
#include "support/TempDir.h"
#include "support/TestServers.h"

namespace quillon::test {
namespace {

// Sets both the access and modification times (times[0] and times[1]) to noon UTC on 1 January of
// the given year; tm_mon stays 0, which is January. Noon UTC falls on 1 or 2 January in every time
// zone, so the year the pane shows never changes. On failure the ASSERT returns from this
// function, and the path is printed.
void SetModificationYear(const std::string& path, int year) {
    std::tm noon{};
    noon.tm_year = year - 1900;
    noon.tm_mday = 1;
    noon.tm_hour = 12;
    const timespec when{timegm(&noon), 0};
    const timespec times[2] = {when, when};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The quick-connect fields as the user types them.
void TypeFields(TfrmMain& main, const QuickConnectFields& fields) {
    main.ServerTextEdited(fields.server);
    main.QuickFieldEdited(TfrmMain::TQuickField::User, fields.user);
    main.QuickFieldEdited(TfrmMain::TQuickField::Password, fields.password);
    main.QuickFieldEdited(TfrmMain::TQuickField::Port, fields.port);
}

// Adds to ControllerWithSites a local temp folder and a fake FTP server, so either pane can be
// filled with the same three files. It also has helpers that read a pane's captions and selection
// in row order; remote=true means the remote view.
struct PaneSession : ControllerWithSites {
    const TQuillListView& Pane(bool remote) const { return main.Panes().View(remote); }
    // The same rows in either pane: "..", b.txt, a.doc and c.txt newest first (the panes
    // are sorted by date), b.txt selected.
    void Fill(bool remote) {
        // The sort is set before any rows load, so both listings arrive already newest first:
        // b.txt (2021), a.doc (2020), c.txt (2019), under "..".
        main.ApplySortState(2, true, 2, true);
        if (remote) {
            settings.usePasv = true;
            // The sizes and years here match the local files below, so the two panes end up with
            // identical rows and the tests can compare them.
            ServeLoginAndListing(server, "/pub/",
                                 "-rw-r--r-- 1 u g 30 Jan 1 2021 b.txt\r\n"
                                 "-rw-r--r-- 1 u g 100 Jan 1 2020 a.doc\r\n"
                                 "-rw-r--r-- 1 u g 2 Jan 1 2019 c.txt\r\n");
            main.ServerTextEdited("127.0.0.1:" + std::to_string(server.port()));
            main.btnConnectClick();
            // Idle means logged in and listed. If the wait runs out, the fake server's script
            // state is printed.
            ASSERT_TRUE(loop.RunUntil([&] { return main.State == ssIdle; }, 10000))
                << server.Describe();
        } else {
            // Each file's content is its size in 'x' bytes, and its year is set afterwards, so the
            // local pane shows the same sizes and dates as the remote listing.
            const struct {
                const char* name;
                size_t size;
                int year;
            } files[] = {{"b.txt", 30, 2021}, {"a.doc", 100, 2020}, {"c.txt", 2, 2019}};
            for (const auto& file : files) {
                localFiles.Write(file.name, std::string(file.size, 'x'));
                SetModificationYear(localFiles.File(file.name), file.year);
            }
            ASSERT_TRUE(main.LocalPathChosen(localFiles.path()));
        }
        // PaneUsed makes this pane the one in use, so the pane filled last is the one the commands
        // act on.
        SelectNamed(main, remote, {"b.txt"});
        main.PaneUsed(remote);
    }
    TempDir localFiles;
    FakeFtpServer server;
    // The site store as its files hold it now.
    SiteStore OnDisk() const { return SiteStore(dir.File("sites.ini"), dir.File("stats.dat")); }
    std::vector<std::string> Captions(bool remote) {
        std::vector<std::string> captions;
        for (size_t i = 0; i < Pane(remote).Count(); ++i)
            captions.push_back(Pane(remote).Row(i).Caption);
        return captions;
    }
    std::vector<size_t> Selected(bool remote) { return Pane(remote).SelectedIndexes(); }
    void Run(const char* name) { FindCommand(name)->run(main); }
};

// Traces from the date order "..", b.txt, a.doc, c.txt with b.txt at 1. By name b.txt moves to 2.
// By size it is c.txt 2, b.txt 30, a.doc 100. By extension .doc comes before .txt. Select-all
// takes every row but "..". Invert turns {1} into {2, 3}, leaving ".." out.
TEST(PaneCommands, ActOnThePaneInUseOnly) {
    struct Case {
        const char* command;
        std::vector<std::string> order;  // rows after the command
        std::vector<size_t> selected;
    } cases[] = {
        {"popName", {"..", "a.doc", "b.txt", "c.txt"}, {2}},
        {"popSize", {"..", "c.txt", "b.txt", "a.doc"}, {2}},
        {"popExtension", {"..", "a.doc", "b.txt", "c.txt"}, {2}},
        {"popSelect", {"..", "b.txt", "a.doc", "c.txt"}, {1, 2, 3}},
        {"popInvertAll", {"..", "b.txt", "a.doc", "c.txt"}, {2, 3}},
    };
    // The other pane is filled first and this one last, so this one is in use. The check that
    // follows proves the other pane is left untouched.
    for (bool remote : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.command) + (remote ? " remote" : " local"));
            PaneSession s;
            s.Fill(!remote);
            s.Fill(remote);
            s.Run(c.command);
            EXPECT_EQ(s.Captions(remote), c.order);
            EXPECT_EQ(s.Selected(remote), c.selected);
            EXPECT_EQ(s.Captions(!remote),
                      (std::vector<std::string>{"..", "b.txt", "a.doc", "c.txt"}))
                << "the other pane stays as it was";
            EXPECT_EQ(s.Selected(!remote), std::vector<size_t>{1});
        }
    }
}

// "*.txt" adds b.txt and c.txt (rows 1 and 3), and "*.*" adds all three files. An empty answer and
// a cancelled prompt (nullopt) both leave only the b.txt selected by Fill. Each case asks exactly
// once, with "*.*" as the default.
TEST(PaneCommands, GroupSelectAsksForAMaskAndAddsTheMatches) {
    struct Case {
        std::optional<std::string> answer;
        std::vector<size_t> selected;
    } cases[] = {
        {"*.txt", {1, 3}},
        {"*.*", {1, 2, 3}},
        {"", {1}},
        {std::nullopt, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.value_or("(cancel)"));
        PaneSession s;
        s.Fill(true);
        s.ui.inputAnswer = c.answer;
        s.Run("mnuGroupSelect");
        ASSERT_EQ(s.ui.inputPrompts.size(), 1u);
        EXPECT_EQ(s.ui.inputPrompts[0], "组选择|输入选择条件|*.*");
        EXPECT_EQ(s.Selected(true), c.selected);
    }
}

// No connection is made, since PaneUsed(true) only picks the remote pane. An empty answer, "*" and
// "*.*" are all kept as "*.*", while any other mask is kept as typed.
TEST(PaneCommands, TheRemoteFilterIsAskedForAndKept) {
    struct Case {
        std::string answer;
        std::string mask;
    } cases[] = {{"", "*.*"}, {"*", "*.*"}, {"*.*", "*.*"}, {"*.txt", "*.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        PaneSession s;
        s.main.PaneUsed(true);
        s.ui.inputAnswer = c.answer;
        s.Run("mnuFilter");
        EXPECT_EQ(s.ui.inputPrompts, std::vector<std::string>{"远程过滤|输入过滤条件|*.*"});
        EXPECT_EQ(s.main.Panes().RemoteRules.FilterMask, c.mask);
    }
}

// The local mask goes into the session options and the pane is reread at once, so only a.txt is
// left beside "..". A later empty answer resets the mask to "*.*".
TEST(PaneCommands, TheLocalFilterRefillsThePane) {
    PaneSession s;
    TempDir folder;
    for (const char* name : {"a.txt", "b.doc"}) std::ofstream(folder.File(name)) << "x";
    ASSERT_TRUE(s.main.LocalPathChosen(folder.path()));
    s.main.PaneUsed(false);
    s.ui.inputAnswer = std::string("*.txt");
    s.Run("mnuFilter");
    EXPECT_EQ(s.ui.inputPrompts, std::vector<std::string>{"本地过滤|输入过滤条件|*.*"});
    EXPECT_EQ(s.main.SessionOptions().localFilter, "*.txt");
    std::vector<std::string> files;
    for (const std::string& caption : s.Captions(false))
        if (caption != "..") files.push_back(caption);
    EXPECT_EQ(files, std::vector<std::string>{"a.txt"});
    s.ui.inputAnswer = std::string("");
    s.Run("mnuFilter");
    EXPECT_EQ(s.main.SessionOptions().localFilter, "*.*");
}

// A file mask alone leaves folders shown. mnuFilterDirectories switches on folder filtering, which
// its checked state reports, and then "sub" is hidden because it fails "*.txt".
TEST(PaneCommands, FilteringFoldersHidesTheLocalFoldersThatDoNotMatch) {
    PaneSession s;
    TempDir folder;
    std::ofstream(folder.File("a.txt")) << "x";
    ASSERT_EQ(mkdir(folder.File("sub").c_str(), 0700), 0);
    ASSERT_TRUE(s.main.LocalPathChosen(folder.path()));
    s.main.PaneUsed(false);
    s.ui.inputAnswer = std::string("*.txt");
    s.Run("mnuFilter");
    auto shows = [&s](const char* name) {
        for (const std::string& caption : s.Captions(false))
            if (caption == name) return true;
        return false;
    };
    EXPECT_TRUE(shows("sub")) << "folders are not filtered at first";
    s.Run("mnuFilterDirectories");
    EXPECT_TRUE(FindCommand("mnuFilterDirectories")->checked(s.main));
    EXPECT_FALSE(shows("sub"));
    EXPECT_TRUE(shows("a.txt"));
}

// The controller is built here without a site store, around a history kept in an ini file and
// holding one entry. Clearing empties both the in-memory list and the ini's History list, and the
// command is disabled once nothing is left.
TEST(PaneCommands, ClearingTheHistoryEmptiesTheList) {
    TempDir dir;
    IniFile ini{dir.File("quillon.ini"), IniFile::Mode::WriteThrough, true};
    ConnectionHistory history{ini};
    history.RecordHistory(true, "ftp.example.invalid", "anonymous", "", "21");
    PollEventLoop loop;
    RecordingUi ui;
    Settings settings;
    TfrmMain main{loop, ui, settings, nullptr, &history, dir.path() + "/"};
    main.Start();
    ASSERT_TRUE(FindCommand("mnuClearHistory")->enabled(main));
    FindCommand("mnuClearHistory")->run(main);
    EXPECT_TRUE(history.Items().empty());
    EXPECT_TRUE(ini.ReadList("History", "h").empty());
    EXPECT_FALSE(FindCommand("mnuClearHistory")->enabled(main));
}

// A session opened from the site "home" that sits in /pub/.
struct SiteSession : PaneSession {
    // storedBookmarks: the site's bookmark lines ("f1", "name:/dir/") before it is connected.
    explicit SiteSession(std::vector<std::pair<std::string, std::string>> storedBookmarks = {}) {
        // The lines go into the stats store under "home" before the connection, so the session
        // starts with them already stored.
        for (const auto& [key, line] : storedBookmarks)
            sites.Stats().WriteString("home", key, line);
        settings.usePasv = true;
        ServeLoginAndListing(server, "/pub/", "");
        // The site holds only host and port, which points at the fake server that serves an empty
        // /pub/.
        SiteRecord site;
        site.host = "127.0.0.1";
        site.port = std::to_string(server.port());
        sites.WriteSite("home", site);
        main.ConnectToMenuSite("home", 0);
        // A fatal assertion does not compile in a constructor, so a failed wait is recorded here
        // and the test goes on.
        EXPECT_TRUE(loop.RunUntil([&] { return main.State == ssIdle; }, 10000))
            << server.Describe();
    }
};

// The name comes from the prompt, which has an empty default, and the current remote directory
// /pub/ is stored under it. The menu gains one item after its fixed ones, and that item is last.
TEST(BookmarkCommands, AddingStoresTheCurrentDirectoryUnderTheName) {
    SiteSession s;
    ASSERT_TRUE(FindCommand("mnuAddBookmark")->enabled(s.main));
    s.ui.inputAnswer = std::string("docs");
    s.Run("mnuAddBookmark");
    EXPECT_EQ(s.ui.inputPrompts, std::vector<std::string>{"添加书签|书签名称|"});
    EXPECT_EQ(ReadBookmarks(s.sites, "home"), (std::vector<Bookmark>{{"docs", "/pub/"}}));
    ASSERT_EQ(s.main.Bookmarks().Items().size(), BookmarkMenu::kFixedItems + 1);
    EXPECT_EQ(s.main.Bookmarks().Items().back().directory, "/pub/");
}

// Stored lines take the form name:/dir/, so "a:b" is refused with one message. An empty name adds
// nothing and shows no message, which is why the expected count is checked with *name.
TEST(BookmarkCommands, ANameWithAColonIsRefusedAndNothingIsAddedForNoName) {
    for (const char* name : {"a:b", ""}) {
        SCOPED_TRACE(name);
        SiteSession s;
        s.ui.inputAnswer = std::string(name);
        s.Run("mnuAddBookmark");
        EXPECT_TRUE(ReadBookmarks(s.sites, "home").empty());
        EXPECT_EQ(s.ui.messages.size(), *name ? 1u : 0u);
    }
}

// Two bookmarks are added, then the first is dropped and the second moved to /srv/. After
// BookmarksEdited the file holds just two:/srv/, and the f2 key is gone now that the list has one
// entry. Other keys of the site, here ConnectCount 3, survive.
TEST(BookmarkCommands, TheEditorsListReplacesTheStoredOneInTheFile) {
    SiteSession s;
    s.sites.Stats().WriteString("home", "ConnectCount", "3");
    s.ui.inputAnswer = std::string("one");
    s.Run("mnuAddBookmark");
    s.ui.inputAnswer = std::string("two");
    s.Run("mnuAddBookmark");
    std::vector<Bookmark> edited = s.main.SiteBookmarks();
    ASSERT_EQ(edited.size(), 2u);
    edited.erase(edited.begin());
    edited[0].directory = "/srv/";
    s.main.BookmarksEdited("home", edited);
    // Reopened from the files, to show the edit reached disk.
    SiteStore reread{s.dir.File("sites.ini"), s.dir.File("stats.dat")};
    EXPECT_EQ(ReadBookmarks(reread, "home"), (std::vector<Bookmark>{{"two", "/srv/"}}));
    EXPECT_EQ(reread.Stats().ReadString("home", "ConnectCount", ""), "3");
    EXPECT_EQ(reread.Stats().ReadString("home", "f2", ""), "");
    EXPECT_EQ(s.main.Bookmarks().Items().back().caption, "two");

    // Edited while the session moved on to another site: the list goes to the site it came
    // from, and the current site's menu is left alone.
    const std::vector<BookmarkMenuItem> menu = s.main.Bookmarks().Items();
    // The list is written to the site named in the call, not to the one currently connected.
    s.main.BookmarksEdited("elsewhere", {{"far", "/far/"}});
    SiteStore again{s.dir.File("sites.ini"), s.dir.File("stats.dat")};
    EXPECT_EQ(ReadBookmarks(again, "elsewhere"), (std::vector<Bookmark>{{"far", "/far/"}}));
    EXPECT_EQ(ReadBookmarks(again, "home"), (std::vector<Bookmark>{{"two", "/srv/"}}));
    EXPECT_EQ(s.main.Bookmarks().Items().size(), menu.size());
}

// While disconnected, PrepareBookmarkMenu leaves only the fixed items. Adding after reconnecting
// still starts from the stored list, so old:/old/ is kept and new:/pub/ is appended. The next menu
// then shows both.
TEST(BookmarkCommands, AddingAfterTheMenuDroppedItsItemsKeepsTheStoredOnes) {
    SiteSession s({std::pair<std::string, std::string>{"f1", "old:/old/"}});
    // The menu opened while the session was down, then the same site was connected again.
    s.main.SetState(ssDisconnected);
    s.main.PrepareBookmarkMenu();
    ASSERT_EQ(s.main.Bookmarks().Items().size(), BookmarkMenu::kFixedItems);
    s.main.SetState(ssIdle);
    s.ui.inputAnswer = std::string("new");
    s.Run("mnuAddBookmark");
    EXPECT_EQ(ReadBookmarks(s.sites, "home"),
              (std::vector<Bookmark>{{"old", "/old/"}, {"new", "/pub/"}}));
    s.main.PrepareBookmarkMenu();
    EXPECT_EQ(s.main.Bookmarks().Items().size(), BookmarkMenu::kFixedItems + 2);
}

// GoToBookmark changes nothing unless the session is idle, and an index past the menu's items is
// ignored. In both cases no pending operation starts and the remote directory stays the same.
TEST(BookmarkCommands, GoingToABookmarkWaitsForAnIdleSession) {
    SiteSession s;
    const std::string before = s.main.RemoteDirectory();
    s.main.SetState(ssReceiving);
    s.main.GoToBookmark(3);
    EXPECT_EQ(s.main.State, ssReceiving) << "a transfer is not interrupted";
    EXPECT_EQ(s.main.Engine().PendingOperation(), poNone) << "no directory change was started";
    s.main.SetState(ssIdle);
    s.main.GoToBookmark(99);
    EXPECT_EQ(s.main.State, ssIdle) << "no such item";
    EXPECT_EQ(s.main.Engine().PendingOperation(), poNone);
    EXPECT_EQ(s.main.RemoteDirectory(), before);
}

// Disconnecting drops the site session, so adding a bookmark is disabled and the menu shrinks back
// to its fixed items.
TEST(BookmarkCommands, WithoutASiteSessionTheMenuKeepsOnlyItsFixedItems) {
    SiteSession s;
    s.ui.inputAnswer = std::string("docs");
    s.Run("mnuAddBookmark");
    s.main.PrepareBookmarkMenu();
    EXPECT_EQ(s.main.Bookmarks().Items().size(), BookmarkMenu::kFixedItems + 1);
    s.main.Disconnect();
    EXPECT_FALSE(FindCommand("mnuAddBookmark")->enabled(s.main));
    s.main.PrepareBookmarkMenu();
    EXPECT_EQ(s.main.Bookmarks().Items().size(), BookmarkMenu::kFixedItems);
}

// A menu site is refused during a transfer with one message, and the state and current site are
// left as they were.
TEST(SiteCommands, AMenuSiteIsRefusedWhileFilesAreTransferred) {
    SiteSession s;
    s.main.SetState(ssReceiving);
    s.main.ConnectToMenuSite("other", 0);
    EXPECT_EQ(s.ui.messages, std::vector<std::string>{
                                 "一个文件传输正在进行. 你必须在登录其他服务器前停止这项传输."});
    EXPECT_EQ(s.main.State, ssReceiving);
    EXPECT_EQ(s.main.CurrentSite(), "home");
}

// Both folders are written to the site in memory and on disk at once. After Disconnect, saving the
// remote folder needs a session, but saving the local one only needs the chosen site.
TEST(SiteCommands, TheCurrentFoldersAreKeptInTheSite) {
    SiteSession s;
    ASSERT_TRUE(FindCommand("mnuSaveLocalDir")->enabled(s.main));
    ASSERT_TRUE(FindCommand("mnuSaveRemoteDir")->enabled(s.main));
    s.Run("mnuSaveLocalDir");
    s.Run("mnuSaveRemoteDir");
    EXPECT_EQ(s.sites.ReadSite("home").localDir, s.main.LocalDirectory());
    EXPECT_EQ(s.sites.ReadSite("home").remoteDir, "/pub/");
    const SiteStore onDisk = s.OnDisk();
    EXPECT_EQ(onDisk.ReadSite("home").localDir, s.main.LocalDirectory());
    EXPECT_EQ(onDisk.ReadSite("home").remoteDir, "/pub/");
    s.main.Disconnect();
    EXPECT_FALSE(FindCommand("mnuSaveRemoteDir")->enabled(s.main)) << "no session";
    EXPECT_TRUE(FindCommand("mnuSaveLocalDir")->enabled(s.main)) << "the site is still chosen";
}

// A session opened from a typed address, with a login.
struct QuickSession : PaneSession {
    // SetState(ssIdle) stands in for a login, so the typed session counts as open without a
    // server. Group g lists "b" and "D", and site b already exists with another host, so the name
    // b is taken.
    QuickSession() {
        TypeFields(main, {"ftp.example.invalid", "anna", "secret", "2121", ""});
        main.SetState(ssIdle);
        sites.WriteGroups({"g"});
        sites.WriteGroupSites("g", {"b", "D"});
        SiteRecord taken;
        taken.host = "elsewhere.invalid";
        sites.WriteSite("b", taken);
    }
};

// The name "  c " is trimmed to "c" and becomes the current site and the title. It is placed into
// g's list as b, c, D; plain byte order would put "D" first. Host, port and user are stored as
// typed, and the password is stored scrambled.
TEST(SiteCommands, TheOpenSessionBecomesASiteInItsGroupsSortedList) {
    QuickSession s;
    ASSERT_TRUE(FindCommand("mnuAddSite")->enabled(s.main));
    std::string error;
    ASSERT_TRUE(s.main.AddCurrentSite("g", "  c ", error)) << error;
    EXPECT_EQ(s.main.CurrentSite(), "c");
    EXPECT_EQ(s.ui.title, "c");
    // In the file at once, while the program still runs: a crash must not leave a bare name.
    const SiteStore onDisk = s.OnDisk();
    EXPECT_EQ(onDisk.ReadGroupSites("g"), (std::vector<std::string>{"b", "c", "D"}));
    const SiteRecord site = onDisk.ReadSite("c");
    EXPECT_EQ(site.host, "ftp.example.invalid");
    EXPECT_EQ(site.port, "2121");
    EXPECT_EQ(site.user, "anna");
    EXPECT_EQ(UnscramblePassword(site.pass), "secret");
    EXPECT_EQ(s.sites.ReadSite("c"), site);
    EXPECT_FALSE(FindCommand("mnuAddSite")->enabled(s.main)) << "the session has its site now";
}

// An anonymous login stores neither User nor Pass keys, yet port 21 is written out explicitly.
TEST(SiteCommands, AnAnonymousSessionIsStoredWithoutLoginAndPort21IsWritten) {
    QuickSession s;
    TypeFields(s.main, {"ftp.example.invalid", "anonymous", "me@", "21", ""});
    std::string error;
    ASSERT_TRUE(s.main.AddCurrentSite("g", "anon", error));
    EXPECT_EQ(s.sites.Sites().ReadString("anon", kSitePortKey, "absent"), "21");
    EXPECT_EQ(s.sites.Sites().ReadString("anon", "User", "absent"), "absent");
    EXPECT_EQ(s.sites.Sites().ReadString("anon", "Pass", "absent"), "absent");
}

// Every refusal returns false and overwrites error; for an empty name error becomes empty. Each
// case leaves g's list as b, D and sets no current site.
TEST(SiteCommands, ARefusedNameAddsNothing) {
    struct Case {
        const char* name;
        const char* error;
    } cases[] = {
        {"", ""},
        {"a:b", "站点名称不能包含下面的任意一个字符: ] [ = / \\ :"},
        {"b", "一名为 \"b\" 的站点已存在.请选择其它名称."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuickSession s;
        std::string error = "untouched";
        EXPECT_FALSE(s.main.AddCurrentSite("g", c.name, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(s.sites.ReadGroupSites("g"), (std::vector<std::string>{"b", "D"}));
        EXPECT_TRUE(s.main.CurrentSite().empty());
    }
}

// A stored site without a host is refused, never connected to as a host of its name: chosen from
// the sites menu, or typed into the server box.
TEST(SiteCommands, ASiteWithoutAHostIsNotConnectedTo) {
    struct Case {
        const char* name;
        bool fromMenu;
    } cases[] = {{"listed", true}, {"userOnly", true}, {"listed", false}, {"userOnly", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.fromMenu ? " from the menu" : " typed"));
        PaneSession s;
        // Group g lists "listed", which has no section at all, and "userOnly", which has only a
        // User key. Reload makes the store read the rewritten file.
        s.dir.Write("sites.ini",
                    "[_Groups_]\ng1=g\n[_g_]\ns1=listed\ns2=userOnly\n"
                    "[userOnly]\nUser=bob\n");
        ASSERT_TRUE(s.sites.Sites().Reload());
        std::optional<TOperationResult> result;
        if (c.fromMenu) {
            s.main.ConnectToMenuSite(c.name, 0);
        } else {
            s.main.ServerTextEdited(c.name);
            // Typing a stored site's name into the server box looks up the site, so the refusal
            // comes back through the operation's result as well.
            s.main.Execute("mnuConnect", {}, [&](const TOperationResult& r) { result = r; });
            ASSERT_TRUE(s.loop.RunUntil([&] { return result.has_value(); }, 5000));
        }
        // Whichever path is taken, the session stays disconnected, the name is never used as a
        // host, and the refusal is the last log entry, at level 3.
        const std::string refusal = std::string("错误: 站点 \"") + c.name + "\" 没有指定主机名";
        EXPECT_EQ(s.main.State, ssDisconnected);
        EXPECT_FALSE(s.main.Engine().Connected());
        EXPECT_NE(s.main.Engine().FtpServer, c.name) << "the name was taken for a host";
        ASSERT_FALSE(s.ui.log.empty());
        EXPECT_EQ(s.ui.log.back(), std::make_pair(refusal, 3));
        if (result) {
            EXPECT_EQ(result->reason, refusal);
        }
    }
}

// Adding needs both an open session and a non-empty server field; failing either one disables the
// command.
TEST(SiteCommands, OnlyAnOpenSessionWithoutASiteCanBeAdded) {
    QuickSession s;
    s.main.SetState(ssDisconnected);
    EXPECT_FALSE(FindCommand("mnuAddSite")->enabled(s.main));
    s.main.SetState(ssIdle);
    s.main.ServerTextEdited("");
    EXPECT_FALSE(FindCommand("mnuAddSite")->enabled(s.main));
}

}  // namespace
}  // namespace quillon::test

namespace quillon::test {
namespace {

// A quick connection to the vsftpd test server, its remote pane listed at login.
struct ServerSession {
    // The folder path is given with a trailing slash.
    TempDir dir;
    PollEventLoop loop;
    RecordingUi ui;
    Settings settings;
    TfrmMain main{loop, ui, settings, nullptr, nullptr, dir.path() + "/"};

    // retry and autoRefresh are set before Start and before the connect. The server field carries
    // host, user, password and port joined by ':'.
    explicit ServerSession(bool autoRefresh) {
        settings.retry = 1;
        settings.autoRefresh = autoRefresh;
        main.Start();
        const TestServer& server = Vsftpd();
        main.ServerTextEdited(server.host + ":" + server.user + ":" + server.password + ":" +
                              std::to_string(server.port));
        main.btnConnectClick();
    }
    // Waits until the session is idle or disconnected, and returns true only if it ended idle.
    bool WaitForIdle() {
        return loop.RunUntil([&] { return main.State == ssIdle || main.State == ssDisconnected; },
                             10000) &&
               main.State == ssIdle;
    }
    bool Shows(const char* name) const {
        for (size_t i = 0; i < main.Panes().RemoteView.Count(); ++i)
            if (main.Panes().RemoteView.Row(i).Caption == name) return true;
        return false;
    }
    // Disconnects only a session that is idle.
    ~ServerSession() {
        if (main.State == ssIdle) main.Disconnect();
    }
};

// With autoRefresh off, login leaves the remote pane unlisted. Refresh then lists it, and
// listingLines grows because the lines came from the server.
TEST(PaneCommandsOnAServer, RefreshListsTheRemotePaneEvenWithoutAutomaticListing) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    ServerSession s(false);
    ASSERT_TRUE(s.WaitForIdle());
    EXPECT_FALSE(s.Shows("hello.txt")) << "not listed at login";
    const size_t linesBefore = s.ui.listingLines.size();
    s.main.Execute("mnuRefreshRemote");
    ASSERT_TRUE(s.WaitForIdle());
    EXPECT_TRUE(s.Shows("hello.txt"));
    EXPECT_GT(s.ui.listingLines.size(), linesBefore) << "from the server";
}

// Each command rereads the shown directory, so every one is followed by a wait. "*.bin" hides
// hello.txt but keeps folders. mnuFilterDirectories switches folder filtering on and a second run
// switches it off. An empty mask shows everything again, and mnuShowLinks then hides link.txt.
TEST(PaneCommandsOnAServer, TheRemoteFilterAndTheLinkSwitchApplyToTheShownDirectory) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    ServerSession s(true);
    ASSERT_TRUE(s.WaitForIdle());
    ASSERT_TRUE(s.Shows("hello.txt"));
    ASSERT_TRUE(s.Shows("link.txt"));
    s.main.PaneUsed(true);
    s.ui.inputAnswer = std::string("*.bin");
    FindCommand("mnuFilter")->run(s.main);
    ASSERT_TRUE(s.WaitForIdle());
    EXPECT_TRUE(s.Shows("empty.bin"));
    EXPECT_FALSE(s.Shows("hello.txt"));
    EXPECT_TRUE(s.Shows("dir1")) << "folders are not filtered";
    FindCommand("mnuFilterDirectories")->run(s.main);
    ASSERT_TRUE(s.WaitForIdle());
    EXPECT_FALSE(s.Shows("dir1"));
    FindCommand("mnuFilterDirectories")->run(s.main);
    ASSERT_TRUE(s.WaitForIdle());
    s.ui.inputAnswer = std::string("");
    FindCommand("mnuFilter")->run(s.main);
    ASSERT_TRUE(s.WaitForIdle());
    EXPECT_TRUE(s.Shows("hello.txt"));
    FindCommand("mnuShowLinks")->run(s.main);
    ASSERT_TRUE(s.WaitForIdle());
    EXPECT_FALSE(s.Shows("link.txt"));
    EXPECT_TRUE(s.Shows("hello.txt"));
}

}  // namespace
}  // namespace quillon::test
