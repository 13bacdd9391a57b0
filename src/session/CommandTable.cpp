#include "session/CommandTable.h"

#include "session/MainForm.h"

namespace quillon {

namespace {

bool Always(const TfrmMain&) {
    return true;
}

bool NoSession(const TfrmMain& main) {
    return main.State == ssDisconnected || main.State == ssStarting;
}

bool SessionOpen(const TfrmMain& main) {
    return !NoSession(main);
}

// A session is left with Disconnect first; a running script connects by itself.
bool CanConnect(const TfrmMain& main) {
    return NoSession(main) && !main.Fields.server.empty() && !main.ScriptRunning;
}

bool Connected(const TfrmMain& main) {
    return main.Connected();
}

// Remote commands of their own wait until the session has nothing else to do.
bool Idle(const TfrmMain& main) {
    return main.State == ssIdle;
}

// The local pane stays as it is while files go to or come from it.
bool NotTransferring(const TfrmMain& main) {
    return !main.TransferInProgress();
}

template <bool QueueMenuState::*rule>
bool QueueRule(const TfrmMain& main) {
    return main.QueueMenu().*rule;
}

constexpr TCommandMenu kConnection = TCommandMenu::Connection;
constexpr TCommandMenu kView = TCommandMenu::View;
constexpr TCommandMenu kQueue = TCommandMenu::Queue;
constexpr TViewAction kNone = TViewAction::None;

TCommand ControllerCommand(const char* name, const char* caption, TCommandMenu menu, bool separator,
                           bool (*enabled)(const TfrmMain&), void (*run)(TfrmMain&)) {
    return {name, caption, "", menu, separator, enabled, run, kNone, false};
}

TCommand ViewCommand(const char* name, const char* caption, TCommandMenu menu, bool separator,
                     TViewAction action) {
    return {name, caption, "", menu, separator, Always, nullptr, action, false};
}

TCommand QueueCommand(const char* name, const char* caption, bool separator,
                      bool (*enabled)(const TfrmMain&), void (*run)(TfrmMain&),
                      TViewAction action = kNone) {
    return {name, caption, "", kQueue, separator, enabled, run, action, true};
}

std::vector<TCommand> ConnectionCommands() {
    return {
        ControllerCommand("mnuConnect", "连接(&O)", kConnection, false, CanConnect,
                          [](TfrmMain& m) { m.btnConnectClick(); }),
        ControllerCommand("mnuDisconnect", "断开(&D)", kConnection, false, SessionOpen,
                          [](TfrmMain& m) { m.Disconnect(); }),
        ControllerCommand("mnuReconnect", "重新连接(&R)", kConnection, false, Connected,
                          [](TfrmMain& m) { m.Reconnect(); }),
        // Abort also stops a connection attempt, and sends ABOR when idle.
        ControllerCommand("mnuAbort", "中断(&A)", kConnection, false, SessionOpen,
                          [](TfrmMain& m) { m.Abort(); }),
        ViewCommand("mnuExit", "退出(&X)", kConnection, true, TViewAction::Exit),
    };
}

std::vector<TCommand> ViewCommands() {
    return {
        ControllerCommand("mnuRefreshRemote", "刷新远程(&R)", kView, false, Idle,
                          [](TfrmMain& m) { m.RefreshRemote(); }),
        ControllerCommand("mnuRefreshLocal", "刷新本地(&L)", kView, false, Always,
                          [](TfrmMain& m) { m.RefreshLocal(); }),
        ControllerCommand("mnuRemoteParent", "远程上级目录(&U)", kView, true, Idle,
                          [](TfrmMain& m) { m.RemoteParent(); }),
        ControllerCommand("mnuLocalParent", "本地上级目录(&P)", kView, false, NotTransferring,
                          [](TfrmMain& m) { m.LocalParent(); }),
        ViewCommand("ToolButton7", "上级目录", TCommandMenu::None, false,
                    TViewAction::ParentOfActivePane),
        ViewCommand("mnuLocalLargeIcons", "本地大图标(&1)", kView, true,
                    TViewAction::LocalLargeIcons),
        ViewCommand("mnuLocalSmallIcons", "本地小图标(&2)", kView, false,
                    TViewAction::LocalSmallIcons),
        ViewCommand("mnuLocalList", "本地列表(&3)", kView, false, TViewAction::LocalList),
        ViewCommand("mnuLocalDetails", "本地详细资料(&4)", kView, false, TViewAction::LocalDetails),
        ViewCommand("mnuRemoteLargeIcons", "远程大图标(&5)", kView, true,
                    TViewAction::RemoteLargeIcons),
        ViewCommand("mnuRemoteSmallIcons", "远程小图标(&6)", kView, false,
                    TViewAction::RemoteSmallIcons),
        ViewCommand("mnuRemoteList", "远程列表(&7)", kView, false, TViewAction::RemoteList),
        ViewCommand("mnuRemoteDetails", "远程详细资料(&8)", kView, false,
                    TViewAction::RemoteDetails),
        {"mnuResolveFile", "作为文件解析链接(&R)", "", kView, true, Always,
         [](TfrmMain& m) { m.ToggleResolveFile(); }, kNone, false,
         [](const TfrmMain& m) { return m.RemoteRules.ResolveFile; }},
        ViewCommand("mnuAsciiTypes", "ASCII 类型(&A)...", kView, true, TViewAction::AsciiTypes),
        ViewCommand("mnuRenameTypes", "重命名类型(&N)...", kView, false, TViewAction::RenameTypes),
    };
}

std::vector<TCommand> QueueCommands() {
    using S = QueueMenuState;
    return {
        QueueCommand("queTransfer", "开始传输(&G)", false, QueueRule<&S::start>,
                     [](TfrmMain& m) { m.StartQueueRun(); }),
        {"mnuHalt", "当前文件后停止(&H)", "", kConnection, true,
         [](const TfrmMain& m) { return m.TransferInProgress(); },
         [](TfrmMain& m) { m.HaltCommand(); }, kNone, false,
         [](const TfrmMain& m) { return m.HaltRequested(); }},
        {"mnuManualDownload", "手动下载(&M)...", "", kConnection, false,
         [](const TfrmMain& m) { return m.State == ssIdle; },
         [](TfrmMain& m) { m.ManualDownload(); }, kNone, false},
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

std::vector<TCommand> BuildTable() {
    std::vector<TCommand> table;
    for (auto part : {ConnectionCommands(), ViewCommands(), QueueCommands()})
        table.insert(table.end(), part.begin(), part.end());
    return table;
}

}  // namespace

const std::vector<TCommand>& Commands() {
    static const std::vector<TCommand> table = BuildTable();
    return table;
}

const TCommand* FindCommand(std::string_view name) {
    for (const TCommand& command : Commands())
        if (name == command.name) return &command;
    return nullptr;
}

const char* MenuCaption(TCommandMenu menu) {
    switch (menu) {
        case TCommandMenu::Connection:
            return "连接(&C)";
        case TCommandMenu::View:
            return "查看(&V)";
        case TCommandMenu::Queue:
            return "队列(&Q)";
        case TCommandMenu::None:
            break;
    }
    return "";
}

const char* MenuName(TCommandMenu menu) {
    switch (menu) {
        case TCommandMenu::Connection:
            return "mnuConnection";
        case TCommandMenu::View:
            return "mnuView";
        case TCommandMenu::Queue:
            return "mnuQueue";
        case TCommandMenu::None:
            break;
    }
    return "";
}

std::string PlainCaption(std::string_view caption) {
    std::string plain;
    for (size_t i = 0; i < caption.size(); ++i) {
        // An accelerator in brackets goes with its brackets: "断开(D)" would read oddly.
        if (caption.substr(i, 2) == "(&" && i + 3 < caption.size() && caption[i + 3] == ')') {
            i += 3;
        } else if (caption[i] != '&') {
            plain += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
            plain += '&';
            ++i;
        }
    }
    return plain;
}

}  // namespace quillon
