// Viewing and editing files from the panes: the programs chosen and what they are given, a remote
// file fetched, edited and stored again on a real server, and the double-click actions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "session/FileLaunch.h"
#include "session/RunSession.h"
#include "support/ProgramStub.h"
#include "support/TestServers.h"

namespace quillon::test {
namespace {

std::string ReadFileText(const std::string& path) {
    std::string text;
    EXPECT_TRUE(ReadWholeFile(path, text)) << path;
    return text;
}

// Entries list extensions separated by semicolons and are matched regardless of letter case. A
// leading part also matches: ".ht" hits ".HTML". Only the last part of the path is used, so
// "dir.txt/README" has no extension.
TEST(EditorForExtension, MatchesTheExtensionAnywhereInAnEntrysList) {
    const std::vector<EditorEntry> editors{{".txt;.html", "/usr/bin/texteditor"},
                                           {".c;.h", "/usr/bin/codeeditor"}};
    const struct {
        std::string path, program;
    } cases[] = {
        {"/tmp/a.txt", "/usr/bin/texteditor"},
        {"/tmp/A.HTML", "/usr/bin/texteditor"},
        {"/tmp/page.ht", "/usr/bin/texteditor"},  // a leading part of ".HTML"
        {"/tmp/main.c", "/usr/bin/codeeditor"},
        {"/tmp/photo.png", ""},
        {"/tmp/README", ""},  // no extension matches nothing
        {"/tmp/dir.txt/README", ""},
    };
    // An empty program means no entry matched.
    for (const auto& c : cases) EXPECT_EQ(EditorForExtension(editors, c.path), c.program) << c.path;
}

// A configured program is used as it stands. "notepad.exe", in any letter case, counts as none.
// Otherwise the environment's editor is run in the terminal, with the visual editor taking
// precedence. The file is passed as sh's "$1", so "a b.txt" stays one argument. With no terminal,
// the built-in editor is chosen.
TEST(ExternalEditorCommand, ConfiguredThenTheEnvironmentsEditorInATerminal) {
    const std::string file = "/run/q/a b.txt";
    const TEditorEnvironment none{"", "", ""};
    const TEditorEnvironment withTerminal{"", "vim -u NONE", "/usr/bin/xterm"};
    const TEditorEnvironment visualFirst{"nano", "vim", "/usr/bin/xterm"};
    const TEditorEnvironment noTerminal{"nano", "vim", ""};
    // An empty command means the built-in editor.
    const std::vector<std::string> builtIn;
    const struct {
        std::string configured;
        TEditorEnvironment environment;
        std::vector<std::string> command;
    } cases[] = {
        {"/usr/bin/gedit", none, {"/usr/bin/gedit", file}},
        {"/usr/bin/gedit", visualFirst, {"/usr/bin/gedit", file}},
        {"notepad.exe", none, builtIn},
        {"NOTEPAD.EXE",
         withTerminal,
         {"/usr/bin/xterm", "-e", "sh", "-c", "vim -u NONE \"$1\"", "sh", file}},
        {"", visualFirst, {"/usr/bin/xterm", "-e", "sh", "-c", "nano \"$1\"", "sh", file}},
        {"", noTerminal, builtIn},
        {"", none, builtIn},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExternalEditorCommand(c.configured, c.environment, file), c.command)
            << c.configured << "|" << c.environment.visual;
}

// The user of these tests: edits in the built-in editor, or in an external one (then answers the
// re-upload question), with the test's own hands.
struct EditingUi : RecordingUi {
    // Stands in for the user's editing, and returns whether the edit should go back to the server.
    std::function<bool(const std::string& file)> builtInEditor;
    std::vector<std::string> builtInFiles;
    // Every call is recorded. Without a hook, the edit counts as not saved.
    bool EditInBuiltInEditor(const std::string& file) override {
        builtInFiles.push_back(file);
        return builtInEditor ? builtInEditor(file) : false;
    }
    // Runs just before the recorded answer is given, so a test can act while the question is on
    // screen.
    std::function<void()> beforeAnswer;
    DialogResult ShowMessage(MessageKind kind, const std::string& text,
                             MessageButtons buttons) override {
        if (beforeAnswer) beforeAnswer();
        return RecordingUi::ShowMessage(kind, text, buttons);
    }
};

// This session takes an EditingUi in place of RunSession's UI. The members are declared before
// main, so they are built before the form that refers to them.
struct EditSession {
    TempDir home, local;
    PollEventLoop loop;
    EditingUi ui;
    Settings settings;
    TfrmMain main{loop, ui, settings, nullptr, nullptr, home.path()};
    ServerFilesGuard serverFiles;
    // The name contains spaces and non-ASCII characters, so they must survive listing, transfer
    // and the temporary copy.
    std::string name = "edit " + std::to_string(::getpid()) + " 名.txt";
    std::string original = "line one\nline two\n";

