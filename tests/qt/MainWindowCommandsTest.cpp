// The window's menu bar, toolbar and quick-connect names: every command of the core's table is
// reachable by its name and enabled by its rule.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <set>
#include <string>

#include "gui/MainWindow.h"
#include "gui/QueueItemModel.h"
#include "qt/TestWindow.h"
#include "session/CommandTable.h"
#include "session/MainForm.h"

namespace quillon::test {
namespace {

// The menu bar's action of that name, searched through every menu.
QAction* MenuBarAction(MainWindow& window, const std::string& name) {
    for (QAction* top : window.menuBar()->actions())
        if (QMenu* menu = top->menu())
            for (QAction* action : menu->actions())
                if (action->objectName().toStdString() == name) return action;
    return nullptr;
}

std::set<std::string> MenuNames(MainWindow& window) {
    std::set<std::string> names;
    for (QAction* top : window.menuBar()->actions())
        names.insert(top->menu()->objectName().toStdString());
    return names;
}

// Two queue entries with the second selected, and a server in the quick-connect box.
void Prepare(TestWindow& t) {
    for (const char* name : {"a", "b"})
        t.main.Queue.Add(
            TQueueEntry{qkFileDownload, std::string("/r/") + name, "1", std::string("/l/") + name});
    t.window.ReloadQueue();
    t.window.QueueView()->selectionModel()->select(
        t.window.QueueModel().index(1, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    t.main.Fields.server = "ftp.example.invalid";
}

TEST(MainWindowCommands, MenuBarHoldsEveryMenuCommandWithItsCaption) {
    TestWindow t;
    EXPECT_EQ(MenuNames(t.window), (std::set<std::string>{"mnuConnection", "mnuEdit", "mnuView",
                                                          "mnuQueue", "mnuSites", "mnuBookmarks"}));
    for (const TCommand& command : Commands()) {
        SCOPED_TRACE(command.name);
        QAction* action = MenuBarAction(t.window, command.name);
        if (command.menu == TCommandMenu::None) {
            EXPECT_EQ(action, nullptr);
            continue;
        }
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(command.caption));
    }
}

TEST(MainWindowCommands, MenuItemsAreEnabledByState) {
    const TSessionState states[] = {ssDisconnected, ssConnecting, ssIdle, ssReceiving};
    struct Row {
        const char* name;
        bool byState[4];  // disconnected, connecting, idle, transfer running
    } rows[] = {
        {"mnuConnect", {true, false, false, false}},
        {"mnuDisconnect", {false, true, true, true}},
        {"mnuReconnect", {false, false, true, true}},
        {"mnuAbort", {false, true, true, true}},
        {"mnuExit", {true, true, true, true}},
        {"mnuRefreshRemote", {false, false, true, false}},
        {"mnuRefreshLocal", {true, true, true, true}},
        {"mnuRemoteParent", {false, false, true, false}},
        {"mnuLocalParent", {true, true, true, false}},
        {"mnuLocalLargeIcons", {true, true, true, true}},
        {"mnuRemoteDetails", {true, true, true, true}},
        {"queDelete", {true, true, true, true}},
        {"queClear", {true, true, true, false}},
        {"queMoveTop", {true, true, true, true}},
        {"queSaveQueue", {true, true, true, true}},
        {"queLoadQueue", {true, true, true, true}},
    };
    for (size_t i = 0; i < std::size(states); ++i) {
        TestWindow t;
        Prepare(t);
        t.main.SetState(states[i]);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " in state " + std::to_string(states[i]));
            QAction* action = MenuBarAction(t.window, row.name);
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->isEnabled(), row.byState[i]);
        }
    }
}

TEST(MainWindowCommands, QueueItemsFollowTheListsSelection) {
    TestWindow t;
    Prepare(t);
    t.main.SetState(ssIdle);
    EXPECT_TRUE(MenuBarAction(t.window, "queMoveTop")->isEnabled());
    t.window.QueueView()->selectAll();
    EXPECT_FALSE(MenuBarAction(t.window, "queMoveTop")->isEnabled());
    EXPECT_TRUE(MenuBarAction(t.window, "queDelete")->isEnabled());
}

TEST(MainWindowCommands, MenuItemsRunTheirCommands) {
    TestWindow t;
    Prepare(t);
    t.main.SetState(ssIdle);
    MenuBarAction(t.window, "mnuRemoteList")->trigger();
    EXPECT_EQ(t.window.ViewStyle(true), MainWindow::kViewList);
    MenuBarAction(t.window, "mnuLocalSmallIcons")->trigger();
    EXPECT_EQ(t.window.ViewStyle(false), MainWindow::kViewSmallIcons);
    MenuBarAction(t.window, "queDelete")->trigger();
    ASSERT_EQ(t.main.Queue.Count(), 1u);
    EXPECT_EQ(t.main.Queue.Entries()[0].Source, "/r/a");
}

