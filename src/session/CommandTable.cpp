/*
 * Builds the window's single command table from groups of rows and answers lookups into it. Small
 * factories fill the TCommand fields: immediate rows carry run, operation rows carry start (and
 * run is cleared), and view rows carry only a TViewAction. Every enabled and checked rule is a
 * captureless function reading the window's state; template parameters stand in where a rule needs
 * a value. BuildTable appends the groups in a fixed order, Commands() keeps the result for the
 * whole program, and FindCommand searches it by name. Separate helpers map a menu to its caption
 * and object name and strip accelerators from captions.
 */
#include "session/CommandTable.h"

#include "session/MainForm.h"

namespace quillon {

namespace {

// The rule for rows usable in any state. Every ViewCommand row gets it.
bool Always(const TfrmMain&) {
    return true;
}

bool NoSession(const TfrmMain& main) {
    // ssStarting counts as no session alongside ssDisconnected, so Connect is offered and
    // Disconnect is not while in that state.
    return main.State == ssDisconnected || main.State == ssStarting;
}

bool SessionOpen(const TfrmMain& main) {
    // True in every state except ssDisconnected and ssStarting, busy states included, so
    // Disconnect and Abort stay usable while something runs.
    return !NoSession(main);
}

// A session is left with Disconnect first; a running script connects by itself.
bool CanConnect(const TfrmMain& main) {
    // All three must hold: no session, a non-empty server in QuickFields(), and no script as the
    // outermost operation. The same rule gates ConnectAndRunQueue.
    return NoSession(main) && !main.QuickFields().server.empty() && !main.ScriptRunning();
}

bool Connected(const TfrmMain& main) {
    return main.Connected();
}

// Remote commands of their own wait until the session has nothing else to do.
bool Idle(const TfrmMain& main) {
    // Any state other than ssIdle disables the row, whether the session is busy or not connected.
    return main.State == ssIdle;
}

// The local pane stays as it is while files go to or come from it.
bool NotTransferring(const TfrmMain& main) {
    return !main.TransferInProgress();
}

// One function is made per QueueMenuState member, so each queue rule is a plain function that fits
// the enabled pointer. For example, QueueRule<&QueueMenuState::clear> returns QueueMenu().clear.
template <bool QueueMenuState::*rule>
bool QueueRule(const TfrmMain& main) {
    return main.QueueMenu().*rule;
}

bool ActivePaneHasRows(const TfrmMain& main) {
    // Depends only on the active pane's view. The other pane having rows does not enable the row.
    return !main.ActivePaneView().Empty();
}

bool ActivePaneHasSelection(const TfrmMain& main) {
    return main.ActivePaneView().SelectedCount() > 0;
}

// A transfer of the selection needs a free session: downloads from the remote pane, uploads from
// the local pane.
bool CanTransferSelection(const TfrmMain& main) {
    return main.State == ssIdle && ActivePaneHasSelection(main);
}

bool HasHistory(const TfrmMain& main) {
    return main.HasHistory();
}

// Dropping the cache while a listing is written to it would lose that listing's file.
bool NoListingUnderWay(const TfrmMain& main) {
    return main.State == ssIdle || main.State == ssDisconnected;
}

bool CanSaveLocalDir(const TfrmMain& main) {
    return main.CurrentSiteCommandsUsable();
}

bool CanSaveRemoteDir(const TfrmMain& main) {
    // Saving the remote folder needs everything saving the local one needs, plus a connected
    // engine.
    return CanSaveLocalDir(main) && main.Engine().Connected();
}

bool BookmarksEditable(const TfrmMain& main) {
    // Needs both a running site session and a known remote directory. An empty RemoteDirectory()
    // turns off adding and editing bookmarks.
    return main.SiteSessionRunning() && !main.RemoteDirectory().empty();
}

// Short names for the menus and for the empty view action, so the rows below stay short.
constexpr TCommandMenu kConnection = TCommandMenu::Connection;
constexpr TCommandMenu kEdit = TCommandMenu::Edit;
constexpr TCommandMenu kSites = TCommandMenu::Sites;
constexpr TCommandMenu kBookmarks = TCommandMenu::Bookmarks;
constexpr TCommandMenu kView = TCommandMenu::View;
constexpr TCommandMenu kQueue = TCommandMenu::Queue;
constexpr TCommandMenu kTools = TCommandMenu::Tools;
constexpr TCommandMenu kOptions = TCommandMenu::Options;
constexpr TViewAction kNone = TViewAction::None;

// A row whose controller part is run. run is null when OperationCommand will add start. The row
// has no shortcut, no view action and no queue selection, and keeps the struct's defaults for
// checked, popups, start, argument and submenu.
TCommand ControllerCommand(const char* name, const char* caption, TCommandMenu menu, bool separator,
                           bool (*enabled)(const TfrmMain&), void (*run)(TfrmMain&)) {
    return {name, caption, "", menu, separator, enabled, run, kNone, false};
}

TCommand ViewCommand(const char* name, const char* caption, TCommandMenu menu, bool separator,
                     TViewAction action) {
    // Always enabled with run left null. Execute refuses it, so only the view acts on its
    // TViewAction.
    return {name, caption, "", menu, separator, Always, nullptr, action, false};
}

// A command that runs as an operation: start begins it and hands it whoever waits for its end.
using TStart = void (*)(TfrmMain& main, const TCommandArguments& arguments, TOperationDone done);
TCommand OperationCommand(TCommand command, TStart start,
                          TArgumentKind argument = TArgumentKind::None) {
    // run is cleared so a row never carries both parts. Execute would pick start first in any
    // case.
    command.run = nullptr;
    command.start = start;
    command.argument = argument;
    return command;
}

// A command that only quillon-cli, scripts and the inter-process channel give: it has no menu
// item or button.
TCommand AutomationCommand(const char* name, bool (*enabled)(const TfrmMain&), TStart start,
                           TArgumentKind argument) {
    // With an empty caption, no menu and no view action, the row gives the view nothing to show or
    // do. Execute reaches it by its name.
    return OperationCommand(
        {name, "", "", TCommandMenu::None, false, enabled, nullptr, kNone, false}, start, argument);
}

// An automation command that hands its one path to a controller method.
template <void (TfrmMain::*method)(const std::string&, TOperationDone)>
TCommand PathCommand(const char* name, bool (*enabled)(const TfrmMain&)) {
    // The method is a template argument, so the lambda captures nothing and converts to the TStart
    // pointer. It passes on only the arguments' path, which matches TArgumentKind::Path.
    return AutomationCommand(
        name, enabled,
        [](TfrmMain& m, const TCommandArguments& a, TOperationDone done) {
            (m.*method)(a.path, std::move(done));
        },
        TArgumentKind::Path);
}

TCommand QueueCommand(const char* name, const char* caption, bool separator,
                      bool (*enabled)(const TfrmMain&), void (*run)(TfrmMain&),
                      TViewAction action = kNone) {
    // Every row made here sits in the Queue menu and sets usesQueueSelection, so the queue list's
    // selection reaches the controller before the command acts.
    return {name, caption, "", kQueue, separator, enabled, run, action, true};
}

std::vector<TCommand> ConnectionCommands() {
    // Connect and Reconnect run as operations and report through done. Disconnect and Abort act at
    // once.
    return {
        OperationCommand(
            ControllerCommand("mnuConnect", "连接(&O)", kConnection, false, CanConnect, nullptr),
            [](TfrmMain& m, const TCommandArguments&, TOperationDone done) {
                // The row shares the connect button's handler, which takes done, so a caller of
                // mnuConnect hears the result.
                m.btnConnectClick(std::move(done));
            }),
        ControllerCommand("mnuDisconnect", "断开(&D)", kConnection, false, SessionOpen,
                          [](TfrmMain& m) { m.Disconnect(); }),
        OperationCommand(ControllerCommand("mnuReconnect", "重新连接(&R)", kConnection, false,
                                           Connected, nullptr),
                         [](TfrmMain& m, const TCommandArguments&, TOperationDone done) {
                             m.Reconnect(std::move(done));
                         }),
        // Abort also stops a connection attempt, and sends ABOR when idle.
        ControllerCommand("mnuAbort", "中断(&A)", kConnection, false, SessionOpen,
                          [](TfrmMain& m) { m.Abort(); }),
    };
}

// The menu's last items, after the commands other groups add to it.
std::vector<TCommand> ConnectionMenuEnd() {
    // Both rows set a separator, which divides them from the rows above and from each other.
    return {
        ControllerCommand("mnuClearHistory", "清除登录历史(&H)", kConnection, true, HasHistory,
                          [](TfrmMain& m) { m.ClearHistory(); }),
        ViewCommand("mnuExit", "退出(&X)", kConnection, true, TViewAction::Exit),
    };
}

// A remote file is fetched to be viewed or edited, which needs a free session; a local one opens
// where it is.
bool CanOpenChosenFile(const TfrmMain& main) {
    return ActivePaneHasSelection(main) && (!main.ActivePaneRemote() || main.State == ssIdle);
}

// The commands of the pane last used: the pane's pop-up menu and the Edit menu.
std::vector<TCommand> EditCommands() {
    // Edit-menu rows that also appear in both panes' pop-up menus. checked is optional and stays
    // null for plain rows.
    auto pane = [](const char* name, const char* caption, const char* shortcut, bool separator,
                   bool (*enabled)(const TfrmMain&), void (*run)(TfrmMain&),
                   bool (*checked)(const TfrmMain&) = nullptr) {
        return TCommand{name, caption, shortcut, kEdit,   separator,  enabled,
                        run,  kNone,   false,    checked, kBothPopups};
    };
    return {
        OperationCommand(pane("mnuTransfer", "传输(&S)", "", false, CanTransferSelection, nullptr),
                         [](TfrmMain& m, const TCommandArguments&, TOperationDone done) {
                             // The active pane picks the side to transfer from, as
                             // CanTransferSelection expects: the remote pane downloads and the
                             // local pane uploads.
                             m.TransferSelection(m.ActivePaneRemote(), "", std::move(done));
                         }),
        pane("mnuAddQueue", "添加到队列(&Q)", "", false, ActivePaneHasSelection,
             [](TfrmMain& m) { m.AddSelectionToQueue(m.ActivePaneRemote()); }),
        OperationCommand(pane("popView", "查看(&Y)", "", true, CanOpenChosenFile, nullptr),
                         [](TfrmMain& m, const TCommandArguments&, TOperationDone done) {
                             // View and Edit both take the active pane's side. CanOpenChosenFile
                             // asks for an idle session only when that side is remote.
                             m.ViewFiles(m.ActivePaneRemote(), std::move(done));
                         }),
        OperationCommand(pane("popEdit", "编辑(&J)", "", false, CanOpenChosenFile, nullptr),
                         [](TfrmMain& m, const TCommandArguments&, TOperationDone done) {
                             m.EditFile(m.ActivePaneRemote(), std::move(done));
                         }),
        pane("popSelect", "全选(&A)", "Ctrl+A", true, ActivePaneHasRows,
             [](TfrmMain& m) { m.SelectAllRows(); }),
        pane("popInvertAll", "反向选择(&I)", "", false, ActivePaneHasRows,
             [](TfrmMain& m) { m.InvertRowSelection(); }),
        pane("mnuGroupSelect", "组选择(&G)...", "", false, ActivePaneHasRows,
             [](TfrmMain& m) { m.GroupSelect(); }),
        pane("mnuFilter", "过滤(&F)...", "", true, Always, [](TfrmMain& m) { m.FilterCommand(); }),
        pane(
            "mnuFilterDirectories", "过滤文件夹(&D)", "", false, Always,
            [](TfrmMain& m) { m.ToggleFilterDirectories(); },
            [](const TfrmMain& m) { return m.Panes().RemoteRules.FilterDirectories; }),
    };
}

// Replaces the row's pop-up mask instead of adding to it. For example, a ControllerCommand row
// (mask 0) given kRemotePopup appears only in the remote pane's menu.
TCommand InPopup(TCommand command, unsigned char popups) {
    command.popups = popups;
    return command;
}

std::vector<TCommand> ViewCommands() {
    // Sorting rows appear in both pop-up menus and need rows in the active pane. Name, size and
    // date pass 0, 1 and 2 to SortActivePane; extension has its own method.
    auto sort = [](const char* name, const char* caption, bool separator, void (*run)(TfrmMain&)) {
        return TCommand{name, caption, "",    kView,   separator,  ActivePaneHasRows,
                        run,  kNone,   false, nullptr, kBothPopups};
    };
    auto viewSwitch = [](const char* name, const char* caption, bool separator,
                         TViewAction action) {
        // The same as ViewCommand in the View menu. Its three uses are exactly the actions
        // IsViewSwitch accepts, so they show check marks.
        return ViewCommand(name, caption, kView, separator, action);
    };
    return {
        InPopup(OperationCommand(ControllerCommand("mnuRefreshRemote", "刷新远程(&E)", kView, false,
                                                   Idle, nullptr),
                                 [](TfrmMain& m, const TCommandArguments&, TOperationDone done) {
                                     // The remote refresh runs as an operation and waits for an
                                     // idle session. The local refresh below acts at once in any
                                     // state.
                                     m.RefreshRemoteFromServer(std::move(done));
                                 }),
                kRemotePopup),
        InPopup(ControllerCommand("mnuRefreshLocal", "刷新本地(&L)", kView, false, Always,
                                  [](TfrmMain& m) { m.RefreshLocal(); }),
                kLocalPopup),
        InPopup(OperationCommand(ControllerCommand("mnuRemoteParent", "远程上级目录(&U)", kView,
                                                   true, Idle, nullptr),
                                 [](TfrmMain& m, const TCommandArguments&, TOperationDone done) {
                                     // Going up remotely needs an idle session and runs as an
                                     // operation. Going up locally only needs no transfer in
                                     // progress.
                                     m.RemoteParent(std::move(done));
                                 }),
                kRemotePopup),
        InPopup(ControllerCommand("mnuLocalParent", "本地上级目录(&P)", kView, false,
                                  NotTransferring, [](TfrmMain& m) { m.LocalParent(); }),
                kLocalPopup),
        // The toolbar's parent button is the pane's Backspace: ".." from a directory entered
        // through a link goes back to where the link was entered.
        ControllerCommand("ToolButton7", "上级目录", TCommandMenu::None, false, Always,
                          [](TfrmMain& m) {
                              // TCommandMenu::None keeps this row out of the menu bar. The active
                              // pane decides which Backspace runs.
                              if (m.ActivePaneRemote())
                                  m.RemoteBackspace();
                              else
                                  m.LocalBackspace();
                          }),
        InPopup(ViewCommand("mnuLocalLargeIcons", "本地大图标(&1)", kView, true,
                            TViewAction::LocalLargeIcons),
                kLocalPopup),
        InPopup(ViewCommand("mnuLocalSmallIcons", "本地小图标(&2)", kView, false,
                            TViewAction::LocalSmallIcons),
                kLocalPopup),
        InPopup(ViewCommand("mnuLocalList", "本地列表(&3)", kView, false, TViewAction::LocalList),
                kLocalPopup),
        InPopup(ViewCommand("mnuLocalDetails", "本地详细资料(&4)", kView, false,
                            TViewAction::LocalDetails),
                kLocalPopup),
        InPopup(ViewCommand("mnuRemoteLargeIcons", "远程大图标(&5)", kView, true,
                            TViewAction::RemoteLargeIcons),
                kRemotePopup),
        InPopup(ViewCommand("mnuRemoteSmallIcons", "远程小图标(&6)", kView, false,
                            TViewAction::RemoteSmallIcons),
                kRemotePopup),
        InPopup(ViewCommand("mnuRemoteList", "远程列表(&7)", kView, false, TViewAction::RemoteList),
                kRemotePopup),
        InPopup(ViewCommand("mnuRemoteDetails", "远程详细资料(&8)", kView, false,
                            TViewAction::RemoteDetails),
                kRemotePopup),
        sort("popName", "按名称排序(&M)", true, [](TfrmMain& m) { m.SortActivePane(0); }),
        sort("popSize", "按大小排序(&Z)", false, [](TfrmMain& m) { m.SortActivePane(1); }),
        sort("popDate", "按日期排序(&T)", false, [](TfrmMain& m) { m.SortActivePane(2); }),
        sort("popExtension", "按扩展名排序(&X)", false,
             [](TfrmMain& m) { m.SortActivePaneByExtension(); }),
        {"mnuShowLinks", "显示链接(&K)", "", kView, true, Always,
         [](TfrmMain& m) { m.ToggleShowLinks(); }, kNone, false,
         [](const TfrmMain& m) { return m.Panes().RemoteRules.ShowLinks; }},
        {"mnuResolveFile", "作为文件解析链接(&R)", "", kView, false, Always,
         [](TfrmMain& m) { m.ToggleResolveFile(); }, kNone, false,
         [](const TfrmMain& m) { return m.Panes().RemoteRules.ResolveFile; }},
        ControllerCommand("mnuFlushCache", "清除目录缓存(&C)", kView, false, NoListingUnderWay,
                          [](TfrmMain& m) { m.FlushListingCache(); }),
        viewSwitch("mnuShowToolbar", "工具栏(&B)", true, TViewAction::ShowToolbar),
        viewSwitch("mnuShowQueue", "传输队列(&Q)", false, TViewAction::ShowQueue),
        viewSwitch("mnuShowInfoPanel", "信息面板(&I)", false, TViewAction::ShowInfoPanel),
        ViewCommand("mnuAsciiTypes", "ASCII 类型(&A)...", kView, true, TViewAction::AsciiTypes),
        ViewCommand("mnuRenameTypes", "重命名类型(&N)...", kView, false, TViewAction::RenameTypes),
    };
}

// Not every row here is in the Queue menu: mnuHalt and mnuManualDownload are Connection-menu rows
// and leave usesQueueSelection false.
std::vector<TCommand> QueueCommands() {
    using S = QueueMenuState;
    return {
        OperationCommand(
            QueueCommand("queTransfer", "开始传输(&G)", false, QueueRule<&S::start>, nullptr),
            [](TfrmMain& m, const TCommandArguments&, TOperationDone done) {
                // Starting the queue is an operation. QueueRule reads QueueMenu().start to enable
                // it.
                m.StartQueueRun(std::move(done));
            }),
        QueueCommand(
            "queRequeueFailed", "重新排队失败的文件(&R)", false,
            [](const TfrmMain& m) { return m.CanRequeueFailedFiles(); },
            [](TfrmMain& m) { m.RequeueFailedFiles(); }),
        {"mnuHalt", "当前文件后停止(&T)", "", kConnection, true,
         [](const TfrmMain& m) { return m.TransferInProgress(); },
         [](TfrmMain& m) { m.HaltCommand(); }, kNone, false,
         [](const TfrmMain& m) { return m.HaltRequested(); }},
        OperationCommand({"mnuManualDownload", "手动下载(&M)...", "", kConnection, false, Idle,
                          nullptr, kNone, false},
                         [](TfrmMain& m, const TCommandArguments&, TOperationDone done) {
                             // A manual download is an operation that needs an idle session.
                             m.ManualDownload(std::move(done));
                         }),
        QueueCommand("queDelete", "删除(&D)", true, QueueRule<&S::deleteRows>,
                     [](TfrmMain& m) { m.QueueDelete(); }),
        QueueCommand("queClear", "清空队列(&C)", false, QueueRule<&S::clear>,
                     [](TfrmMain& m) { m.QueueClear(); }),
        QueueCommand("queMoveTop", "移到顶部(&T)", true, QueueRule<&S::moveTop>,
                     [](TfrmMain& m) { m.QueueMoveTop(); }),
        QueueCommand("queMoveBottom", "移到底部(&B)", false, QueueRule<&S::moveBottom>,
                     [](TfrmMain& m) { m.QueueMoveBottom(); }),
        QueueCommand("queEditTarget", "编辑目标(&E)...", true, QueueRule<&S::editTarget>,
                     [](TfrmMain& m) { m.QueueEditTarget(); }),
        QueueCommand("queQueueInfo", "队列信息(&I)...", false, QueueRule<&S::information>,
                     [](TfrmMain& m) { m.QueueInformation(); }),
        QueueCommand("queSaveQueue", "保存队列(&S)...", true, QueueRule<&S::save>, nullptr,
                     TViewAction::SaveQueue),
        QueueCommand("queLoadQueue", "载入队列(&L)...", false, Always, nullptr,
                     TViewAction::LoadQueue),
    };
}

std::vector<TCommand> SiteCommands() {
    // Site manager, add site and edit site are view actions with no run; the rest act at once.
    // Edit site, shortcut and both save rows share CanSaveLocalDir, and the remote save also needs
    // a connected engine.
    return {
        {"mnuSiteManager", "站点管理器(&M)", "F4", kSites, false, Always, nullptr,
         TViewAction::SiteManager, false},
        {"mnuAddSite", "添加当前站点(&A)", "F8", kSites, true,
         [](const TfrmMain& m) { return m.CanAddCurrentSite(); }, nullptr,
         TViewAction::AddCurrentSite, false},
        {"mnuEditSite", "编辑当前站点(&E)", "", kSites, false, CanSaveLocalDir, nullptr,
         TViewAction::EditCurrentSite, false},
        {"mnuCreateShortcut", "创建快捷方式(&S)", "", kSites, false, CanSaveLocalDir,
         [](TfrmMain& m) { m.CreateSiteShortcut(); }, kNone, false},
        {"mnuSaveLocalDir", "保存本地路径(&L)", "F6", kSites, true, CanSaveLocalDir,
         [](TfrmMain& m) { m.SaveLocalDirectory(); }, kNone, false},
        {"mnuSaveRemoteDir", "保存远程路径(&R)", "F7", kSites, false, CanSaveRemoteDir,
         [](TfrmMain& m) { m.SaveRemoteDirectory(); }, kNone, false},
        {"mnuNewWindow", "新建窗口(&N)", "Ctrl+N", kSites, true, Always,
         [](TfrmMain& m) { m.OpenNewWindow(); }, kNone, false},
    };
}

std::vector<TCommand> BookmarkCommands() {
    // Adding acts at once, while editing opens the view's dialog. Both use BookmarksEditable.
    return {
        ControllerCommand("mnuAddBookmark", "添加书签(&A)", kBookmarks, false, BookmarksEditable,
                          [](TfrmMain& m) { m.AddBookmark(); }),
        {"mnuEditBookmarks", "编辑书签(&E)", "", kBookmarks, false, BookmarksEditable, nullptr,
         TViewAction::EditBookmarks, false},
    };
}

// The file commands: remote ones while the session is idle, local ones while no transfer uses
// the local folder.
bool PaneFree(const TfrmMain& main) {
    // For example, with the remote pane active and the session busy, the file rows are off even
    // when no transfer runs.
    return main.ActivePaneRemote() ? main.State == ssIdle : !main.TransferInProgress();
}

bool PaneRowsChosen(const TfrmMain& main) {
    // Both a free pane and chosen rows on the active side are needed. HasChosenRows is told which
    // side to check.
    return PaneFree(main) && main.HasChosenRows(main.ActivePaneRemote());
}

// The pane in use ordered by a column, as a click on its header does (the same column again
// reverses the order): the keyboard's way to the headers.
template <int column>
TCommand ColumnOrderCommand(const char* name, const char* caption) {
    // column is a template argument, so both lambdas capture nothing. Columns 0 to 2 work in
    // either pane; column 3 works only with the remote pane active, so mnuOrderAttributes is off
    // in the local pane.
    TCommand command = ControllerCommand(
        name, caption, kView, false,
        [](const TfrmMain& m) { return column < 3 || m.ActivePaneRemote(); },
        [](TfrmMain& m) { m.PaneColumnClicked(m.ActivePaneRemote(), column); });
    // Checked while the active pane sorts by this column, which makes the four rows one choice
    // within the submenu.
    command.checked = [](const TfrmMain& m) { return m.ActivePaneView().SortColumn() == column; };
    // The four rows are built next to each other in ColumnOrderCommands, as rows sharing a submenu
    // must be.
    command.submenu = "列顺序(&O)";
    return command;
}

std::vector<TCommand> ColumnOrderCommands() {
    return {
        ColumnOrderCommand<0>("mnuOrderName", "名称(&N)"),
        ColumnOrderCommand<1>("mnuOrderSize", "大小(&S)"),
        ColumnOrderCommand<2>("mnuOrderDate", "日期(&D)"),
        ColumnOrderCommand<3>("mnuOrderAttributes", "属性(&A)"),
    };
}

std::vector<TCommand> FileCommands() {
    // File rows sit in the Edit menu and, unless popups says otherwise, in both pop-up menus. Each
    // is then made an operation through start.
    auto file = [](const char* name, const char* caption, const char* shortcut, bool separator,
                   bool (*enabled)(const TfrmMain&), TStart start,
                   unsigned char popups = kBothPopups) {
        TCommand command{name, caption, shortcut, kEdit, separator, enabled, nullptr, kNone, false};
        command.popups = popups;
        return OperationCommand(command, start);
    };
    return {
        file("popNewFold", "新建文件夹(&W)...", "", true, PaneFree,
             [](TfrmMain& m, const TCommandArguments&, TOperationDone done) {
                 m.NewFolder(std::move(done));
             }),
        file("popRename", "重命名(&R)...", "F2", false, PaneRowsChosen,
             [](TfrmMain& m, const TCommandArguments&, TOperationDone done) {
                 m.RenameFocused(std::move(done));
             }),
        file("popMove", "移动(&V)...", "", false, PaneRowsChosen,
             [](TfrmMain& m, const TCommandArguments&, TOperationDone done) {
                 m.MoveSelection(std::move(done));
             }),
        file("popDelete", "删除(&K)", "Del", false, PaneRowsChosen,
             [](TfrmMain& m, const TCommandArguments&, TOperationDone done) {
                 m.DeleteSelection(std::move(done));
             }),
        file("popChangeDir", "更改目录(&C)...", "", true, NotTransferring,
             [](TfrmMain& m, const TCommandArguments&, TOperationDone done) {
                 // Changing directory needs only that no transfer runs, whichever pane is active.
                 m.ChangeDirectoryPrompt(std::move(done));
             }),
        file(
            "popExecute", "执行(&B)", "", false,
            [](const TfrmMain& m) { return !m.ActivePaneRemote() && m.HasChosenRows(false); },
            [](TfrmMain& m, const TCommandArguments&, TOperationDone done) {
                // Local only: the rule asks for a local active pane and HasChosenRows(false), and
                // the row is listed only in the local pop-up.
                m.ExecuteLocalFile(std::move(done));
            },
            kLocalPopup),
        file(
            "popCHMOD", "更改权限(&H)...", "", false,
            [](const TfrmMain& m) { return m.ActivePaneRemote() && PaneRowsChosen(m); },
            [](TfrmMain& m, const TCommandArguments&, TOperationDone done) {
                // Remote only. It also needs the pane to be free, which PaneRowsChosen checks.
                m.ChangeModeOfSelection(std::move(done));
            },
            kRemotePopup),
        {"popProperties", "属性(&O)", "Alt+Return", kEdit, false, Always, nullptr,
         TViewAction::Properties, false, nullptr, kBothPopups},
    };
}

template <int action>
TCommand CompletionCommand(const char* name, const char* caption) {
    // action is a template argument, so the lambdas capture nothing. Choosing a row stores its
    // number with SetCompletionAction, and the row is checked while CompletionAction() equals that
    // number.
    TCommand command = ControllerCommand(name, caption, kOptions, false, Always,
                                         [](TfrmMain& m) { m.SetCompletionAction(action); });
    command.checked = [](const TfrmMain& m) { return m.CompletionAction() == action; };
    // The six rows built in SessionKeepingCommands, numbered 0 to 5, share this submenu and sit
    // next to each other there.
    command.submenu = "传输完成(&R)";
    return command;
}

std::vector<TCommand> SessionKeepingCommands() {
    // Built as a controller row, then given a shortcut and a check mark, two fields
    // ControllerCommand leaves empty.
    TCommand keepAlive = ControllerCommand("mnuIdle", "反空闲(&I)", kTools, false, Always,
                                           [](TfrmMain& m) { m.ToggleKeepAlive(); });
    keepAlive.shortcut = "Ctrl+I";
    keepAlive.checked = [](const TfrmMain& m) { return m.KeepAliveOn(); };
    return {
        keepAlive,
        ViewCommand("mnuHide", "隐藏(&H)", kTools, true, TViewAction::HideToTray),
        CompletionCommand<0>("mnuCompleteIdle", "空闲(&I)"),
        CompletionCommand<1>("mnuCompleteDisconnect", "断开(&D)"),
        CompletionCommand<2>("mnuCompleteHangup", "挂断 ISP(&H)"),
        CompletionCommand<3>("mnuCompleteQuit", "退出 Quillon(&Q)"),
        CompletionCommand<4>("mnuCompleteExit", "注销 Windows(&E)"),
        CompletionCommand<5>("mnuCompleteHangupQuit", "挂断并离开"),
        ViewCommand("tryRestore", "恢复(&R)", TCommandMenu::Tray, false,
                    TViewAction::RestoreFromTray),
        ViewCommand("tryExit", "退出(&X)", TCommandMenu::Tray, true, TViewAction::Exit),
    };
}

// The preferences, find, the outputs of the last remote listing and the browse window; the view
// shows their dialogs and windows.
bool HasListing(const TfrmMain& main) {
    // Save, print and raw listing stay off until the session is connected and a remote directory
    // is known.
    return main.Connected() && !main.RemoteDirectory().empty();
}

std::vector<TCommand> PreferenceAndListingCommands() {
    // Rows the view acts on alone: run is null, so Execute refuses them. popups defaults to 0,
    // which keeps a row out of both pop-up menus unless a mask is given.
    auto view = [](const char* name, const char* caption, const char* shortcut, TCommandMenu menu,
                   bool separator, bool (*enabled)(const TfrmMain&), TViewAction action,
                   unsigned char popups = 0) {
        return TCommand{name,    caption, shortcut, menu,    separator, enabled,
                        nullptr, action,  false,    nullptr, popups};
    };
    using A = TViewAction;
    return {
        view("mnuBrowseServer", "浏览服务器(&B)", "Ctrl+B", kConnection, true, Connected,
             A::BrowseServer),
        view("mnuSaveAs", "远程目录另存为(&V)...", "", kConnection, true, HasListing,
             A::SaveListing),
        view("mnuPrint", "打印目录列表(&P)...", "Ctrl+P", kConnection, false, HasListing,
             A::PrintListing),
        view("mnuFind", "查找(&E)...", "Ctrl+F", kEdit, true, ActivePaneHasRows, A::Find),
        view(
            "mnuFindNext", "查找下一个(&N)", "F3", kEdit, false,
            [](const TfrmMain& m) { return m.FindNextEnabled(); }, A::FindNext),
        view(
            "CopyURLtoClipboard1", "复制网址到剪贴板(&U)", "", kEdit, true,
            [](const TfrmMain& m) { return !m.QuickFields().server.empty(); }, A::CopyUrl),
        view(
            "popCopyURL", "复制文件网址(&L)", "", kEdit, false,
            [](const TfrmMain& m) { return m.HasRemoteRowChosen(); }, A::CopyFileUrl, kRemotePopup),
        view("mnuRawDirectory", "原始目录列表(&W)", "", kView, true, HasListing, A::RawListing),
        view("mnuPreferences", "偏好设置(&F)...", "Ctrl+Shift+P", kOptions, false, Always,
             A::Preferences),
    };
}

std::vector<TCommand> AutomationCommands() {
    // ConnectAndRunQueue shares the connect rule, so it is refused while a script runs.
    // ChangeRemoteDir and QueueRemotePath need an idle session, and their methods check that again
    // themselves. QueueLocalPaths takes the paths list in any state.
    return {
        AutomationCommand(
            "ConnectAndRunQueue", CanConnect,
            [](TfrmMain& m, const TCommandArguments&, TOperationDone done) {
                m.ConnectAndRunQueue(std::move(done));
            },
            TArgumentKind::None),
        PathCommand<&TfrmMain::LoadQueueFileCommand>("LoadQueueFile", Always),
        PathCommand<&TfrmMain::RunQueueFile>("RunQueueFile", Always),
        PathCommand<&TfrmMain::ChangeRemoteDir>("ChangeRemoteDir", Idle),
        PathCommand<&TfrmMain::QueueRemotePath>("QueueRemotePath", Idle),
        AutomationCommand(
            "QueueLocalPaths", Always,
            [](TfrmMain& m, const TCommandArguments& a, TOperationDone done) {
                m.QueueLocalPaths(a.paths, std::move(done));
            },
            TArgumentKind::Paths),
    };
}

std::vector<TCommand> BuildTable() {
    // Groups are appended in this order, which becomes the order of rows. ConnectionMenuEnd
    // follows every other group that has Connection rows (halt, manual download, browse, save and
    // print), so its two rows are the last Connection rows in the table.
    std::vector<TCommand> table;
    // part is a copy of each group's vector, and its rows are then copied onto the end of table.
    for (auto part : {ConnectionCommands(), EditCommands(), ViewCommands(), QueueCommands(),
                      ColumnOrderCommands(), FileCommands(), SiteCommands(), BookmarkCommands(),
                      PreferenceAndListingCommands(), ConnectionMenuEnd(), SessionKeepingCommands(),
                      AutomationCommands()})
        table.insert(table.end(), part.begin(), part.end());
    return table;
}

}  // namespace

const std::vector<TCommand>& Commands() {
    // A function-local static is built on the first call, once even if calls race, and never
    // changes afterwards, so the pointers FindCommand returns stay valid.
    static const std::vector<TCommand> table = BuildTable();
    return table;
}

const TCommand* FindCommand(std::string_view name) {
    // Linear search by name. If two rows share a name, the first one in table order wins, and an
    // unknown name gives null.
    for (const TCommand& command : Commands())
        if (name == command.name) return &command;
    return nullptr;
}

bool IsViewSwitch(TViewAction action) {
    return action == TViewAction::ShowToolbar || action == TViewAction::ShowQueue ||
           action == TViewAction::ShowInfoPanel;
}

const char* MenuCaption(TCommandMenu menu) {
    // None and Tray have no menu-bar caption and give an empty string.
    switch (menu) {
        case TCommandMenu::Connection:
            return "连接(&C)";
        case TCommandMenu::Edit:
            return "编辑(&E)";
        case TCommandMenu::Sites:
            return "站点(&I)";
        case TCommandMenu::Bookmarks:
            return "书签(&B)";
        case TCommandMenu::View:
            return "查看(&V)";
        case TCommandMenu::Queue:
            return "队列(&Q)";
        case TCommandMenu::Tools:
            return "工具(&T)";
        case TCommandMenu::Options:
            return "选项(&O)";
        case TCommandMenu::None:
        case TCommandMenu::Tray:
            break;
    }
    return "";
}

const char* MenuName(TCommandMenu menu) {
    // Tray has a name of its own although it is not in kMenuBar. Only None gives an empty string.
    switch (menu) {
        case TCommandMenu::Connection:
            return "mnuConnection";
        case TCommandMenu::Edit:
            return "mnuEdit";
        case TCommandMenu::Sites:
            return "mnuSites";
        case TCommandMenu::Bookmarks:
            return "mnuBookmarks";
        case TCommandMenu::View:
            return "mnuView";
        case TCommandMenu::Queue:
            return "mnuQueue";
        case TCommandMenu::Tools:
            return "mnuTools";
        case TCommandMenu::Options:
            return "mnuOptions";
        case TCommandMenu::Tray:
            return "TrayMenu";
        case TCommandMenu::None:
            break;
    }
    return "";
}

std::string PlainCaption(std::string_view caption) {
    std::string plain;
    // Captions are walked byte by byte. UTF-8 multi-byte characters never contain a '(' or '&'
    // byte, so Chinese text is copied unchanged.
    for (size_t i = 0; i < caption.size(); ++i) {
        // An accelerator in brackets goes with its brackets: "断开(D)" would read oddly.
        if (caption.substr(i, 2) == "(&" && i + 3 < caption.size() && caption[i + 3] == ')') {
            // Traced on "重命名(&R)...": at '(' the pattern "(&", letter, ')' matches, i jumps to
            // ')', and the loop's increment passes it, giving "重命名...". Without a closing ')', as
            // in "(&D" at the end, the '(' is copied and only the '&' is dropped.
            i += 3;
        } else if (caption[i] != '&') {
            // A lone '&' matches no branch and is dropped, so "Tab&le" gives "Table".
            plain += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
            // A doubled '&' stands for one literal '&', and the second one is skipped so it cannot
            // start an accelerator.
            plain += '&';
            ++i;
        }
    }
    return plain;
}

}  // namespace quillon