    // The settings are filled in before Start, and the server file exists before any listing can
    // include it.
    EditSession() {
        settings.usePasv = true;
        settings.path = local.path();
        main.Start();
        std::string error;
        // Add both registers the path for removal and returns it.
        const std::string path = serverFiles.Add(ServerRoot(Pyftpdlib()) + "/" + name);
        EXPECT_TRUE(WriteFileAtomically(path, original, 0644, false, error)) << error;
    }
    bool Connect() {
        const TestServer& s = Pyftpdlib();
        main.ServerTextEdited(s.host + ":" + s.user + ":" + s.password + ":" +
                              std::to_string(s.port));
        main.btnConnectClick();
        return Idle();
    }
    // The wait also ends on a disconnect, but only idle counts as success.
    bool Idle() {
        return loop.RunUntil([&] { return main.State == ssIdle || main.State == ssDisconnected; },
                             30000) &&
               main.State == ssIdle;
    }
    std::string OnServer() const { return ServedByFaultServer("/" + name); }
    std::string Log() const {
        std::string text;
        for (const auto& [line, colour] : ui.log) text += line + "\n";
        return text;
    }
};

// The edit adds CRLF, a control byte and 0xff, so any conversion in transfer or storage would make
// the server copy differ.
TEST(RemoteEdit, TheBuiltInEditorsChangesGoBackToTheServerExactly) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    EditSession s;
    ASSERT_TRUE(s.Connect()) << s.Log();
    const std::string edited = "line one\r\nchanged\n\x01\xff binary tail";
    std::vector<TSessionState> statesWhileEditing;
    s.ui.builtInEditor = [&](const std::string& file) {
        // The state is recorded from inside the editor, which runs exactly once and only while the
        // session is in the editing state.
        statesWhileEditing.push_back(s.main.State);
        EXPECT_EQ(ReadFileText(file), s.original) << "the editor sees the server's file";
        std::string error;
        EXPECT_TRUE(WriteFileAtomically(file, edited, 0600, false, error)) << error;
        return true;
    };
    SelectNamed(s.main, true, {s.name});
    std::optional<TOperationResult> result;
    s.main.EditFile(true, [&](const TOperationResult& r) { result = r; });
    ASSERT_TRUE(s.loop.RunUntil([&] { return result.has_value(); }, 30000)) << s.Log();
    EXPECT_TRUE(result->Ok()) << result->reason << "\n" << s.Log();
    EXPECT_EQ(statesWhileEditing, std::vector<TSessionState>{ssEditing});
    EXPECT_EQ(s.OnServer(), edited);
    ASSERT_EQ(s.ui.builtInFiles.size(), 1u);
    const std::string& file = s.ui.builtInFiles.front();
    // The copy given to the editor lies in the session's private folder.
    EXPECT_EQ(file.rfind(s.main.PrivateFolder().Path(), 0), 0u) << file;
    EXPECT_NE(std::find(s.ui.statusPanel0.begin(), s.ui.statusPanel0.end(), "编辑:" + s.name),
              s.ui.statusPanel0.end());
    EXPECT_NE(std::find(s.ui.statusPanel0.begin(), s.ui.statusPanel0.end(), "更新:" + s.name),
              s.ui.statusPanel0.end());
    EXPECT_TRUE(s.Idle());
}

// The disconnect happens inside the editor, so the upload cannot take place even though the edit
// reports success.
TEST(RemoteEdit, EditsTheServerCannotTakeAreKeptOutsideThePrivateFolder) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    EditSession s;
    ASSERT_TRUE(s.Connect()) << s.Log();
    const std::string edited = "the user's work\n";
    // The session ends while the user edits; the user still asks for the file to go back.
    s.ui.builtInEditor = [&](const std::string& file) {
        std::string error;
        EXPECT_TRUE(WriteFileAtomically(file, edited, 0600, false, error)) << error;
        s.main.Disconnect();
        return true;
    };
    SelectNamed(s.main, true, {s.name});
    std::optional<TOperationResult> result;
    s.main.EditFile(true, [&](const TOperationResult& r) { result = r; });
    ASSERT_TRUE(s.loop.RunUntil([&] { return result.has_value(); }, 30000)) << s.Log();
    EXPECT_FALSE(result->Ok());
    EXPECT_EQ(s.OnServer(), s.original) << "nothing reached the server";
    // The rescued copy keeps the file's own name under the home folder.
    EXPECT_EQ(s.home.Read("unsent-edits/" + s.name), edited);
    EXPECT_TRUE(
        s.ui.Logged("编辑过的文件没有上传, 已保存为 " + s.home.File("unsent-edits/" + s.name)))
        << s.Log();
}