TEST(MainWindowCommands, TheLinkSwitchIsCheckedAndTheTypeDialogsOpen) {
    TestWindow t;
    t.window.RestoreLayout(t.ini, true);
    QAction* resolve = MenuBarAction(t.window, "mnuResolveFile");
    ASSERT_NE(resolve, nullptr);
    EXPECT_TRUE(resolve->isCheckable());
    EXPECT_FALSE(resolve->isChecked());
    resolve->trigger();
    EXPECT_TRUE(resolve->isChecked());
    EXPECT_TRUE(t.main.RemoteRules.ResolveFile);
    for (const auto& [item, caption] :
         {std::pair<const char*, const char*>{"mnuAsciiTypes", "ASCII 类型"},
          std::pair<const char*, const char*>{"mnuRenameTypes", "重命名类型"}}) {
        SCOPED_TRACE(item);
        QString opened;
        QTimer::singleShot(0, [&] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                opened = dialog->windowTitle();
                dialog->close();
            }
        });
        MenuBarAction(t.window, item)->trigger();
        EXPECT_EQ(opened, QString::fromUtf8(caption));
    }
}

TEST(MainWindowCommands, TheTransferModeSwitchCyclesOnEachClick) {
    TestWindow t;
    auto* mode = t.window.findChild<QToolButton*>("pnlTransferMode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->toolTip(), QString::fromUtf8("传输模式(点击此处更改)"));
    QStringList shown{mode->text()};
    for (int click = 0; click < 3; ++click) {
        mode->click();
        shown << mode->text();
    }
    EXPECT_EQ(shown, (QStringList{QString::fromUtf8("自动"), "ASCII", QString::fromUtf8("二进制"),
                                  QString::fromUtf8("自动")}));
}

TEST(MainWindowCommands, ToolbarShowsTheMostUsedCommandsWithPlainTooltips) {
    TestWindow t;
    QToolBar* toolbar = t.window.ToolBar();
    ASSERT_NE(toolbar, nullptr);
    const std::pair<const char*, const char*> buttons[] = {
        {"mnuConnect", "连接"},
        {"mnuDisconnect", "断开"},
        {"mnuAbort", "中断"},
        {"mnuRefreshRemote", "刷新远程"},
        {"mnuRefreshLocal", "刷新本地"},
        {"ToolButton7", "上级目录"},
    };
    for (const auto& [name, tip] : buttons) {
        SCOPED_TRACE(name);
        auto* button = toolbar->findChild<QToolButton*>(name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(tip));
        EXPECT_FALSE(button->icon().isNull());
    }
    auto* styles = toolbar->findChild<QToolButton*>("ViewStyleButton");
    ASSERT_NE(styles, nullptr);
    EXPECT_EQ(styles->menu()->actions().size(), 8);
}

TEST(MainWindowCommands, ToolbarFollowsTheShowToolbarSetting) {
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        TestWindow t;
        t.ini.WriteBool("Setup", "ShowToolbar", shown);
        t.window.RestoreLayout(t.ini, false);
        EXPECT_EQ(t.window.ToolBar()->isHidden(), !shown);
    }
}

TEST(MainWindowCommands, ToolbarParentButtonGoesUpInTheLocalPane) {
    TestWindow t;
    t.main.SetState(ssDisconnected);
    const std::string start = t.main.LocalDirectory;
    ASSERT_GT(start.size(), 1u);
    t.window.ToolBar()->findChild<QToolButton*>("ToolButton7")->click();
    EXPECT_LT(t.main.LocalDirectory.size(), start.size());
    EXPECT_EQ(start.rfind(t.main.LocalDirectory, 0), 0u);
}

TEST(MainWindowCommands, QuickConnectControlsHaveAccessibleNamesAndTooltips) {
    TestWindow t;
    const std::pair<QWidget*, const char*> controls[] = {
        {t.window.ServerBox(), "FTP 服务器"}, {t.window.UserBox(), "用户名"},
        {t.window.PasswordBox(), "密码"},     {t.window.PortBox(), "端口"},
        {t.window.ConnectButton(), "连接"},   {t.window.DisconnectButton(), "断开"},
        {t.window.AbortButton(), "中断"},
    };
    for (const auto& [widget, name] : controls) {
        SCOPED_TRACE(name);
        EXPECT_EQ(widget->accessibleName(), QString::fromUtf8(name));
        EXPECT_EQ(widget->toolTip(), QString::fromUtf8(name));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(name));
    }
}

}  // namespace
}  // namespace quillon::test
