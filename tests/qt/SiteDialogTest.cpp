// The site manager dialog offscreen: its controls, what they enable, what they write, the chooser
// layout, and the main window's long sites menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <set>

#include "gui/SiteDialog.h"
#include "qt/DialogControls.h"
#include "qt/TestWindow.h"
#include "sites/ScriptedAsker.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

// Keys typed into a box, as the user types them.
void TypeInto(QWidget* box, const QString& text) {
    // Each character goes in as a key press carrying that text with key code 0. The line edit
    // inserts it through its normal key handling and emits textEdited, which setText does not
    // emit.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

// Stores groups of sites whose server is never there (port 1 of this machine): a connect to one
// fails at once. remoteDir: every site's remote folder.
void StoreUnreachableSites(
    SiteStore& store, const std::vector<std::pair<std::string, std::vector<std::string>>>& groups,
    const std::string& remoteDir = "") {
    // One SiteRecord is reused with only host, port and remoteDir set, so every stored site gets
    // the same fields.
    SiteRecord site;
    site.host = "127.0.0.1";
    site.port = "1";
    site.remoteDir = remoteDir;
    std::vector<std::string> names;
    for (const auto& [group, sites] : groups) {
        names.push_back(group);
        // Each site is written before its group lists it. The list of group names is written once
        // at the end, in the order given.
        for (const auto& name : sites) store.WriteSite(name, site);
        store.WriteGroupSites(group, sites);
    }
    store.WriteGroups(names);
}

// The fixture holds a temporary folder with the site store, a scripted asker that the dialog uses
// for questions and messages, and a count of rebuild callbacks. Two sites, alpha and beta, are
// stored in group g.
struct DialogStore {
    TempDir dir;
    SiteStore store{dir.File("sites.ini"), dir.File("stats.dat")};
    ScriptedAsker asker;
    int rebuilds = 0;

    DialogStore() {
        // site is reused, so beta keeps alpha's options string and gains its own host and
        // remoteDir "/incoming".
        SiteRecord site;
        site.host = "a.example.com";
        site.options = "300000000000000";
        store.WriteSite("alpha", site);
        site.host = "b.example.com";
        site.remoteDir = "/incoming";
        store.WriteSite("beta", site);
        store.WriteGroups({"g"});
        store.WriteGroupSites("g", {"alpha", "beta"});
    }
    // The lambda counts each rebuild the dialog requests; tests read this count to see whether a
    // store change reached the caller. autoSave is passed straight to the dialog.
    std::unique_ptr<TfrmSite> Open(TfrmSite::Mode mode = TfrmSite::Mode::Manage,
                                   bool autoSave = true) {
        return std::make_unique<TfrmSite>(
            store, autoSave, [this] { ++rebuilds; }, mode, &asker);
    }
};

TEST(SiteDialog, ControlsCaptionsAndPages) {
    DialogStore d;
    auto dialog = d.Open();
    EXPECT_EQ(dialog->windowTitle(), Utf8("站点管理器"));
    auto* tabs = Find<QTabWidget>(*dialog, "tabSiteInfo");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), Utf8("常规"));
    EXPECT_EQ(tabs->tabText(1), Utf8("高级"));
    EXPECT_EQ(tabs->tabText(2), Utf8("站点状态"));
    // Each button is listed by object name with its caption. ASSERT_NE ends that button's check
    // before a null dereference, and SCOPED_TRACE names the failing button.
    const std::pair<const char*, const char*> buttons[] = {
        {"btnAddGroup", "添加组(&D)"}, {"btnDeleteGroup", "删除组(&E)"},
        {"btnImportSite", "导入(&I)"}, {"btnAddSite", "添加站点"},
        {"btnDeleteSite", "删除站点"}, {"btnConnect", "连接(&O)"},
        {"btnExit", "退出(&X)"},       {"btnSave", "应用(&A)"},
        {"btnResetStats", "重置(&R)"}};
    for (const auto& [name, caption] : buttons) {
        SCOPED_TRACE(name);
        auto* button = Find<QPushButton>(*dialog, name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), Utf8(caption));
    }
    EXPECT_TRUE(Find<QPushButton>(*dialog, "btnConnect")->isDefault());
    // Every per-site option box is tristate, so it has a partially checked state besides on and
    // off.
    for (const char* name : {"chkAntiIdle", "chkLog", "chkShowhidden", "chkRestoreState",
                             "chkUsePasv", "chkUseAppe", "chkResume"})
        EXPECT_TRUE(Find<QCheckBox>(*dialog, name)->isTristate()) << name;
    EXPECT_EQ(Find<QCheckBox>(*dialog, "chkResume")->text(), Utf8("站点支持续传"));
    auto* types = Find<QComboBox>(*dialog, "cboServerType");
    // The list has 23 server types; only the first and the last are pinned here.
    ASSERT_EQ(types->count(), 23);
    EXPECT_EQ(types->itemText(0), Utf8("自动侦测"));
    EXPECT_EQ(types->itemText(22), "Netware");
    auto* modes = Find<QComboBox>(*dialog, "grpTransMode");
    EXPECT_EQ(modes->itemText(3), Utf8("(用户预设)"));
    // The dialog opens on alpha, the first site of the first group, so its host fills the server
    // box. The site name box is read-only.
    EXPECT_EQ(Find<QLineEdit>(*dialog, "txtServer")->text(), "a.example.com");
    EXPECT_TRUE(Find<QLineEdit>(*dialog, "txtSiteName")->isReadOnly());
    EXPECT_EQ(Find<QLabel>(*dialog, "lblLastConnect")->text(), Utf8("未知"));
}