TEST(RemoteEdit, AnExternalEditorsFileGoesBackWhenTheUserConfirms) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    // Both answers are tried, each in a fresh session.
    for (const DialogResult answer : {DialogResult::Ok, DialogResult::Cancel}) {
        SCOPED_TRACE(answer == DialogResult::Ok ? "confirmed" : "cancelled");
        EditSession s;
        ProgramStub editor;
        s.settings.editor = editor.program;
        ASSERT_TRUE(s.Connect()) << s.Log();
        s.ui.answer = answer;
        std::vector<std::string> editorArguments;
        // The re-upload question arrives after the editor stub has started, so its recorded
        // arguments are available here.
        s.ui.beforeAnswer = [&] {
            // The user edits in the editor before answering.
            editorArguments = editor.Arguments(s.loop);
            ASSERT_EQ(editorArguments.size(), 1u);
            std::string error;
            EXPECT_TRUE(
                WriteFileAtomically(editorArguments[0], "edited outside", 0600, false, error));
        };
        SelectNamed(s.main, true, {s.name});
        // Marks the remote pane as the one in use, so "popEdit" acts on its selection.
        s.main.PaneUsed(true);
        s.main.Execute("popEdit");
        ASSERT_TRUE(s.loop.RunUntil([&] { return !s.ui.messages.empty(); }, 30000)) << s.Log();
        ASSERT_TRUE(s.Idle()) << s.Log();
        EXPECT_EQ(s.ui.messages,
                  std::vector<std::string>{"点[确定]重新上传编辑过的文件,或点[取消]中断."});
        EXPECT_TRUE(s.ui.builtInFiles.empty());
        ASSERT_EQ(editorArguments.size(), 1u);
        EXPECT_EQ(std::string(ExtractFileName(editorArguments[0])), s.name);
        EXPECT_EQ(s.OnServer(), answer == DialogResult::Ok ? "edited outside" : s.original);
        // A cancelled edit stays where the user can still find it until the program ends.
        EXPECT_EQ(ReadFileText(editorArguments[0]), "edited outside");
    }
}

// The file is deleted after the listing, so it is still a row but the retrieval fails.
TEST(RemoteEdit, AFileTheServerCannotSendIsNeverOpened) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    EditSession s;
    ASSERT_TRUE(s.Connect()) << s.Log();
    // Gone since the listing.
    ASSERT_EQ(std::remove((ServerRoot(Pyftpdlib()) + "/" + s.name).c_str()), 0);
    SelectNamed(s.main, true, {s.name});
    std::optional<TOperationResult> result;
    s.main.EditFile(true, [&](const TOperationResult& r) { result = r; });
    ASSERT_TRUE(s.loop.RunUntil([&] { return result.has_value(); }, 30000)) << s.Log();
    EXPECT_EQ(result->outcome, TOutcome::Failed);
    EXPECT_NE(result->reason.find("550"), std::string::npos) << result->reason;
    EXPECT_TRUE(s.ui.builtInFiles.empty());
    // No message appears, so the re-upload question is never asked for a file that was never
    // fetched.
    EXPECT_TRUE(s.ui.messages.empty());
    EXPECT_TRUE(s.Idle());
}

TEST(RemoteView, TheViewerGetsTheFetchedFileAsOneArgument) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    EditSession s;
    ProgramStub viewer;
    s.settings.viewer = viewer.program;
    ASSERT_TRUE(s.Connect()) << s.Log();
    std::vector<TSessionState> states;
    // Every state change is recorded, because ssViewing may be passed through before the wait
    // below ends.
    s.ui.onStateChanged = [&] { states.push_back(s.main.State); };
    SelectNamed(s.main, true, {s.name});
    std::optional<TOperationResult> result;
    s.main.ViewFiles(true, [&](const TOperationResult& r) { result = r; });
    ASSERT_TRUE(s.loop.RunUntil([&] { return result.has_value(); }, 30000)) << s.Log();
    EXPECT_TRUE(result->Ok()) << result->reason;
    const std::vector<std::string> arguments = viewer.Arguments(s.loop);
    ASSERT_EQ(arguments.size(), 1u);
    EXPECT_EQ(std::string(ExtractFileName(arguments[0])), s.name);
    EXPECT_EQ(arguments[0].rfind(s.main.PrivateFolder().Path(), 0), 0u);
    EXPECT_EQ(ReadFileText(arguments[0]), s.original);
    EXPECT_NE(std::find(states.begin(), states.end(), ssViewing), states.end());
    EXPECT_TRUE(s.Idle());
    // The viewed copy is fetched but never stored back.
    EXPECT_EQ(s.OnServer(), s.original) << "a viewed file is never stored";
}

