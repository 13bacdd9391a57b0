// A session opened from the sites menu of the server button, and the bookmark menu and editor of
// that session, against the vsftpd test server.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <string>

#include "gui/BookmarkDialog.h"
#include "gui/PaneItemModel.h"
#include "platform/PasswordScramble.h"
#include "qt/DialogControls.h"
#include "qt/TestWindow.h"
#include "support/TestServers.h"

namespace quillon::test {
namespace {

// In Qt menus an ampersand marks the next character as a mnemonic, so the menu caption of this
// site doubles it. The tests check that the site's real name survives that escaping.
constexpr const char* kSite = "vs&ftpd";

// A shown window whose site store knows the vsftpd server as kSite, in a group with another site.
struct SiteWindow : TestWindow {
    SiteWindow() {
        settings.retry = 1;
        const TestServer& server = Vsftpd();
        SiteRecord site;
        site.host = server.host;
        site.port = std::to_string(server.port);
        site.user = server.user;
        // The password goes through ScramblePassword before being stored.
        site.pass = ScramblePassword(server.password);
        sites.WriteSite(kSite, site);
        sites.WriteGroups({"本地"});
        sites.WriteGroupSites("本地", {"other", kSite});
        window.show();
    }
    ~SiteWindow() {
        // Only an idle, connected session is disconnected. The loop then runs for 50 ms with a
        // predicate that is never true, so pending events from the disconnect are handled before
        // the window is destroyed.
        if (main.State == ssIdle) {
            main.Disconnect();
            loop.RunUntil([] { return false; }, 50);
        }
    }
    bool WaitUntilSettled() {
        // The wait allows up to 15000 ms for either end state. A true result means only that one
        // was reached, so callers that need a connection also check for ssIdle.
        return loop.RunUntil([&] { return main.State == ssIdle || main.State == ssDisconnected; },
                             15000);
    }
    // The site's item of the server button's menu, as the menu shows it when it opens.
    QAction* SiteItem(const QString& caption) {
        QMenu* menu = window.SitesPopupMenu();
        // The menu fills itself on aboutToShow, so the signal is emitted by hand before its
        // actions are read. Groups are submenus, and sites are their actions.
        emit menu->aboutToShow();
        for (QAction* group : menu->actions())
            if (group->menu())
                for (QAction* item : group->menu()->actions())
                    if (item->text() == caption) return item;
        return nullptr;
    }
    bool ConnectFromMenu() {
        QAction* item = SiteItem(QString::fromUtf8("vs&&ftpd"));
        if (!item) return false;
        item->trigger();
        return WaitUntilSettled() && main.State == ssIdle;
    }
    QAction* BookmarkItem(const char* name) {
        // The bookmarks menu is rebuilt for the current session before its actions are searched by
        // object name.
        window.PrepareBookmarksMenu();
        for (QAction* action : window.BookmarksMenu()->actions())
            if (action->objectName() == name) return action;
        return nullptr;
    }
    bool GoTo(const char* item) {
        QAction* action = BookmarkItem(item);
        // A missing item and a disabled one both count as failure, and nothing is triggered.
        if (!action || !action->isEnabled()) return false;
        action->trigger();
        return WaitUntilSettled();
    }
};

TEST(SiteSession, OneClickOnASiteOfTheSitesMenuConnectsToIt) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    SiteWindow t;
    QMenu* menu = t.window.SitesPopupMenu();
    emit menu->aboutToShow();
    // The menu holds a single group, so both sites sit in one submenu.
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QString::fromUtf8("本地"));
    ASSERT_TRUE(t.ConnectFromMenu()) << t.window.LogText().toStdString();
    EXPECT_EQ(t.main.CurrentSite(), kSite) << "the literal ampersand names the site";
    EXPECT_EQ(t.main.SiteGroupPosition(), 0);
    EXPECT_TRUE(t.window.windowTitle().contains(QString::fromUtf8(kSite)));
    EXPECT_GT(t.window.RemoteModel().rowCount(), 0);
    EXPECT_EQ(t.sites.ReadStatistics(kSite).connectCount, 1);
}