TEST(SiteDialog, TypingEnablesSaveAndTheBoxesWriteTheOptions) {
    DialogStore d;
    auto dialog = d.Open();
    // The dialog is shown because isVisible is false for every widget of a hidden window.
    dialog->show();
    auto* save = Find<QPushButton>(*dialog, "btnSave");
    EXPECT_TRUE(save->isVisible());
    EXPECT_FALSE(save->isEnabled());
    TypeInto(Find<QLineEdit>(*dialog, "txtLocalPath"), "/tmp");
    EXPECT_FALSE(save->isEnabled()) << "the local path alone is no change";
    auto* retry = Find<QLineEdit>(*dialog, "txtRetry");
    TypeInto(retry, "5");
    // Typing the retry count is what enables Save.
    EXPECT_TRUE(save->isEnabled());
    auto* antiIdle = Find<QCheckBox>(*dialog, "chkAntiIdle");
    EXPECT_EQ(antiIdle->checkState(), Qt::PartiallyChecked) << "use the global setting";
    // In Qt's tristate cycle, PartiallyChecked steps to Checked on a click.
    antiIdle->click();
    EXPECT_EQ(antiIdle->checkState(), Qt::Checked);
    Find<QCheckBox>(*dialog, "chkSKey")->click();
    // After Save, the stored record holds the retry count, the local path and both box changes,
    // and Save disables again. The options string is compared whole against the expected value.
    save->click();
    EXPECT_FALSE(save->isEnabled());
    const SiteRecord site = d.store.ReadSite("alpha");
    EXPECT_EQ(site.options, "310000000010000");
    EXPECT_EQ(site.retry, "5");
    EXPECT_EQ(site.localDir, "/tmp");

    auto* anonymous = Find<QCheckBox>(*dialog, "chkAnonymous");
    auto* user = Find<QLineEdit>(*dialog, "txtUsername");
    auto* savePass = Find<QCheckBox>(*dialog, "chkSavePass");
    // Anonymous starts checked here. The click turns it off, which enables the user box and shows
    // the save-password box. That box's caption changes once a password is typed.
    anonymous->click();
    EXPECT_TRUE(user->isEnabled());
    EXPECT_TRUE(savePass->isVisible());
    EXPECT_EQ(savePass->text(), Utf8("没有密码"));
    TypeInto(Find<QLineEdit>(*dialog, "txtPassword"), "pw");
    EXPECT_EQ(savePass->text(), Utf8("保存密码"));
    // Turning anonymous back on disables the user box, hides the save-password box and clears the
    // typed password.
    anonymous->click();
    EXPECT_FALSE(user->isEnabled());
    EXPECT_FALSE(savePass->isVisible());
    EXPECT_EQ(Find<QLineEdit>(*dialog, "txtPassword")->text(), "");
}

