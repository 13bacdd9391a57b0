// The window in the notification area and the clipboard: hiding and coming back, the icon's menu
// and tip, the keep-alive and completion items of the menu bar, and addresses copied elsewhere.
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <string>

#include "gui/MainWindow.h"
#include "qt/TestWindow.h"
#include "session/MainForm.h"

namespace quillon::test {
namespace {

// Finds a top-level menu by object name rather than caption, so the translated captions do not
// matter. It returns nullptr when there is no such menu, and callers assert on that.
QMenu* MenuBarMenu(MainWindow& window, const char* name) {
    for (QAction* top : window.menuBar()->actions())
        if (top->menu() && top->menu()->objectName() == name) return top->menu();
    return nullptr;
}

// Searches only the menu's own actions, not its submenus.
QAction* Named(QMenu* menu, const char* name) {
    for (QAction* action : menu->actions())
        if (action->objectName() == name) return action;
    return nullptr;
}

TEST(TrayAndClipboard, KeepAliveIsACheckedToolsItemWithItsShortcut) {
    TestWindow t;
    QMenu* tools = MenuBarMenu(t.window, "mnuTools");
    ASSERT_NE(tools, nullptr);
    QAction* keepAlive = Named(tools, "mnuIdle");
    ASSERT_NE(keepAlive, nullptr);
    EXPECT_EQ(keepAlive->text(), QString::fromUtf8("反空闲(&I)"));
    EXPECT_EQ(keepAlive->shortcut(), QKeySequence("Ctrl+I"));
    EXPECT_TRUE(keepAlive->isCheckable());
    // The starting state comes from the settings, so the test only checks that triggering flips
    // it.
    const bool before = t.main.KeepAliveOn();
    keepAlive->trigger();
    EXPECT_EQ(t.main.KeepAliveOn(), !before);
    // Emitting aboutToShow by hand runs the refresh the menu does before it opens. The check mark
    // is compared only after that refresh.
    tools->aboutToShow();
    EXPECT_EQ(keepAlive->isChecked(), !before);
}

TEST(TrayAndClipboard, CompletionActionsAreOneChoiceInTheirSubmenu) {
    TestWindow t;
    QMenu* options = MenuBarMenu(t.window, "mnuOptions");
    ASSERT_NE(options, nullptr);
    QMenu* completion = nullptr;
    // The completion submenu is found by its caption, as it is not looked up by object name.
    for (QAction* action : options->actions())
        if (action->menu() && action->text() == QString::fromUtf8("传输完成(&R)"))
            completion = action->menu();
    ASSERT_NE(completion, nullptr);
    const char* names[] = {"mnuCompleteIdle", "mnuCompleteDisconnect", "mnuCompleteHangup",
                           "mnuCompleteQuit", "mnuCompleteExit",       "mnuCompleteHangupQuit"};
    ASSERT_EQ(completion->actions().size(), 6);
    // An item's position in the submenu is the value CompletionAction reports. For example,
    // triggering the third item, mnuCompleteHangup, gives 2.
    for (int value = 0; value < 6; ++value) {
        SCOPED_TRACE(names[value]);
        QAction* action = completion->actions()[value];
        EXPECT_EQ(action->objectName(), names[value]);
        ASSERT_NE(action->actionGroup(), nullptr);
        EXPECT_TRUE(action->actionGroup()->isExclusive());
        action->trigger();
        EXPECT_EQ(t.main.CompletionAction(), value);
        options->aboutToShow();
        // Exactly one item of the exclusive group is checked: the one just triggered.
        for (QAction* other : completion->actions()) EXPECT_EQ(other->isChecked(), other == action);
    }
}

TEST(TrayAndClipboard, TheWindowHidesIntoTheTrayAndComesBack) {
    TestWindow t;
    // Forcing the tray to be available keeps the test independent of the desktop it runs on.
    t.window.UseTrayAvailability([] { return true; });
    t.window.show();
    // The title is 2 characters plus 70 x's, 72 in all. The tip below keeps 2 plus 61, so it is
    // cut to 63 characters.
    t.window.SetApplicationTitle(QString::fromUtf8("站点") + QString(70, 'x'));
    QMenu* tools = MenuBarMenu(t.window, "mnuTools");
    ASSERT_NE(tools, nullptr);
    Named(tools, "mnuHide")->trigger();
    EXPECT_TRUE(t.window.HiddenToTray());
    EXPECT_FALSE(t.window.isVisible());
    EXPECT_TRUE(t.window.TrayIcon()->isVisible());
    EXPECT_EQ(t.window.TrayIcon()->toolTip(), QString::fromUtf8("站点") + QString(61, 'x'));
    // The tip follows the title (a run's progress) while hidden.
    t.window.SetApplicationTitle("FTP - 1");
    // While the window is hidden, a new title reaches the tip directly.
    EXPECT_EQ(t.window.TrayIcon()->toolTip(), "FTP - 1");

    QMenu* trayMenu = t.window.TrayMenu();
    ASSERT_NE(trayMenu, nullptr);
    EXPECT_EQ(t.window.TrayIcon()->contextMenu(), trayMenu);
    QAction* restore = Named(trayMenu, "tryRestore");
    ASSERT_NE(restore, nullptr);
    ASSERT_NE(Named(trayMenu, "tryExit"), nullptr);
    restore->trigger();
    EXPECT_FALSE(t.window.HiddenToTray());
    EXPECT_TRUE(t.window.isVisible());
    EXPECT_FALSE(t.window.TrayIcon()->isVisible());

    // A double-click on the icon restores too.
    Named(tools, "mnuHide")->trigger();
    ASSERT_TRUE(t.window.HiddenToTray());
    // Emitting the signal by hand stands in for a real double-click on the icon.
    emit t.window.TrayIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(t.window.HiddenToTray());
    EXPECT_TRUE(t.window.isVisible());
}

TEST(TrayAndClipboard, WithoutANotificationAreaTheWindowIsOnlyMinimised) {
    TestWindow t;
    t.window.UseTrayAvailability([] { return false; });
    t.window.show();
    // HideToTray is called directly here, not through the Tools menu.
    t.window.HideToTray();
    EXPECT_FALSE(t.window.HiddenToTray());
    EXPECT_TRUE(t.window.isVisible()) << "there would be no way back to a hidden window";
    EXPECT_FALSE(t.window.TrayIcon()->isVisible());
}

TEST(TrayAndClipboard, MinimisingHidesIntoTheTrayWhenTheSettingSaysSo) {
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "Hide on" : "Hide off");
        TestWindow t;
        t.settings.hide = hide;
        t.window.UseTrayAvailability([] { return true; });
        t.window.show();
        t.window.showMinimized();
        // The window hides from the loop, once the minimising is done.
        t.loop.RunUntil([&] { return t.window.HiddenToTray(); }, hide ? 2000 : 200);
        EXPECT_EQ(t.window.HiddenToTray(), hide);
    }
}

TEST(TrayAndClipboard, AnAddressCopiedElsewhereFillsTheServerBoxAndConnects) {
    for (const bool copiedHere : {false, true}) {
        SCOPED_TRACE(copiedHere ? "copied in this program" : "copied elsewhere");
        TestWindow t;
        t.settings.captureUrls = true;
        // The uppercase scheme tests how the address is taken. The server box may hold either the
        // lowercased full address or the bare host.
        QGuiApplication::clipboard()->setText("FTP://127.0.0.1:1/pub/");
        // The flag says whether the clipboard change came from this program. If it did, the
        // address must be ignored.
        t.window.ClipboardChanged(copiedHere);
        EXPECT_EQ(t.main.QuickFields().server == "ftp://127.0.0.1:1/pub/" ||
                      t.main.QuickFields().server == "127.0.0.1",
                  !copiedHere)
            << t.main.QuickFields().server;
        // A captured address starts connecting at once, so the session leaves ssDisconnected.
        EXPECT_EQ(t.main.State != ssDisconnected, !copiedHere);
        // Stops the connection attempt before the next case builds a fresh window.
        t.main.Abort();
    }
}

}  // namespace
}  // namespace quillon::test
