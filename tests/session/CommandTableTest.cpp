// The window's command table: which command is usable in which session state, and the texts the
// views take from it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/PollEventLoop.h"
#include "session/CommandTable.h"
#include "session/MainForm.h"
#include "session/PaneSelection.h"
#include "session/RecordingUi.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

// Fixture for the command table: a controller with no site store and no history. This is why the
// table's site, bookmark and history rows expect false in every state. Members are built in
// declaration order, so dir exists before main takes its path.
struct CommandSession {
    TempDir dir;
    PollEventLoop loop;
    RecordingUi ui;
    Settings settings;
    // The two nullptr arguments are the site store and the connection history;
    // ConnectionControllerTest passes real ones in the same places.
    TfrmMain main{loop, ui, settings, nullptr, nullptr, dir.path()};

    CommandSession() {
        main.Start();
        // A server text is needed before mnuConnect can be enabled (see
        // ConnectNeedsAServerAndNoRunningScript), so every session starts with one.
        main.ServerTextEdited("ftp.example.invalid");
    }
    // Queues two downloads, /r/a to /l/a and /r/b to /l/b, then selects rows by index. For
    // example, {1} selects only the b entry.
    void FillQueue(std::vector<size_t> selected) {
        for (const char* name : {"a", "b"})
            main.Enqueue(TQueueEntry{qkFileDownload, std::string("/r/") + name, "1",
                                     std::string("/l/") + name});
        main.QueueSelect(selected);
    }
    // Two files in the local pane (the pane in use), b.txt selected.
    void FillLocalPane() {
        // The files go into their own temporary folder, so the controller's own folder (settings,
        // logs) never appears as pane rows.
        files.Write("a.txt", "1");
        files.Write("b.txt", "1");
        // ASSERT inside a void helper only leaves this helper; the calling test goes on after a
        // failure here.
        ASSERT_TRUE(main.LocalPathChosen(files.path()));
        // false names the local pane here and in PaneUsed below; the remote pane is true.
        SelectNamed(main, false, {"b.txt"});
        // Commands that act on the pane in use read this flag, so it is set last, after the rows
        // and the selection exist.
        main.PaneUsed(false);
    }
    TempDir files;
    // Looks the command up by name and asks its enabled predicate about this controller. An
    // unknown name records a test failure and reports false instead of dereferencing null.
    bool Enabled(const char* name) const {
        const TCommand* command = FindCommand(name);
        EXPECT_NE(command, nullptr) << name;
        return command != nullptr && command->enabled(main);
    }
};

// Column order of Rule::byState: byState[i] is checked in kStates[i].
const TSessionState kStates[] = {ssDisconnected, ssConnecting, ssIdle, ssReceiving};

// One row per command in Commands(): its expected enabled flag in each of the four states.
struct Rule {
    const char* name;
    bool byState[4];  // disconnected, connecting, idle, transfer running
};