TEST(SiteDialog, LeavingAChangedSiteAsksWithoutAutoSave) {
    DialogStore d;
    // One scripted No answer is queued for the save question.
    d.asker.confirmations = {false};
    auto dialog = d.Open(TfrmSite::Mode::Manage, false);
    dialog->show();
    TypeInto(Find<QLineEdit>(*dialog, "txtServer"), "x");
    auto* list = Find<QListWidget>(*dialog, "SiteList");
    // Moving to row 1 with an unsaved edit and autoSave off asks exactly once. The No answer
    // leaves alpha's stored host unchanged, and beta's host is then shown.
    list->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(d.asker.questions, std::vector<std::string>{"保存改变到当前站点吗 ?"});
    EXPECT_EQ(d.store.ReadSite("alpha").host, "a.example.com") << "No drops the edit";
    EXPECT_EQ(Find<QLineEdit>(*dialog, "txtServer")->text(), "b.example.com");
}

TEST(SiteDialog, ConnectClosesWithTheSiteAndKeepsTheSelection) {
    DialogStore d;
    auto dialog = d.Open();
    dialog->show();
    // Row 1 is beta.
    Find<QListWidget>(*dialog, "SiteList")->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    Find<QPushButton>(*dialog, "btnConnect")->click();
    EXPECT_TRUE(dialog->Finished());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->SiteToConnect(), "beta");
    // Connect also stores beta as the last site used.
    EXPECT_EQ(d.store.ReadLastSite(), "beta");
}

TEST(SiteDialog, ImportShowsTheCounts) {
    DialogStore d;
    // The list holds one line naming a new site. The chooser is replaced so no file dialog opens,
    // and it returns the list's path with the value 1.
    const std::string list = d.dir.Write("list.txt", "gamma:c.example.com:u:p\n");
    auto dialog = d.Open();
    dialog->SetImportChooser([&](QWidget*) { return std::pair{QString::fromStdString(list), 1}; });
    Find<QPushButton>(*dialog, "btnImportSite")->click();
    // One new entry grows the list from two sites to three, and the rebuild callback ran at least
    // once.
    EXPECT_EQ(d.asker.information, std::vector<std::string>{"导入完成: 1 新的条目, 0 更新条目."});
    EXPECT_EQ(Find<QListWidget>(*dialog, "SiteList")->count(), 3);
    EXPECT_GT(d.rebuilds, 0);
}

TEST(SiteDialog, TheChooserShowsOnlyTheListsAndHandsBackTheTarget) {
    DialogStore d;
    auto dialog = d.Open(TfrmSite::Mode::ChooseTarget);
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), Utf8("目标站点"));
    // In chooser mode the group buttons serve as OK and Cancel: btnAddGroup is the default OK and
    // btnDeleteGroup is Cancel.
    auto* ok = Find<QPushButton>(*dialog, "btnAddGroup");
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(Find<QPushButton>(*dialog, "btnDeleteGroup")->text(), "Cancel");
    for (const char* hidden : {"btnAddSite", "btnDeleteSite", "tabSiteInfo", "btnConnect"})
        EXPECT_FALSE(dialog->findChild<QWidget*>(hidden)->isVisible()) << hidden;
    // The compact layout is pinned to these exact pixel sizes.
    EXPECT_EQ(Find<QListWidget>(*dialog, "SiteList")->height(), 264);
    EXPECT_EQ(dialog->width(), 194);
    Find<QListWidget>(*dialog, "SiteList")->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    ok->click();
    // Target carries the selected site and its stored remote folder. The rebuild count stays 0 in
    // this mode.
    ASSERT_TRUE(dialog->Target());
    EXPECT_EQ(dialog->Target()->site, "beta");
    EXPECT_EQ(dialog->Target()->remoteDirectory, "/incoming");
    EXPECT_EQ(d.rebuilds, 0);
}

