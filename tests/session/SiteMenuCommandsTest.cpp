// The sites menu's commands on the current site: which are usable when, the desktop launcher,
// another program window, and the connect that the site manager and a launcher start.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "session/CommandTable.h"
#include "session/ControllerWithSites.h"
#include "session/ListingServer.h"
#include "session/MainForm.h"
#include "session/RecordingUi.h"
#include "settings/FileTypeRegistration.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

// The fixture is a controller with stored sites plus a fake FTP server, with passive mode turned
// on before any connect.
struct SiteMenuSession : ControllerWithSites {
    FakeFtpServer server;

    SiteMenuSession() { settings.usePasv = true; }
    // Connects to the stored site name (the site manager's Connect does this).
    void ConnectToStoredSite(const std::string& name) {
        // The server is first primed with a login and a "/pub/" listing. The site is then stored
        // with the server's own port and placed in group g, and only after that is ConnectToSite
        // called. The connect counts as done once the state reaches ssIdle.
        ServeLoginAndListing(server, "/pub/", "");
        SiteRecord site;
        site.host = "127.0.0.1";
        site.port = std::to_string(server.port());
        sites.WriteSite(name, site);
        sites.WriteGroups({"g"});
        sites.WriteGroupSites("g", {name});
        main.ConnectToSite(name, 0);
        ASSERT_TRUE(loop.RunUntil([&] { return main.State == ssIdle; }, 10000))
            << server.Describe();
    }
};

// The command is looked up by name and its enabled predicate is asked, so every name passed in
// must be one the command table holds.
bool Usable(const TfrmMain& main, const char* command) {
    return FindCommand(command)->enabled(main);
}

// The Sites-menu commands are gathered in table order, so this checks the menu's order as well as
// each caption and shortcut. An empty shortcut means the item has no key.
TEST(SiteMenuCommands, TheMenuInItsOrderWithItsShortcuts) {
    std::vector<std::pair<std::string, std::string>> items;
    for (const TCommand& command : Commands())
        if (command.menu == TCommandMenu::Sites)
            items.emplace_back(command.caption, command.shortcut);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"站点管理器(&M)", "F4"},  {"添加当前站点(&A)", "F8"}, {"编辑当前站点(&E)", ""},
        {"创建快捷方式(&S)", ""},  {"保存本地路径(&L)", "F6"}, {"保存远程路径(&R)", "F7"},
        {"新建窗口(&N)", "Ctrl+N"}};
    EXPECT_EQ(items, expected);
}

// Before any connect, only the site manager and a new window are usable. A connect to a stored
// site turns on the four per-site commands, and after a disconnect only the local path can still
// be saved.
TEST(SiteMenuCommands, SiteCommandsNeedASiteSession) {
    SiteMenuSession s;
    for (const char* command :
         {"mnuEditSite", "mnuCreateShortcut", "mnuSaveLocalDir", "mnuSaveRemoteDir", "mnuAddSite"})
        EXPECT_FALSE(Usable(s.main, command)) << command;
    EXPECT_TRUE(Usable(s.main, "mnuSiteManager"));
    EXPECT_TRUE(Usable(s.main, "mnuNewWindow"));
    s.ConnectToStoredSite("home");
    EXPECT_EQ(s.main.CurrentSite(), "home");
    for (const char* command :
         {"mnuEditSite", "mnuCreateShortcut", "mnuSaveLocalDir", "mnuSaveRemoteDir"})
        EXPECT_TRUE(Usable(s.main, command)) << command;
    EXPECT_FALSE(Usable(s.main, "mnuAddSite")) << "a stored site is not added again";
    s.main.Disconnect();
    EXPECT_TRUE(Usable(s.main, "mnuSaveLocalDir"));
    EXPECT_FALSE(Usable(s.main, "mnuSaveRemoteDir")) << "no control connection";
}

TEST(SiteMenuCommands, TheDesktopLauncherStartsTheProgramOnTheSite) {
    SiteMenuSession s;
    // The quotes and the percent sign in this name test how the Exec line is escaped.
    s.ConnectToStoredSite("my \"site\" 100%");
    const std::string desktop = s.dir.File("Desktop");
    s.main.SetDesktopDirectory(desktop);
    s.main.Execute("mnuCreateShortcut");
    // The condition is never true, so this only lets queued events run for the span of 50.
    s.loop.RunUntil([] { return false; }, 50);
    EXPECT_EQ(s.ui.messages.back(), "一个快捷方式已被创建在桌面.");
    const std::string path = desktop + "/my \"site\" 100%.desktop";
    const std::string text = s.dir.Read("Desktop/my \"site\" 100%.desktop");
    const std::string exe = CurrentExecutablePath();
    EXPECT_NE(text.find("[Desktop Entry]\nType=Application\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Name=my \"site\" 100%\n"), std::string::npos) << text;
    // The data directory is not the default one, so it goes along; the name is one argument.
    EXPECT_NE(text.find("Exec=\"" + exe + "\" \"DATA=" + s.dir.path() +
                        "/\" \"my \\\\\"site\\\\\" 100%%\"\n"),
              std::string::npos)
        << text;
    // rfind('/') + 1 keeps the trailing slash: an executable at /opt/q/quillon gives Path=/opt/q/.
    EXPECT_NE(text.find("Path=" + exe.substr(0, exe.rfind('/') + 1) + "\n"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR) << "desktops start only launchers marked executable";
}

TEST(SiteMenuCommands, ALauncherThatCannotBeWrittenSaysSo) {
    SiteMenuSession s;
    s.ConnectToStoredSite("home");
    // A plain file stands where the desktop's parent folder would be, so the launcher cannot be
    // written. rfind with position 0 below acts as a starts-with test on the message.
    const std::string blocked = s.dir.Write("file", "not a folder");
    s.main.SetDesktopDirectory(blocked + "/Desktop");
    s.main.CreateSiteShortcut();
    ASSERT_FALSE(s.ui.messages.empty());
    EXPECT_EQ(s.ui.messages.back().rfind("无法在桌面创建快捷方式: ", 0), 0u)
        << s.ui.messages.back();
}

TEST(SiteMenuCommands, ANewWindowGetsTheSiteOrTheWholeAddress) {
    SiteMenuSession s;
    std::vector<std::vector<std::string>> started;
    // The starter records each argv and reports success, so no process is started.
    s.main.SetProgramStarter([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    });
    const std::string exe = CurrentExecutablePath();
    const std::string data = "DATA=" + s.dir.path() + "/";
    s.main.ServerTextEdited("ftp.example.com");
    s.main.QuickFieldEdited(TfrmMain::TQuickField::User, "bob");
    s.main.QuickFieldEdited(TfrmMain::TQuickField::Password, "p w");
    s.main.QuickFieldEdited(TfrmMain::TQuickField::Port, "2121");
    s.main.Execute("mnuNewWindow");
    s.ConnectToStoredSite("home site");
    s.main.OpenNewWindow();
    ASSERT_EQ(started.size(), 2u);
    // With no connection, the quick fields are joined as host:user:password:port. The password
    // keeps its space because the whole address is one argv element. After a stored-site connect,
    // the site name alone is passed, and both argv lists carry the DATA= folder with its trailing
    // slash.
    EXPECT_EQ(started[0], (std::vector<std::string>{exe, data, "ftp.example.com:bob:p w:2121"}));
    EXPECT_EQ(started[1], (std::vector<std::string>{exe, data, "home site"}));
}

}  // namespace
}  // namespace quillon::test