// The queue holds two entries with one of them selected.
const Rule kRules[] = {
    {"mnuConnect", {true, false, false, false}},
    {"mnuDisconnect", {false, true, true, true}},
    {"mnuReconnect", {false, false, true, true}},
    {"mnuAbort", {false, true, true, true}},
    {"mnuExit", {true, true, true, true}},
    {"mnuRefreshRemote", {false, false, true, false}},
    {"mnuRefreshLocal", {true, true, true, true}},
    {"mnuRemoteParent", {false, false, true, false}},
    {"mnuLocalParent", {true, true, true, false}},
    {"ToolButton7", {true, true, true, true}},
    {"mnuLocalLargeIcons", {true, true, true, true}},
    {"mnuLocalSmallIcons", {true, true, true, true}},
    {"mnuLocalList", {true, true, true, true}},
    {"mnuLocalDetails", {true, true, true, true}},
    {"mnuRemoteLargeIcons", {true, true, true, true}},
    {"mnuRemoteSmallIcons", {true, true, true, true}},
    {"mnuRemoteList", {true, true, true, true}},
    {"mnuRemoteDetails", {true, true, true, true}},
    {"mnuResolveFile", {true, true, true, true}},
    {"mnuAsciiTypes", {true, true, true, true}},
    {"mnuRenameTypes", {true, true, true, true}},
    {"queTransfer", {false, false, true, false}},
    // Without a run that failed.
    {"queRequeueFailed", {false, false, false, false}},
    {"mnuHalt", {false, false, false, true}},
    {"mnuManualDownload", {false, false, true, false}},
    {"queDelete", {true, true, true, true}},
    {"queClear", {true, true, true, false}},
    {"queMoveTop", {true, true, true, true}},
    {"queMoveBottom", {true, true, true, true}},
    {"queEditTarget", {true, true, true, true}},
    {"queQueueInfo", {true, true, true, true}},
    {"queSaveQueue", {true, true, true, true}},
    {"queLoadQueue", {true, true, true, true}},
    {"mnuTransfer", {false, false, true, false}},
    {"mnuAddQueue", {true, true, true, true}},
    // A local file is viewed or edited where it is, whatever the session does.
    {"popView", {true, true, true, true}},
    {"popEdit", {true, true, true, true}},
    {"popSelect", {true, true, true, true}},
    {"popInvertAll", {true, true, true, true}},
    {"mnuGroupSelect", {true, true, true, true}},
    {"mnuFilter", {true, true, true, true}},
    {"mnuFilterDirectories", {true, true, true, true}},
    {"popName", {true, true, true, true}},
    {"popSize", {true, true, true, true}},
    {"popDate", {true, true, true, true}},
    {"popExtension", {true, true, true, true}},
    {"mnuShowLinks", {true, true, true, true}},
    {"mnuFlushCache", {true, false, true, false}},
    {"mnuShowToolbar", {true, true, true, true}},
    {"mnuShowQueue", {true, true, true, true}},
    {"mnuShowInfoPanel", {true, true, true, true}},
    // Without a history, a site and a site session.
    {"mnuClearHistory", {false, false, false, false}},
    {"mnuAddSite", {false, false, false, false}},
    {"mnuSaveLocalDir", {false, false, false, false}},
    {"mnuSaveRemoteDir", {false, false, false, false}},
    {"mnuEditSite", {false, false, false, false}},
    {"mnuCreateShortcut", {false, false, false, false}},
    {"mnuSiteManager", {true, true, true, true}},
    {"mnuNewWindow", {true, true, true, true}},
    {"mnuAddBookmark", {false, false, false, false}},
    {"mnuEditBookmarks", {false, false, false, false}},
    {"mnuOrderName", {true, true, true, true}},
    {"mnuOrderSize", {true, true, true, true}},
    {"mnuOrderDate", {true, true, true, true}},
    {"mnuOrderAttributes", {false, false, false, false}},
    // The local pane is in use, with b.txt selected.
    {"popNewFold", {true, true, true, false}},
    {"popRename", {true, true, true, false}},
    {"popMove", {true, true, true, false}},
    {"popDelete", {true, true, true, false}},
    {"popChangeDir", {true, true, true, false}},
    {"popExecute", {true, true, true, true}},
    {"popCHMOD", {false, false, false, false}},
    {"popProperties", {true, true, true, true}},
    // Switches and choices that are kept for the next session or run.
    {"mnuIdle", {true, true, true, true}},
    {"mnuHide", {true, true, true, true}},
    {"mnuCompleteIdle", {true, true, true, true}},
    {"mnuCompleteDisconnect", {true, true, true, true}},
    {"mnuCompleteHangup", {true, true, true, true}},
    {"mnuCompleteQuit", {true, true, true, true}},
    {"mnuCompleteExit", {true, true, true, true}},
    {"mnuCompleteHangupQuit", {true, true, true, true}},
    {"tryRestore", {true, true, true, true}},
    {"tryExit", {true, true, true, true}},
    // No remote directory listed, no remote row selected, nothing found yet.
    {"mnuBrowseServer", {false, false, true, true}},
    {"mnuSaveAs", {false, false, false, false}},
    {"mnuPrint", {false, false, false, false}},
    {"mnuFind", {true, true, true, true}},
    {"mnuFindNext", {false, false, false, false}},
    {"CopyURLtoClipboard1", {true, true, true, true}},
    {"popCopyURL", {false, false, false, false}},
    {"mnuRawDirectory", {false, false, false, false}},
    {"mnuPreferences", {true, true, true, true}},
    // The commands of quillon-cli, scripts and the inter-process channel.
    {"ConnectAndRunQueue", {true, false, false, false}},
    // A site-queue file says itself why it cannot load during a run.
    {"LoadQueueFile", {true, true, true, true}},
    {"RunQueueFile", {true, true, true, true}},
    {"ChangeRemoteDir", {false, false, true, false}},
    {"QueueRemotePath", {false, false, true, false}},
    {"QueueLocalPaths", {true, true, true, true}},
};