TEST(SiteDialog, TheManagerFromTheMenuConnectsToTheSiteLeftWith) {
    TestWindow t;
    // Port 1 of this machine refuses, so the connect fails at once and the test does not wait on a
    // network.
    StoreUnreachableSites(t.sites, {{"g", {"there"}}});
    bool shown = false;
    // The hook receives the dialog that the window opens and clicks Connect at once.
    t.window.SetSiteDialogHook([&](TfrmSite& dialog) {
        shown = true;
        Find<QPushButton>(dialog, "btnConnect")->click();
    });
    t.window.findChild<QAction*>("mnuSiteManager")->trigger();
    EXPECT_TRUE(shown);
    // After the manager closes, the window's quick-connect server field holds the chosen site's
    // host.
    EXPECT_EQ(t.main.QuickFields().server, "127.0.0.1") << "the name was taken for the site";
}

TEST(SiteDialog, ALongSitesMenuShowsAsWholeColumns) {
    TestWindow t;
    std::vector<std::string> names;
    // The 200 names run from "site 1000" to "site 1199", so every item has the same width.
    for (int i = 0; i < 200; ++i) names.push_back("site " + std::to_string(1000 + i));
    t.sites.WriteGroups({"many"});
    t.sites.WriteGroupSites("many", names);
    t.window.RebuildSitesMenu();
    QMenu* group = t.window.SitesPopupMenu()->actions().front()->menu();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->actions().size(), 200);
    // No separators are added between items, so any columns must come from the menu's own layout.
    for (QAction* action : group->actions()) EXPECT_FALSE(action->isSeparator());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Popping up at the screen's top-left corner and processing events lets the menu lay itself
    // out. The whole menu, and every item inside it, must then fit in the available screen area.
    group->popup(screen.topLeft());
    QApplication::processEvents();
    ASSERT_TRUE(group->isVisible());
    const QRect menu = group->geometry();
    EXPECT_TRUE(screen.contains(menu)) << "the menu fits the screen";
    std::set<int> columns;
    for (QAction* action : group->actions()) {
        const QRect item = group->actionGeometry(action).translated(menu.topLeft());
        EXPECT_TRUE(menu.contains(item)) << action->text().toStdString();
        // Each distinct x position of an item marks one column, so more than one x means the menu
        // wrapped into columns.
        columns.insert(item.x());
    }
    EXPECT_GT(columns.size(), 1u) << "more sites than one screen holds make columns";
    group->hide();
}

TEST(SiteDialog, FilesGivenAtStartGoToTheChosenSitesFolder) {
    TestWindow t;
    // Every site gets the remote folder "/drop/", which later becomes the engine's initial
    // directory.
    StoreUnreachableSites(t.sites, {{"g", {"target"}}}, "/drop/");
    // One local file is queued before a target is chosen.
    t.main.QueueLocalPaths({t.dir.Write("up.txt", "x")});
    ASSERT_EQ(t.main.Queue().Count(), 1u);
    // The hook selects row 0 and clicks btnAddGroup, which is OK in chooser mode.
    t.window.SetSiteDialogHook([](TfrmSite& dialog) {
        Find<QListWidget>(dialog, "SiteList")
            ->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        Find<QPushButton>(dialog, "btnAddGroup")->click();
    });
    // With OK, ChooseTargetSite returns true, sets the pending action to send the queue, and fills
    // the quick fields with the site's host.
    EXPECT_TRUE(t.window.ChooseTargetSite());
    EXPECT_EQ(t.main.PendingAction(), paSendQueue);
    EXPECT_EQ(t.main.Engine().InitialDirectory, "/drop/");
    EXPECT_EQ(t.main.QuickFields().server, "127.0.0.1");
    // The second hook clicks btnDeleteGroup, which is Cancel in chooser mode.
    t.window.SetSiteDialogHook(
        [](TfrmSite& dialog) { Find<QPushButton>(dialog, "btnDeleteGroup")->click(); });
    EXPECT_FALSE(t.window.ChooseTargetSite()) << "Cancel";
    EXPECT_EQ(t.main.Queue().Count(), 1u) << "the uploads stay queued";
}