TEST(SiteSession, BookmarksAreAddedVisitedAndEdited) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    SiteWindow t;
    ASSERT_TRUE(t.ConnectFromMenu()) << t.window.LogText().toStdString();
    // The starting directory is captured before changing directory, so the home item can be
    // checked later.
    const std::string home = t.main.RemoteDirectory();
    t.main.RemotePathChosen("/dir1/");
    ASSERT_TRUE(t.WaitUntilSettled());
    ASSERT_EQ(t.main.RemoteDirectory(), "/dir1/");

    // Adding asks for the name, then keeps the directory under it.
    QAction* add = t.BookmarkItem("mnuAddBookmark");
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(add->isEnabled());
    QString title, prompt;
    // The first lambda answers the name prompt that the second lambda's trigger opens, recording
    // its texts and accepting with a name.
    AnswerModal<QInputDialog>(
        [&](QInputDialog& box) {
            title = box.windowTitle();
            prompt = box.labelText();
            box.setTextValue(QString::fromUtf8("第一"));
            box.accept();
        },
        [&] { add->trigger(); });
    EXPECT_EQ(title, QString::fromUtf8("添加书签"));
    EXPECT_EQ(prompt, QString::fromUtf8("书签名称"));
    // The bookmark pairs the given name with the directory that was current when it was added.
    EXPECT_EQ(ReadBookmarks(t.sites, kSite), (std::vector<Bookmark>{{"第一", "/dir1/"}}));

    // "<主目录>" goes back to where the session started, the bookmark to its directory.
    ASSERT_TRUE(t.GoTo("mnuHomeDirectory"));
    EXPECT_EQ(t.main.RemoteDirectory(), home);
    QAction* bookmark = t.BookmarkItem("mnuBookmark1");
    ASSERT_NE(bookmark, nullptr);
    EXPECT_EQ(bookmark->text(), QString::fromUtf8("第一"));
    ASSERT_TRUE(t.GoTo("mnuBookmark1"));
    EXPECT_EQ(t.main.RemoteDirectory(), "/dir1/");
    EXPECT_EQ(t.window.RemotePathBox()->currentText(), "/dir1/");

    // The editor's OK writes the list to stats.dat.
    QAction* edit = t.BookmarkItem("mnuEditBookmarks");
    ASSERT_TRUE(edit->isEnabled());
    // The entry asker is replaced, so btnAdd adds a fixed bookmark without a prompt, and OK then
    // saves the list.
    const bool edited = AnswerModal<TfrmBookmark>(
        [](TfrmBookmark& dialog) {
            dialog.SetEntryAsker([](const QString&, const Bookmark&) {
                return Bookmark{"text", "/text/"};
            });
            dialog.findChild<QPushButton*>("btnAdd")->click();
            dialog.findChild<QPushButton*>("btnOk")->click();
        },
        [&] { edit->trigger(); });
    ASSERT_TRUE(edited);
    // A fresh SiteStore on the same files shows what reached the disk.
    SiteStore reread{t.dir.File("sites.ini"), t.dir.File("stats.dat")};
    EXPECT_EQ(ReadBookmarks(reread, kSite),
              (std::vector<Bookmark>{{"第一", "/dir1/"}, {"text", "/text/"}}));
    EXPECT_EQ(reread.ReadStatistics(kSite).connectCount, 1) << "the counters stay";
    ASSERT_NE(t.BookmarkItem("mnuBookmark2"), nullptr);
    ASSERT_TRUE(t.GoTo("mnuBookmark2"));
    EXPECT_EQ(t.main.RemoteDirectory(), "/text/");
}

TEST(SiteSession, AQuickConnectionIsAddedAsASiteAndListedInTheSitesMenu) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    SiteWindow t;
    const TestServer& server = Vsftpd();
    // The server text uses the host:user:password:port form that the quick-connect field parses.
    t.main.ServerTextEdited(server.host + ":" + server.user + ":" + server.password + ":" +
                            std::to_string(server.port));
    t.window.UpdateControls();
    t.window.ConnectButton()->click();
    ASSERT_TRUE(t.WaitUntilSettled() && t.main.State == ssIdle) << t.window.LogText().toStdString();
    auto* add = t.window.findChild<QAction*>("mnuAddSite");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->shortcut(), QKeySequence("F8"));
    t.window.UpdateControls();
    ASSERT_TRUE(add->isEnabled());
    bool answered = false;
    // Other dialogs may open while adding, so only the one named TfrmSiteGroup is answered: the
    // name is typed, the default group is kept, and OK is clicked.
    AnswerModal<QDialog>(
        [&](QDialog& dialog) {
            if (dialog.objectName() != "TfrmSiteGroup") return;
            dialog.findChild<QLineEdit*>("txtSiteName")->setText(QString::fromUtf8("新站点"));
            dialog.findChild<QPushButton*>("btnOk")->click();
            answered = true;
        },
        [&] { add->trigger(); });
    ASSERT_TRUE(answered);
    // The session now belongs to the new site. Its record keeps the quick connection's host and
    // user, the sites menu lists it, and Add Site is disabled.
    EXPECT_EQ(t.main.CurrentSite(), "新站点");
    EXPECT_EQ(t.sites.ReadSite("新站点").host, server.host);
    EXPECT_EQ(t.sites.ReadSite("新站点").user, server.user);
    EXPECT_NE(t.SiteItem(QString::fromUtf8("新站点")), nullptr);
    EXPECT_FALSE(add->isEnabled());
}

TEST(SiteSession, TheBookmarksGoWithTheSiteSession) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    SiteWindow t;
    // A bookmark is written straight into the stats file's section for the site, so the menu
    // should show one bookmark once the site session begins.
    t.sites.Stats().WriteString(kSite, "f1", "b:/dir1/");
    ASSERT_TRUE(t.ConnectFromMenu()) << t.window.LogText().toStdString();
    ASSERT_NE(t.BookmarkItem("mnuBookmark1"), nullptr);
    // After the disconnect the bookmark item disappears, and the add, edit and home items are all
    // disabled.
    t.main.Disconnect();
    EXPECT_EQ(t.BookmarkItem("mnuBookmark1"), nullptr) << "no site session, no bookmarks";
    EXPECT_FALSE(t.BookmarkItem("mnuAddBookmark")->isEnabled());
    EXPECT_FALSE(t.BookmarkItem("mnuEditBookmarks")->isEnabled());
    EXPECT_FALSE(t.BookmarkItem("mnuHomeDirectory")->isEnabled()) << "no session to go home in";
}

}  // namespace
}  // namespace quillon::test
