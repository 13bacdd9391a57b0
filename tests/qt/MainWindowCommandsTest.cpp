// The window's menu bar, toolbar and quick-connect names: every command of the core's table is
// reachable by its name and enabled by its rule.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "gui/MainWindow.h"
#include "gui/PaneItemModel.h"
#include "gui/QueueItemModel.h"
#include "gui/WinConsole.h"
#include "qt/DialogControls.h"
#include "qt/TestWindow.h"
#include "session/CommandTable.h"
#include "session/MainForm.h"

namespace quillon::test {
namespace {

// Depth-first search by object name: each action is checked before its submenu is entered, so the
// first match in menu order wins; null when nothing matches.
QAction* ActionIn(QMenu* menu, const std::string& name) {
    for (QAction* action : menu->actions()) {
        if (action->objectName().toStdString() == name) return action;
        if (QMenu* submenu = action->menu())
            if (QAction* found = ActionIn(submenu, name)) return found;
    }
    return nullptr;
}

// The menu bar's action of that name, searched through every menu and submenu.
QAction* MenuBarAction(MainWindow& window, const std::string& name) {
    // Top-level bar entries without a menu are skipped.
    for (QAction* top : window.menuBar()->actions())
        if (QMenu* menu = top->menu())
            if (QAction* action = ActionIn(menu, name)) return action;
    return nullptr;
}

// Commands of the menu bar (the others are the toolbar's, the tray icon's and automation's).
bool InMenuBar(const TCommand& command) {
    // Any placement other than none or the tray puts the command in the menu bar.
    return command.menu != TCommandMenu::None && command.menu != TCommandMenu::Tray;
}

// Object names of the bar's top-level menus; each top-level action is expected to carry a menu.
std::set<std::string> MenuNames(MainWindow& window) {
    std::set<std::string> names;
    for (QAction* top : window.menuBar()->actions())
        names.insert(top->menu()->objectName().toStdString());
    return names;
}

// Display text of column 0 for each row of the local model, in view order, so the ".." row is
// included.
std::vector<std::string> LocalCaptions(TestWindow& t) {
    std::vector<std::string> captions;
    for (int row = 0; row < t.window.LocalModel().rowCount(); ++row)
        captions.push_back(t.window.LocalModel()
                               .data(t.window.LocalModel().index(row, 0))
                               .toString()
                               .toStdString());
    return captions;
}

// Two files in the local pane ordered by size, "..", b.txt and a.doc, the pane in use, with a.doc
// selected.
void FillLocalPane(TestWindow& t) {
    t.dir.Write("pane/b.txt", "1");
    t.dir.Write("pane/a.doc", "12");
    // b.txt holds one byte and a.doc two, so sorting by size puts b.txt before a.doc, with ".."
    // kept on top as asserted.
    t.main.ApplySortState(1, true, 0, true);
    ASSERT_TRUE(t.main.LocalPathChosen(t.dir.File("pane")));
    ASSERT_EQ(LocalCaptions(t), (std::vector<std::string>{"..", "b.txt", "a.doc"}));
    // Row 2 is a.doc; ClearAndSelect with Rows drops any earlier selection and takes the whole
    // row.
    t.window.LocalPane()->selectionModel()->select(
        t.window.LocalModel().index(2, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    t.main.PaneUsed(false);
}

// Selected row numbers of the local view, sorted so they compare equal to a literal list.
std::vector<int> LocalSelectedRows(TestWindow& t) {
    std::vector<int> rows;
    for (const QModelIndex& index : t.window.LocalPane()->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Two queue entries with the second selected, and a server in the quick-connect box.
void Prepare(TestWindow& t) {
    FillLocalPane(t);
    // Two downloads, /r/a to /l/a and /r/b to /l/b; the view is reloaded before row 1, the /r/b
    // entry, is selected.
    for (const char* name : {"a", "b"})
        t.main.Enqueue(
            TQueueEntry{qkFileDownload, std::string("/r/") + name, "1", std::string("/l/") + name});
    t.window.ReloadQueue();
    t.window.QueueView()->selectionModel()->select(
        t.window.QueueModel().index(1, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    t.main.ServerTextEdited("ftp.example.invalid");
}

TEST(MainWindowCommands, MenuBarHoldsEveryMenuCommandWithItsCaption) {
    TestWindow t;
    // The bar must hold exactly these eight menus; each command of the table is then checked both
    // ways: absent from the bar if its menu is none or tray, otherwise present with its caption as
    // text.
    EXPECT_EQ(MenuNames(t.window),
              (std::set<std::string>{"mnuConnection", "mnuEdit", "mnuView", "mnuQueue", "mnuSites",
                                     "mnuBookmarks", "mnuTools", "mnuOptions"}));
    for (const TCommand& command : Commands()) {
        SCOPED_TRACE(command.name);
        QAction* action = MenuBarAction(t.window, command.name);
        if (!InMenuBar(command)) {
            EXPECT_EQ(action, nullptr);
            continue;
        }
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(command.caption));
    }
}

// The rules themselves are the command table's (tested there, state by state); here every menu
// item of the window must follow its rule in each state.
TEST(MainWindowCommands, MenuItemsFollowTheirRulesInEachState) {
    for (const TSessionState state : {ssDisconnected, ssConnecting, ssIdle, ssReceiving}) {
        // Each state gets a fresh, prepared window, so one state's changes cannot carry into the
        // next.
        TestWindow t;
        Prepare(t);
        t.main.SetState(state);  // the window hears of it and checks its items again
        for (const TCommand& command : Commands()) {
            if (!InMenuBar(command)) continue;
            SCOPED_TRACE(std::string(command.name) + " in state " + std::to_string(state));
            QAction* action = MenuBarAction(t.window, command.name);
            ASSERT_NE(action, nullptr);
            // The core's rule, evaluated on the same controller, gives the expected state of the
            // window's action.
            EXPECT_EQ(action->isEnabled(), command.enabled(t.main));
        }
    }
}

TEST(MainWindowCommands, QueueItemsFollowTheListsSelection) {
    TestWindow t;
    Prepare(t);
    t.main.SetState(ssIdle);
    // With only the second entry selected it can move to the top; once every entry is selected the
    // move is off, while delete stays on.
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
    // Delete removes the selected second entry, leaving only /r/a.
    MenuBarAction(t.window, "queDelete")->trigger();
    ASSERT_EQ(t.main.Queue().Count(), 1u);
    EXPECT_EQ(t.main.Queue().Entries()[0].Source, "/r/a");
}

TEST(MainWindowCommands, TheLinkSwitchIsCheckedAndTheTypeDialogsOpen) {
    TestWindow t;
    t.window.RestoreLayout(t.ini, true);
    QAction* resolve = MenuBarAction(t.window, "mnuResolveFile");
    ASSERT_NE(resolve, nullptr);
    EXPECT_TRUE(resolve->isCheckable());
    EXPECT_FALSE(resolve->isChecked());
    // Triggering the checkable action both checks it and sets ResolveFile in the remote pane's
    // rules.
    resolve->trigger();
    EXPECT_TRUE(resolve->isChecked());
    EXPECT_TRUE(t.main.Panes().RemoteRules.ResolveFile);
    for (const auto& [item, caption] :
         {std::pair<const char*, const char*>{"mnuAsciiTypes", "ASCII 类型"},
          std::pair<const char*, const char*>{"mnuRenameTypes", "重命名类型"}}) {
        SCOPED_TRACE(item);
        QString opened;
        // Records the title of whatever dialog the item opens, so it can be compared with the
        // expected caption for each item.
        AnswerModal<QDialog>([&](QDialog& dialog) { opened = dialog.windowTitle(); },
                             [&] { MenuBarAction(t.window, item)->trigger(); });
        EXPECT_EQ(opened, QString::fromUtf8(caption));
    }
}

TEST(MainWindowCommands, TheTransferModeSwitchCyclesOnEachClick) {
    TestWindow t;
    auto* mode = t.window.findChild<QToolButton*>("pnlTransferMode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->toolTip(), QString::fromUtf8("传输模式(点击此处更改)"));
    QStringList shown{mode->text()};
    // Three clicks from the start give four captions; the last equals the first, so the switch
    // cycles through three modes.
    for (int click = 0; click < 3; ++click) {
        mode->click();
        shown << mode->text();
    }
    // Binary first when nothing is stored.
    EXPECT_EQ(shown, (QStringList{QString::fromUtf8("二进制"), QString::fromUtf8("自动"), "ASCII",
                                  QString::fromUtf8("二进制")}));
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
    // The view-style button carries a drop-down menu of eight entries.
    EXPECT_EQ(styles->menu()->actions().size(), 8);
}

TEST(MainWindowCommands, ToolbarFollowsTheShowToolbarSetting) {
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        TestWindow t;
        // The setting is written before RestoreLayout reads it, each value in a fresh window.
        t.ini.WriteBool("Setup", "ShowToolbar", shown);
        t.window.RestoreLayout(t.ini, false);
        EXPECT_EQ(t.window.ToolBar()->isHidden(), !shown);
    }
}

TEST(MainWindowCommands, ToolbarParentButtonGoesUpInTheLocalPane) {
    TestWindow t;
    t.main.SetState(ssDisconnected);
    const std::string start = t.main.LocalDirectory();
    ASSERT_GT(start.size(), 1u);
    // ToolButton7 is the parent-directory button; going up must give a shorter path.
    t.window.ToolBar()->findChild<QToolButton*>("ToolButton7")->click();
    EXPECT_LT(t.main.LocalDirectory().size(), start.size());
    // rfind with position 0 only matches at the start, so this checks that the old path begins
    // with the new directory.
    EXPECT_EQ(start.rfind(t.main.LocalDirectory(), 0), 0u);
}

TEST(MainWindowCommands, QuickConnectControlsHaveAccessibleNamesAndTooltips) {
    TestWindow t;
    const std::pair<QWidget*, const char*> controls[] = {
        // Not the name of the sites button beside it: the two are told apart by ear.
        {t.window.ServerBox(), "服务器地址"}, {t.window.UserBox(), "用户名"},
        {t.window.PasswordBox(), "密码"},     {t.window.PortBox(), "端口"},
        {t.window.ConnectButton(), "连接"},   {t.window.DisconnectButton(), "断开"},
        {t.window.AbortButton(), "中断"},
    };
    // Each control's accessible name, its tooltip and the name reported through the accessibility
    // interface must all be the same text.
    for (const auto& [widget, name] : controls) {
        SCOPED_TRACE(name);
        EXPECT_EQ(widget->accessibleName(), QString::fromUtf8(name));
        EXPECT_EQ(widget->toolTip(), QString::fromUtf8(name));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(name));
        // The boxes show their name while empty: there is no label beside them.
        if (auto* box = qobject_cast<QLineEdit*>(widget)) {
            EXPECT_EQ(box->placeholderText(), QString::fromUtf8(name));
        }
    }
}

TEST(MainWindowCommands, EachPanesPopupHoldsItsCommandsSharedWithTheMenuBar) {
    TestWindow t;
    for (const bool remote : {false, true}) {
        SCOPED_TRACE(remote ? "remote" : "local");
        QMenu* popup = t.window.PanePopupMenu(remote);
        ASSERT_NE(popup, nullptr);
        std::set<std::string> listed;
        for (QAction* action : popup->actions()) {
            // Separators carry no command and are skipped.
            if (action->isSeparator()) continue;
            listed.insert(action->objectName().toStdString());
            // The popup must reuse the bar's QAction object itself, so its enabled state follows a
            // single rule.
            EXPECT_EQ(MenuBarAction(t.window, action->objectName().toStdString()), action)
                << "one action, one rule";
        }
        std::set<std::string> expected;
        // Expected entries are the commands whose popups bitmask has this pane's flag.
        for (const TCommand& command : Commands())
            if (command.popups & (remote ? kRemotePopup : kLocalPopup))
                expected.insert(command.name);
        EXPECT_EQ(listed, expected);
        QTreeView* pane = remote ? t.window.RemotePane() : t.window.LocalPane();
        // With CustomContextMenu the view emits customContextMenuRequested instead of showing a
        // default menu, and the window opens its own popup.
        EXPECT_EQ(pane->contextMenuPolicy(), Qt::CustomContextMenu) << "reachable by the menu key";
    }
}

TEST(MainWindowCommands, APanesPopupActsOnThatPane) {
    TestWindow t;
    FillLocalPane(t);
    // The remote pane is marked in use first, so the next check shows that the popup switched it
    // to local.
    t.main.PaneUsed(true);
    // The pop-up opened on the local pane makes it the pane in use.
    emit t.window.LocalPane()->customContextMenuRequested(QPoint(2, 2));
    EXPECT_FALSE(t.main.ActivePaneRemote());
    t.window.PanePopupMenu(false)->close();
    QAction* selectAll = MenuBarAction(t.window, "popSelect");
    ASSERT_TRUE(selectAll->isEnabled());
    // Select All takes rows 1 and 2 but not row 0, the ".." entry; the view's selection and the
    // core's LocalView selection must agree.
    selectAll->trigger();
    EXPECT_EQ(LocalSelectedRows(t), (std::vector<int>{1, 2})) << "all but the parent row";
    EXPECT_EQ(t.main.Panes().LocalView.SelectedIndexes(), (std::vector<size_t>{1, 2}));
    EXPECT_TRUE(t.window.LocalCountPanel()->text().contains(QString::fromUtf8("已选定")));
    // Inverting when both files are selected leaves nothing selected, since ".." is not taken
    // either.
    MenuBarAction(t.window, "popInvertAll")->trigger();
    EXPECT_TRUE(LocalSelectedRows(t).empty());
    // Sorting by name puts a.doc before b.txt, reversing the size order set up earlier.
    MenuBarAction(t.window, "popName")->trigger();
    EXPECT_EQ(LocalCaptions(t), (std::vector<std::string>{"..", "a.doc", "b.txt"}));
}

TEST(MainWindowCommands, PaneCommandsFollowThePanesRowsAndSelectionAtOnce) {
    TestWindow t;
    QAction* selectAll = MenuBarAction(t.window, "popSelect");
    QAction* addQueue = MenuBarAction(t.window, "mnuAddQueue");
    // The remote pane in use with no session has no rows, so Select All is off.
    t.main.PaneUsed(true);
    EXPECT_FALSE(selectAll->isEnabled()) << "an empty pane: no session";
    std::filesystem::create_directory(t.dir.File("pane"));
    ASSERT_TRUE(t.main.LocalPathChosen(t.dir.File("pane")));
    t.main.PaneUsed(false);
    t.dir.Write("pane/a.txt", "1");
    // Refreshing shows the new file; Select All turns on from the rows alone, while Add to Queue
    // waits for a selection, and both change without an explicit UpdateControls call.
    t.main.RefreshLocal();
    ASSERT_EQ(LocalCaptions(t), (std::vector<std::string>{"..", "a.txt"}));
    EXPECT_TRUE(selectAll->isEnabled());
    EXPECT_FALSE(addQueue->isEnabled());
    t.window.LocalPane()->selectionModel()->select(
        t.window.LocalModel().index(1, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(addQueue->isEnabled());
}

TEST(MainWindowCommands, PaneShortcutsWorkInThePanesOnly) {
    TestWindow t;
    QAction* selectAll = MenuBarAction(t.window, "popSelect");
    ASSERT_EQ(selectAll->shortcut(), QKeySequence("Ctrl+A"));
    // WidgetWithChildrenShortcut makes Ctrl+A fire only while focus is in a widget holding the
    // action, so the action is added to each of the four pane views but not to the queue view.
    EXPECT_EQ(selectAll->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    for (QWidget* list :
         {static_cast<QWidget*>(t.window.LocalPane()), static_cast<QWidget*>(t.window.RemotePane()),
          static_cast<QWidget*>(t.window.LocalIconView()),
          static_cast<QWidget*>(t.window.RemoteIconView())})
        EXPECT_TRUE(list->actions().contains(selectAll)) << list->objectName().toStdString();
    EXPECT_FALSE(t.window.QueueView()->actions().contains(selectAll));
}

TEST(MainWindowCommands, GroupSelectAsksWithItsBoxAndSelectsTheMatches) {
    TestWindow t;
    FillLocalPane(t);
    t.window.LocalPane()->clearSelection();
    QString title, prompt;
    AnswerModal<QInputDialog>(
        [&](QInputDialog& box) {
            title = box.windowTitle();
            prompt = box.labelText();
            box.setTextValue("*.txt");
            box.accept();
        },
        [&] { MenuBarAction(t.window, "mnuGroupSelect")->trigger(); });
    EXPECT_EQ(title, QString::fromUtf8("组选择"));
    EXPECT_EQ(prompt, QString::fromUtf8("输入选择条件"));
    // Only b.txt, row 1, matches.
    EXPECT_EQ(LocalSelectedRows(t), std::vector<int>{1});
}

TEST(MainWindowCommands, ViewSwitchesShowAndHideTheirPartsAndAreKept) {
    // Each case names the menu command, its settings key under Setup, and a probe that reads
    // whether the part is shown now.
    struct Case {
        const char* command;
        const char* key;
        std::function<bool(MainWindow&)> shown;
    } cases[] = {
        {"mnuShowInfoPanel", "ShowInfoPanel", [](MainWindow& w) { return w.InfoPanelShown(); }},
        {"mnuShowQueue", "ShowQueue", [](MainWindow& w) { return !w.QueueView()->isHidden(); }},
        {"mnuShowToolbar", "ShowToolbar", [](MainWindow& w) { return !w.ToolBar()->isHidden(); }},
        {"mnuShowLinks", "ShowLinks",
         [](MainWindow& w) { return w.Controller().Panes().RemoteRules.ShowLinks; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        TestWindow t;
        // After restoring with defaults, each part starts shown and its action checked.
        t.window.RestoreLayout(t.ini, true);
        QAction* action = MenuBarAction(t.window, c.command);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isCheckable());
        EXPECT_TRUE(c.shown(t.window));
        EXPECT_TRUE(action->isChecked());
        action->trigger();
        EXPECT_FALSE(c.shown(t.window));
        EXPECT_FALSE(action->isChecked());
        // Closing the window stores the settings; reading with a default of true proves that false
        // was written.
        t.window.close();
        EXPECT_FALSE(t.ini.ReadBool("Setup", c.key, true));
    }
}

TEST(MainWindowCommands, TheInformationPanelFollowsItsSetting) {
    TestWindow t;
    t.ini.WriteBool("Setup", "ShowInfoPanel", false);
    t.window.RestoreLayout(t.ini, false);
    EXPECT_FALSE(t.window.InfoPanelShown());
    EXPECT_TRUE(t.window.LocalCountPanel()->isHidden());
    EXPECT_TRUE(t.window.RemoteCountPanel()->isHidden());
}

TEST(MainWindowCommands, EveryMenuCanBeWorkedFromTheKeyboard) {
    TestWindow t;
    // Both pane popups and the queue popup are checked along with every top-level menu.
    std::vector<QMenu*> menus{t.window.PanePopupMenu(false), t.window.PanePopupMenu(true),
                              t.window.QueuePopupMenu()};
    std::set<QChar> titles;
    for (QAction* top : t.window.menuBar()->actions()) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(top->text());
        EXPECT_FALSE(mnemonic.isEmpty()) << top->text().toStdString();
        // The character after the first '&' is the menu's mnemonic letter, for example 'F' in
        // "&File"; the set rejects a letter used by two menus.
        EXPECT_TRUE(titles.insert(top->text().at(top->text().indexOf('&') + 1)).second)
            << "two menus share " << top->text().toStdString();
        menus.push_back(top->menu());
    }
    for (QMenu* menu : menus) {
        SCOPED_TRACE(menu->objectName().toStdString());
        std::set<int> keys;
        for (QAction* action : menu->actions()) {
            // Bookmark entries and the home-directory item are exempt from the mnemonic check.
            if (action->isSeparator() || action->objectName().startsWith("mnuBookmark")) continue;
            if (action->objectName() == "mnuHomeDirectory") continue;
            const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
            ASSERT_FALSE(mnemonic.isEmpty()) << action->text().toStdString();
            // toCombined() joins key and modifiers into one int, so two items with the same
            // mnemonic collide in the set.
            EXPECT_TRUE(keys.insert(mnemonic[0].toCombined()).second)
                << "mnemonic used twice: " << action->text().toStdString();
        }
        // Screen readers read each item by its caption.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(menu);
        ASSERT_NE(accessible, nullptr);
        // Equal counts, separators included, let child i of the accessible menu be matched with
        // action i.
        ASSERT_EQ(accessible->childCount(), menu->actions().size());
        for (int i = 0; i < accessible->childCount(); ++i) {
            QAction* action = menu->actions()[i];
            if (action->isSeparator()) continue;
            EXPECT_FALSE(accessible->child(i)->text(QAccessible::Name).isEmpty())
                << action->objectName().toStdString();
        }
    }
}

TEST(MainWindowCommands, TheSitesButtonIsNamedAndOpensTheSitesMenu) {
    TestWindow t;
    auto* button = t.window.findChild<QPushButton*>("btnServerList");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), QString::fromUtf8("FTP 服务器"));
    EXPECT_EQ(button->menu(), t.window.SitesPopupMenu());
}

TEST(MainWindowCommands, TheWindowsPartsHaveNamesAndTabWalksThemInOrder) {
    TestWindow t;
    MainWindow& w = t.window;
    const std::pair<QWidget*, const char*> parts[] = {
        {w.LocalPane(), "本地文件"},     {w.RemotePane(), "远程文件"},
        {w.LocalIconView(), "本地文件"}, {w.RemoteIconView(), "远程文件"},
        {w.LocalPathBox(), "本地路径"},  {w.RemotePathBox(), "远程路径"},
        {w.QueueView(), "传输队列"},     {w.LogView(), "日志"},
    };
    for (const auto& [widget, name] : parts) {
        SCOPED_TRACE(name);
        EXPECT_EQ(widget->accessibleName(), QString::fromUtf8(name));
        // On this platform a drop-down box speaks its current item; its name is a relation.
        if (qobject_cast<QComboBox*>(widget)) continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(name));
    }
    // The count lines and the transfer-mode switch are read by what they show.
    auto* mode = w.findChild<QToolButton*>("pnlTransferMode");
    ASSERT_NE(mode, nullptr);
    const std::pair<QWidget*, const char*> shown[] = {
        {w.LocalCountPanel(), "本地信息"},
        {w.RemoteCountPanel(), "远程信息"},
        {mode, "传输模式"},
    };
    // For the count labels and the mode switch, the accessible name is the text shown now and the
    // description holds the fixed label.
    for (const auto& [widget, description] : shown) {
        SCOPED_TRACE(description);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        const QString text = widget == mode ? mode->text() : qobject_cast<QLabel*>(widget)->text();
        EXPECT_EQ(accessible->text(QAccessible::Name), text);
        EXPECT_EQ(accessible->text(QAccessible::Description), QString::fromUtf8(description));
    }
    const std::vector<QWidget*> order = {w.findChild<QPushButton*>("btnServerList"),
                                         w.ServerBox(),
                                         w.UserBox(),
                                         w.PasswordBox(),
                                         w.PortBox(),
                                         w.ConnectButton(),
                                         w.DisconnectButton(),
                                         w.AbortButton(),
                                         w.LocalPathBox(),
                                         w.LocalPane(),
                                         w.RemotePathBox(),
                                         w.RemotePane(),
                                         w.LogView(),
                                         w.QueueView()};
    std::vector<QWidget*> walked;
    QWidget* at = order.front();
    // Follows the focus chain from the sites button, recording the first visit of each listed
    // widget and ignoring all others; the chain is circular, so the 1000-step bound ends the walk
    // if some widget is never reached.
    for (int step = 0; step < 1000 && walked.size() < order.size(); ++step) {
        if (std::find(order.begin(), order.end(), at) != order.end() &&
            std::find(walked.begin(), walked.end(), at) == walked.end())
            walked.push_back(at);
        at = at->nextInFocusChain();
    }
    // Equality with the list proves both that every widget is reached and that they come in this
    // order.
    EXPECT_EQ(walked, order);
}

// Whichever command connects, the server box's list offers the new connection at once.
TEST(MainWindowCommands, ConnectingFromTheMenuAddsTheServerToTheBoxsList) {
    TestWindow t;
    ASSERT_EQ(t.window.ServerBox()->count(), 0);
    t.window.Controller().ServerTextEdited("127.0.0.1:1");  // refused: nothing to wait for
    QAction* connect = MenuBarAction(t.window, "mnuConnect");
    // Controls are refreshed so the action's enabled state reflects the typed server before it is
    // checked.
    t.window.UpdateControls();
    ASSERT_TRUE(connect->isEnabled());
    connect->trigger();
    // The box lists the address right after the trigger, before the refused connection has ended.
    ASSERT_EQ(t.window.ServerBox()->count(), 1);
    EXPECT_TRUE(t.window.ServerBox()->itemText(0).contains("127.0.0.1"));
    // Waits for the connection attempt to end so the window is not torn down while connecting.
    t.loop.RunUntil([&] { return t.window.Controller().State == ssDisconnected; }, 5000);
}

TEST(MainWindowCommands, ClearingTheHistoryEmptiesTheServerBoxsList) {
    TestWindow t;
    t.history.RecordHistory(true, "ftp.example.invalid", "anonymous", "", "21");
    // HistoryChanged makes the window reload the box from the recorded history.
    t.window.HistoryChanged();
    ASSERT_EQ(t.window.ServerBox()->count(), 1);
    QAction* clear = MenuBarAction(t.window, "mnuClearHistory");
    t.window.UpdateControls();
    ASSERT_TRUE(clear->isEnabled());
    clear->trigger();
    EXPECT_EQ(t.window.ServerBox()->count(), 0);
    // With the history empty, the clear item turns itself off.
    EXPECT_FALSE(clear->isEnabled());
}

}  // namespace
}  // namespace quillon::test