TEST(SiteDialog, TheSiteListsMenuMovesAndDeletes) {
    DialogStore d;
    // Rewriting the group list adds an empty group h after g, so the move menu lists two groups
    // with h second.
    d.store.WriteGroups({"g", "h"});
    auto dialog = d.Open();
    dialog->show();
    auto* menu = dialog->findChild<QMenu*>("SiteMenu");
    ASSERT_NE(menu, nullptr);
    auto* move = dialog->findChild<QMenu*>("mnuMoveTo");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->title(), Utf8("移到"));
    ASSERT_EQ(move->actions().size(), 2);
    EXPECT_EQ(move->actions()[1]->text(), "h");
    auto* remove = dialog->findChild<QAction*>("mnuDeleteSite");
    EXPECT_EQ(remove->text(), Utf8("删除"));
    EXPECT_TRUE(remove->isEnabled());
    // Moving alpha to h leaves only beta in g, which is the list the dialog shows.
    move->actions()[1]->trigger();
    EXPECT_EQ(d.store.ReadGroupSites("h"), std::vector<std::string>{"alpha"});
    EXPECT_EQ(Find<QListWidget>(*dialog, "SiteList")->count(), 1);
    d.asker.confirmations = {true};
    // The Delete key on the list asks through the asker, and the scripted true confirms the
    // removal.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(Find<QListWidget>(*dialog, "SiteList"), &del);
    EXPECT_EQ(d.asker.questions.back(), "从数据库移除站点吗 ?");
    EXPECT_EQ(Find<QListWidget>(*dialog, "SiteList")->count(), 0);
    // Once the list is empty, the delete action is disabled and the tabs are hidden.
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(Find<QTabWidget>(*dialog, "tabSiteInfo")->isVisible());
}

TEST(SiteDialog, ShiftCtrlAndTheRightButtonShowThePassword) {
    DialogStore d;
    auto dialog = d.Open();
    dialog->show();
    auto* password = Find<QLineEdit>(*dialog, "txtPassword");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // The point (2, 2) lies inside the box, and the event also carries its global position.
    const QPointF at(2, 2);
    QMouseEvent plain(QEvent::MouseButtonPress, at, password->mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::ShiftModifier);
    QApplication::sendEvent(password, &plain);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password) << "Shift alone is not enough";
    QMouseEvent both(QEvent::MouseButtonPress, at, password->mapToGlobal(at), Qt::RightButton,
                     Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier);
    QApplication::sendEvent(password, &both);
    // Only Shift and Control pressed together with the right button switch the box to Normal echo.
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
}

TEST(SiteDialog, EditCurrentSiteOpensTheManagerOnIt) {
    TestWindow t;
    // Two groups: "first" in group a and "there" in group b, which is group index 1.
    StoreUnreachableSites(t.sites, {{"a", {"first"}}, {"b", {"there"}}});
    // The connect to port 1 fails, but CurrentSite is still "there", which is what the edit action
    // depends on.
    t.main.ConnectToSite("there", 1);
    ASSERT_EQ(t.main.CurrentSite(), "there");
    QAction* edit = t.window.findChild<QAction*>("mnuEditSite");
    // Calling aboutToShow directly runs the menu's update handlers, so the edit action's enabled
    // state is current before it is checked.
    t.window.findChild<QMenu*>("mnuSites")->aboutToShow();
    ASSERT_TRUE(edit->isEnabled());
    std::string shown;
    int group = -1;
    // The hook records what the manager opened on: the current site "there" in group index 1, with
    // Delete Site enabled. Exit then closes the dialog.
    t.window.SetSiteDialogHook([&](TfrmSite& dialog) {
        shown = dialog.Manager().CurrentSite();
        group = dialog.Manager().SelectedGroup();
        EXPECT_TRUE(Find<QPushButton>(dialog, "btnDeleteSite")->isEnabled());
        Find<QPushButton>(dialog, "btnExit")->click();
    });
    edit->trigger();
    EXPECT_EQ(shown, "there");
    EXPECT_EQ(group, 1);
}

}  // namespace
}  // namespace quillon::test