TEST(FileDoubleClick, ARemoteFileRowIsViewedOrEditedAsTheSettingSays) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    for (const int action : {1, 2}) {
        SCOPED_TRACE(action);
        EditSession s;
        ProgramStub viewer;
        s.settings.viewer = viewer.program;
        s.settings.doubleClick = action;
        ASSERT_TRUE(s.Connect()) << s.Log();
        // The selection is cleared, so the double-click acts on its own row alone.
        s.main.SelectPaneRows(true, {});
        s.main.RemoteDoubleClick(RowOf(s.main.Panes().View(true), s.name));
        // The wait first lasts until the run leaves idle, because Idle would otherwise return at
        // once.
        ASSERT_TRUE(s.loop.RunUntil([&] { return s.main.State != ssIdle; }, 1000));
        ASSERT_TRUE(s.Idle()) << s.Log();
        // A short wait is enough when no viewer is expected.
        const std::vector<std::string> viewed = viewer.Arguments(s.loop, action == 1 ? 10000 : 300);
        EXPECT_EQ(viewed.size(), action == 1 ? 1u : 0u);
        ASSERT_EQ(s.ui.builtInFiles.size(), action == 2 ? 1u : 0u);
        const std::string fetched = action == 1 ? viewed[0] : s.ui.builtInFiles[0];
        EXPECT_EQ(std::string(ExtractFileName(fetched)), s.name);
        EXPECT_EQ(ReadFileText(fetched), s.original);
        EXPECT_EQ(s.OnServer(), s.original) << "an edit the user left is never stored";
    }
}

// Each case uses a fresh session without connecting. Case 3 only queues the upload, so no
// connection is needed for it either.
TEST(FileDoubleClick, TheSettingChoosesTransferViewEditOrQueue) {
    // Local rows: no connection is needed to view or edit, an upload needs one.
    const struct {
        int action;
        bool viewed, edited;
        size_t queued;
    } cases[] = {
        {0, false, false, 0},
        {1, true, false, 0},
        {2, false, true, 0},
        {3, false, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        RunSession s;
        ProgramStub viewer, editor;
        s.settings.viewer = viewer.program;
        s.settings.editor = editor.program;
        s.local.Write("a file.txt", "abc");
        ASSERT_TRUE(s.main.LocalPathChosen(s.local.path() + "/"));
        s.settings.doubleClick = c.action;
        const long row = RowOf(s.main.Panes().View(false), "a file.txt");
        s.main.SelectPaneRows(false, {static_cast<size_t>(row)});
        s.main.LocalDoubleClick(row);
        const std::string path = s.local.File("a file.txt");
        // The local file is passed by its own path, not copied to the private folder first.
        EXPECT_EQ(viewer.Arguments(s.loop, c.viewed ? 10000 : 300),
                  c.viewed ? std::vector<std::string>{path} : std::vector<std::string>{});
        EXPECT_EQ(editor.Arguments(s.loop, c.edited ? 10000 : 300),
                  c.edited ? std::vector<std::string>{path} : std::vector<std::string>{});
        EXPECT_TRUE(s.ui.messages.empty()) << "a local file is never stored anywhere";
        EXPECT_EQ(s.main.Queue().Count(), c.queued);
    }
}

// The form is never started or connected. The path with a space reaches the built-in editor
// unchanged after the viewer fails to start.
TEST(ViewLocalFile, AViewerThatCannotStartIsSaidAndTheBuiltInEditorShowsTheFile) {
    TempDir home;
    PollEventLoop loop;
    EditingUi ui;
    Settings settings;
    settings.viewer = "/nonexistent/quillon-viewer";
    TfrmMain main{loop, ui, settings, nullptr, nullptr, home.path()};
    main.ViewLocalFile("/tmp/x y.txt");
    EXPECT_TRUE(ui.Logged("无法启动 /nonexistent/quillon-viewer"));
    EXPECT_EQ(ui.builtInFiles, std::vector<std::string>{"/tmp/x y.txt"});
}

}  // namespace
}  // namespace quillon::test