// The size check makes a command added to the table without a rule here fail at once. Each rule
// and state pair gets a fresh session, so nothing a check leaves behind reaches the next one.
TEST(CommandTable, EveryCommandIsEnabledByItsStateRule) {
    ASSERT_EQ(std::size(kRules), Commands().size());
    for (const Rule& rule : kRules) {
        for (size_t i = 0; i < std::size(kStates); ++i) {
            // States print as their numeric enum value, in the same order as kStates.
            SCOPED_TRACE(std::string(rule.name) + " in state " + std::to_string(kStates[i]));
            CommandSession s;
            // Second queue entry selected, as the note above kRules says; FillLocalPane then
            // selects b.txt and marks the local pane as in use.
            s.FillQueue({1});
            s.FillLocalPane();
            // SetState forces the state without connecting, so no server is involved and remote
            // panes stay empty in every state.
            s.main.SetState(kStates[i]);
            EXPECT_EQ(s.Enabled(rule.name), rule.byState[i]);
        }
    }
}

// Only commands of the Queue menu are collected, in the idle state. The queue size and the
// selection decide them. queMoveTop and queMoveBottom are on with one entry selected (see kRules)
// but off with both selected.
TEST(CommandTable, QueueCommandsFollowTheQueueAndItsSelection) {
    struct Case {
        const char* what;
        // With 0 entries FillQueue is skipped, so there is no selection either.
        int entries;  // 0 or 2
        std::vector<size_t> selected;
        // Exactly the set of Queue-menu commands expected to be enabled; any other one enabled is
        // a failure.
        std::set<std::string> enabled;
    } cases[] = {
        {"empty queue", 0, {}, {"queLoadQueue"}},
        {"nothing selected",
         2,
         {},
         {"queTransfer", "queClear", "queQueueInfo", "queSaveQueue", "queLoadQueue"}},
        {"two selected",
         2,
         {0, 1},
         {"queTransfer", "queDelete", "queClear", "queEditTarget", "queQueueInfo", "queSaveQueue",
          "queLoadQueue"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandSession s;
        if (c.entries > 0) s.FillQueue(c.selected);
        s.main.SetState(ssIdle);
        std::set<std::string> enabled;
        // Scans the whole table and filters by menu, so a queue command filed under another menu
        // would drop out of this check.
        for (const TCommand& command : Commands())
            if (command.menu == TCommandMenu::Queue && command.enabled(s.main))
                enabled.insert(command.name);
        EXPECT_EQ(enabled, c.enabled);
    }
}

// mnuResolveFile is a switch: run flips RemoteRules.ResolveFile, and checked reads the same flag
// back.
TEST(CommandTable, TheLinkSwitchTogglesAndShowsItsState) {
    CommandSession s;
    const TCommand* command = FindCommand("mnuResolveFile");
    ASSERT_NE(command, nullptr);
    // A command that shows a check mark has a checked predicate; for the others it is null.
    ASSERT_NE(command->checked, nullptr);
    EXPECT_FALSE(command->checked(s.main)) << "unchecked at start";
    command->run(s.main);
    EXPECT_TRUE(command->checked(s.main));
    EXPECT_TRUE(s.main.Panes().RemoteRules.ResolveFile);
    command->run(s.main);
    EXPECT_FALSE(s.main.Panes().RemoteRules.ResolveFile);
}

TEST(CommandTable, ConnectNeedsAServerAndNoRunningScript) {
    CommandSession s;
    s.main.SetState(ssDisconnected);
    // An empty server box alone disables Connect, whatever the state.
    s.main.ServerTextEdited("");
    EXPECT_FALSE(s.Enabled("mnuConnect"));
    s.main.ServerTextEdited("ftp.example.invalid");
    EXPECT_TRUE(s.Enabled("mnuConnect"));
    // A script's steps wait on the stack until the script gives them.
    struct ScriptOperation : TOperation {
        const char* Name() const override { return "script"; }
        bool RunsScript() const override { return true; }
        void Start() override {}
    };
    // RunOperation returns whether the operation was accepted and started.
    ASSERT_TRUE(s.main.RunOperation(std::make_unique<ScriptOperation>()));
    EXPECT_TRUE(s.main.ScriptRunning());
    EXPECT_FALSE(s.Enabled("mnuConnect"));
}

// Names must be unique because FindCommand and Execute look commands up by name.
TEST(CommandTable, EachCommandHasOneUniqueNameAndSomethingToDo) {
    std::set<std::string> names;
    for (const TCommand& command : Commands()) {
        SCOPED_TRACE(command.name);
        EXPECT_TRUE(names.insert(command.name).second);
        // Done at once, an operation, or the window's own: exactly one of them.
        const int parts = (command.run != nullptr) + (command.start != nullptr) +
                          (command.viewAction != TViewAction::None);
        EXPECT_EQ(parts, 1);
        // This is true only when a command takes an argument but has no start, so the expectation
        // of false means arguments belong to operations alone.
        EXPECT_EQ(command.argument != TArgumentKind::None && !command.start, false)
            << "only an operation takes arguments";
    }
}

TEST(CommandTable, RunningACommandCallsTheController) {
    CommandSession s;
    s.main.SetState(ssIdle);
    s.FillQueue({0});
    // run acts at once: the queue is empty right after the call, with no event loop pumped.
    FindCommand("queClear")->run(s.main);
    EXPECT_EQ(s.main.Queue().Count(), 0u);
}

// PlainCaption removes the accelerator marker in both the "(&X)" form and the bare "&X" form,
// keeps any text after it such as "...", turns "&&" into a literal "&", and leaves captions
// without a marker unchanged.
TEST(CommandTable, PlainCaptionsDropTheAccelerator) {
    EXPECT_EQ(PlainCaption("断开(&D)"), "断开");
    EXPECT_EQ(PlainCaption("保存队列(&S)..."), "保存队列...");
    EXPECT_EQ(PlainCaption("&Open"), "Open");
    EXPECT_EQ(PlainCaption("A&&B"), "A&B");
    EXPECT_EQ(PlainCaption("上级目录"), "上级目录");
}

// With no session the remote pane has no rows, so even selecting there is off. In the local pane,
// with rows but an emptied selection, popSelect is on while the commands that need a selected row
// are off.
TEST(CommandTable, PaneCommandsNeedRowsOrASelectionInThePaneInUse) {
    CommandSession s;
    s.FillLocalPane();
    ASSERT_TRUE(s.main.Panes().RemoteView.Empty()) << "no session";
    s.main.PaneUsed(true);
    for (const char* name :
         {"popSelect", "popName", "mnuGroupSelect", "mnuAddQueue", "popView", "popEdit"})
        EXPECT_FALSE(s.Enabled(name)) << name << " with an empty remote pane";
    s.main.PaneUsed(false);
    // An empty list clears the local pane's selection without changing its rows.
    s.main.SelectPaneRows(false, {});
    EXPECT_TRUE(s.Enabled("popSelect"));
    EXPECT_FALSE(s.Enabled("mnuAddQueue")) << "nothing selected";
    EXPECT_FALSE(s.Enabled("popView")) << "nothing selected";
    EXPECT_FALSE(s.Enabled("popEdit")) << "nothing selected";
}

// popups is a bit set, so one command can sit in both panes' popups, as popSelect does.
TEST(CommandTable, PopupsListTheirPanesCommands) {
    std::set<std::string> local, remote;
    for (const TCommand& command : Commands()) {
        if (command.popups & kLocalPopup) local.insert(command.name);
        if (command.popups & kRemotePopup) remote.insert(command.name);
    }
    for (const char* name : {"mnuRefreshLocal", "mnuLocalParent", "mnuLocalDetails", "popSelect"})
        EXPECT_TRUE(local.count(name)) << name;
    for (const char* name : {"mnuRefreshRemote", "mnuRemoteParent", "mnuRemoteList", "popSelect"})
        EXPECT_TRUE(remote.count(name)) << name;
    EXPECT_FALSE(local.count("mnuRefreshRemote"));
    EXPECT_FALSE(remote.count("mnuLocalDetails"));
}

// shortcut is a C string, and an empty one means no shortcut; only non-empty ones must be unique.
TEST(CommandTable, ShortcutsAreUnique) {
    std::set<std::string> shortcuts;
    for (const TCommand& command : Commands())
        if (*command.shortcut != '\0') {
            EXPECT_TRUE(shortcuts.insert(command.shortcut).second) << command.shortcut;
        }
    EXPECT_STREQ(FindCommand("mnuSaveLocalDir")->shortcut, "F6");
    EXPECT_STREQ(FindCommand("mnuSaveRemoteDir")->shortcut, "F7");
}

TEST(CommandTable, ColumnOrderCommandsOrderThePaneAsItsHeaderDoesBothWays) {
    CommandSession s;
    s.files.Write("small.txt", "1");
    // One file of 1 byte and one of 1000 bytes, so ordering by size gives a definite first file in
    // each direction.
    s.files.Write("large.txt", std::string(1000, 'x'));
    ASSERT_TRUE(s.main.LocalPathChosen(s.files.path()));
    s.main.PaneUsed(false);
    // Returns the caption of the first plain-file row, skipping rows such as folders; it returns
    // an empty string if there is none.
    auto firstFile = [&] {
        const TQuillListView& view = s.main.Panes().LocalView;
        for (size_t i = 0; i < view.Count(); ++i)
            if (view.Row(i).ImageIndex == kImageFile) return view.Row(i).Caption;
        return std::string();
    };
    // Execute runs a command by its name, as the menus would.
    s.main.Execute("mnuOrderSize");
    EXPECT_EQ(firstFile(), "small.txt");
    EXPECT_TRUE(FindCommand("mnuOrderSize")->checked(s.main));
    EXPECT_FALSE(FindCommand("mnuOrderName")->checked(s.main));
    // Choosing the same column again reverses the order: the 1000-byte file comes first and
    // Ascending() turns false.
    s.main.Execute("mnuOrderSize");
    EXPECT_EQ(firstFile(), "large.txt") << "the same column again: the other way";
    EXPECT_FALSE(s.main.Panes().LocalView.Ascending());
}

// Commands() is walked in table order and the last Connection entry is kept, so the menu's item
// order follows the table's order.
TEST(CommandTable, ExitIsTheConnectionMenusLastItem) {
    const TCommand* last = nullptr;
    for (const TCommand& command : Commands())
        if (command.menu == TCommandMenu::Connection) last = &command;
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->name, "mnuExit");
}

TEST(CommandTable, MenusHaveCaptionsAndNames) {
    EXPECT_STREQ(MenuCaption(TCommandMenu::Queue), "队列(&Q)");
    EXPECT_STREQ(MenuCaption(TCommandMenu::Sites), "站点(&I)");
    EXPECT_STREQ(MenuCaption(TCommandMenu::Bookmarks), "书签(&B)");
    EXPECT_STREQ(MenuName(TCommandMenu::Connection), "mnuConnection");
    EXPECT_STREQ(MenuCaption(TCommandMenu::Tools), "工具(&T)");
    EXPECT_STREQ(MenuCaption(TCommandMenu::Options), "选项(&O)");
    EXPECT_STREQ(MenuName(TCommandMenu::Tray), "TrayMenu");
    // TCommandMenu::None has an empty caption, for commands that belong to no menu.
    EXPECT_STREQ(MenuCaption(TCommandMenu::None), "");
}

}  // namespace
}  // namespace quillon::test
