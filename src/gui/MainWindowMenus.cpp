// The main window's menu bar and toolbar, built from the core's command table. Every item of the
// same command is one QAction, so one rule enables it wherever it appears.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QIcon>
#include <QKeySequence>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include "gui/AsciiDialog.h"
#include "gui/Guarded.h"
#include "gui/MainWindow.h"
#include "gui/QtText.h"
#include "gui/RenameDialog.h"
#include "session/CommandTable.h"
#include "session/MainForm.h"

namespace quillon {

namespace {

// One toolbar button: the command's table name, the desktop theme's icon name, and the style
// pixmap used when the theme has no such icon.
struct ToolbarIcon {
    const char* command;
    const char* themeName;
    QStyle::StandardPixmap fallback;
};

// Desktop themes differ; the style's own pixmaps stand in where a theme lacks an icon.
constexpr ToolbarIcon kToolbarIcons[] = {
    {"mnuConnect", "network-connect", QStyle::SP_MediaPlay},
    {"mnuDisconnect", "network-disconnect", QStyle::SP_MediaStop},
    {"mnuAbort", "process-stop", QStyle::SP_BrowserStop},
    {"mnuRefreshRemote", "view-refresh", QStyle::SP_BrowserReload},
    {"mnuRefreshLocal", "view-refresh", QStyle::SP_BrowserReload},
    {"ToolButton7", "go-up", QStyle::SP_FileDialogToParent},
};

// FindCommand's result is dereferenced unchecked, so each name passed here must exist in the
// command table.
const TCommand& Command(const char* name) {
    return *FindCommand(name);
}

}  // namespace

// Actions are cached per command by address. The same command in the menu bar, the toolbar and a
// pop-up menu therefore shares one action. The triggered lambda holds the command by reference, so
// the table's entries must outlive the window.
QAction* MainWindow::CommandAction(const TCommand& command) {
    for (const auto& [known, action] : commandActions_)
        if (known == &command) return action;
    auto* action = new QAction(ToQString(command.caption), this);
    action->setObjectName(command.name);
    action->setToolTip(ToQString(PlainCaption(command.caption)));
    // An empty shortcut string leaves the action without a shortcut.
    if (*command.shortcut != '\0') action->setShortcut(QKeySequence(ToQString(command.shortcut)));
    // Commands with a checked rule, and the view switches, become checkable; UpdateCommands sets
    // their marks.
    action->setCheckable(command.checked != nullptr || IsViewSwitch(command.viewAction));
    connect(action, &QAction::triggered, this, Guarded([this, &command] { RunCommand(command); }));
    commandActions_.emplace_back(&command, action);
    return action;
}

// Adds the commands of menu which in table order. Consecutive commands with the same submenu title
// share one submenu and one exclusive action group, and a command without a submenu ends that run.
// For example, A and B under "X", then C without one, then D under "X" give submenu X holding A
// and B, then C, then a second X holding D.
void MainWindow::AddCommands(QMenu* menu, TCommandMenu which) {
    QMenu* submenu = nullptr;
    QActionGroup* choices = nullptr;
    for (const TCommand& command : Commands()) {
        if (command.menu != which) continue;
        if (!command.submenu) {
            submenu = nullptr;
            // A separator is never put at the top of an empty menu.
            if (command.separatorBefore && !menu->isEmpty()) menu->addSeparator();
            menu->addAction(CommandAction(command));
            continue;
        }
        if (!submenu || submenu->title() != ToQString(command.submenu)) {
            submenu = menu->addMenu(ToQString(command.submenu));
            choices = new QActionGroup(submenu);
        }
        QAction* action = CommandAction(command);
        // Only commands with a checked rule join the group, so picking one unchecks the others.
        if (command.checked) choices->addAction(action);
        submenu->addAction(action);
    }
}

// Each menu refreshes its actions' enabled and checked states just before it opens. The bookmarks
// menu also gets the current site's items after its fixed commands.
void MainWindow::BuildMenus() {
    for (TCommandMenu which : kMenuBar) {
        QMenu* menu = menuBar()->addMenu(ToQString(MenuCaption(which)));
        menu->setObjectName(MenuName(which));
        AddCommands(menu, which);
        connect(menu, &QMenu::aboutToShow, this, Guarded([this] { UpdateCommands(); }));
        if (which == TCommandMenu::Bookmarks) BuildBookmarksMenu(menu);
    }
    BuildPaneMenus();
    BuildSitesButton();
}

void MainWindow::BuildToolbar() {
    toolbar_ = addToolBar(QStringLiteral("ToolBar"));
    toolbar_->setObjectName("ToolBar");
    toolbar_->setMovable(false);
    for (const ToolbarIcon& icon : kToolbarIcons) {
        QAction* action = CommandAction(Command(icon.command));
        action->setIcon(QIcon::fromTheme(icon.themeName, style()->standardIcon(icon.fallback)));
        // Separators go before the remote refresh and the parent-directory button, grouping
        // connection, refresh and navigation buttons.
        if (icon.command == std::string_view("mnuRefreshRemote") ||
            icon.command == std::string_view("ToolButton7"))
            toolbar_->addSeparator();
        toolbar_->addAction(action);
        toolbar_->widgetForAction(action)->setObjectName(icon.command);
    }
    toolbar_->addSeparator();
    auto* styles = new QToolButton(toolbar_);
    styles->setObjectName("ViewStyleButton");
    styles->setIcon(QIcon::fromTheme("view-list-details",
                                     style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
    styles->setToolTip(ToQString(PlainCaption(MenuCaption(TCommandMenu::View))));
    styles->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(styles);
    menu->setObjectName("ViewStyleMenu");
    // Takes every command whose view action lies in the LocalLargeIcons to RemoteDetails range, so
    // these must stay contiguous in TViewAction; RunViewAction relies on the same order.
    for (const TCommand& command : Commands())
        if (command.viewAction >= TViewAction::LocalLargeIcons &&
            command.viewAction <= TViewAction::RemoteDetails)
            menu->addAction(CommandAction(command));
    styles->setMenu(menu);
    toolbar_->addWidget(styles);
    // The parent button acts on the pane last used.
    focusWatch_ =
        connect(qApp, &QApplication::focusChanged, this, Guarded([this](QWidget*, QWidget* now) {
                    // The controller learns which pane was used last when its list or icon view
                    // gains focus; focus moving anywhere else changes nothing.
                    if (now == localPane_ || now == localIcons_) controller_->PaneUsed(false);
                    if (now == remotePane_ || now == remoteIcons_) controller_->PaneUsed(true);
                }));
}

// Enabled states come from each command's rule. Check marks come from the controller's checked
// rule or, for view switches, from the window's own state.
void MainWindow::UpdateCommands() {
    for (const auto& [command, action] : commandActions_) {
        action->setEnabled(command->enabled(*controller_));
        if (command->checked) action->setChecked(command->checked(*controller_));
        if (IsViewSwitch(command->viewAction))
            action->setChecked(ViewSwitchChecked(command->viewAction));
    }
}

// Commands with run or start go to the controller by name. Queue commands are wrapped so that the
// queue view's selection reaches the controller first and is restored afterwards. The rest are the
// window's own view actions. The controls are updated after every kind.
void MainWindow::RunCommand(const TCommand& command) {
    // The controller's commands go through its one entry; what they end with is in the log.
    if (command.usesQueueSelection && (command.run || command.start)) {
        RunQueueCommand([&command](TfrmMain& main) { main.Execute(command.name); });
    } else if (command.run || command.start) {
        controller_->Execute(command.name);
    } else {
        RunViewAction(command.viewAction);
    }
    UpdateControls();
}

void MainWindow::RunViewAction(TViewAction action) {
    const int first = static_cast<int>(TViewAction::LocalLargeIcons);
    const int index = static_cast<int>(action) - first;
    // Indices 0 to 3 are the local pane's styles and 4 to 7 the remote pane's. For example, index
    // 6 gives remote = true and style 2, kViewList.
    if (index >= 0 && index < 8) {
        SetViewStyle(index >= 4, index % 4);
        return;
    }
    switch (action) {
        case TViewAction::Exit:
            close();
            break;
        case TViewAction::SaveQueue:
            SaveQueue();
            break;
        case TViewAction::LoadQueue:
            LoadQueue();
            break;
        case TViewAction::AsciiTypes:
            // Before RestoreLayout there is no settings file, and these dialogs are not shown.
            if (IniFile* file = SettingsFile()) TfrmASCII(SettingsValues(), *file, this).exec();
            break;
        case TViewAction::RenameTypes:
            if (IniFile* file = SettingsFile()) TfrmRename(SettingsValues(), *file, this).exec();
            break;
        case TViewAction::ShowToolbar:
        case TViewAction::ShowQueue:
        case TViewAction::ShowInfoPanel:
            ToggleViewSwitch(action);
            break;
        case TViewAction::EditBookmarks:
            EditBookmarks();
            break;
        case TViewAction::AddCurrentSite:
            AddCurrentSite();
            break;
        case TViewAction::HideToTray:
            HideToTray();
            break;
        case TViewAction::RestoreFromTray:
            RestoreFromTray();
            break;
        case TViewAction::Properties:
            ShowProperties();
            break;
        case TViewAction::SiteManager:
        case TViewAction::EditCurrentSite:
            OpenSiteManager(action == TViewAction::EditCurrentSite);
            break;
        default:
            // The remaining actions go to RunListingAction, which ignores any it does not know.
            RunListingAction(action);
            break;
    }
}

}  // namespace quillon
