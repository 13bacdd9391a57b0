// Viewing and editing the files of the panes. A local file is opened where it is; a remote one is
// fetched into the private folder first (TRemoteFileOperation), and an edited one goes back after
// the user confirms.
#include <memory>

#include "platform/ChildProcess.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "session/FileLaunch.h"
#include "session/MainForm.h"
#include "session/RemoteFileOperation.h"
#include "session/StatusTexts.h"
#include "settings/SettingsLists.h"

namespace quillon {

namespace {

// The chosen file of a pane: the focused row when it is a selected file, else the first selected
// file, else the focused row when it is a file; null for none.
const TPaneRow* ChosenFile(const TQuillListView& view) {
    // A negative focus means no focused row; the range check keeps Row from being called with an
    // index past the end of the list.
    const long focused = view.Focused();
    const TPaneRow* focusedFile = nullptr;
    if (focused >= 0 && static_cast<std::size_t>(focused) < view.Count()) {
        const TPaneRow& row = view.Row(static_cast<std::size_t>(focused));
        if (row.ImageIndex == kImageFile) focusedFile = &row;
        // A focused file that is also selected wins at once; a focused file that is not selected
        // is kept only as the last resort.
        if (focusedFile && view.IsSelected(static_cast<std::size_t>(focused))) return focusedFile;
    }
    // Otherwise the first selected row that is a file is taken, in the order SelectedIndexes
    // gives, and selected rows of other kinds are skipped.
    for (std::size_t index : view.SelectedIndexes())
        if (view.Row(index).ImageIndex == kImageFile) return &view.Row(index);
    return focusedFile;
}

}  // namespace

void TfrmMain::ReportLaunch(bool started, const std::string& program) {
    // Only a failed start is logged and a success leaves no trace, so callers can pass their
    // result straight in.
    if (!started) LogLine("无法启动 " + program, lcError);
}

void TfrmMain::ViewLocalFile(const std::string& path) {
    // A configured viewer replaces the desktop opener: when it fails to start, the desktop is not
    // tried and the file goes to the built-in editor.
    if (!settings_.viewer.empty()) {
        if (LaunchProgram(settings_.viewer, path)) return;
        ReportLaunch(false, settings_.viewer);
    } else if (OpenWithDesktop(path)) {
        return;
    } else {
        ReportLaunch(false, "xdg-open");
    }
    // The desktop has nothing that opens it: the built-in editor shows it.
    ui_.EditInBuiltInEditor(path);
}

bool TfrmMain::LaunchExternalEditor(const std::string& path) {
    // Editors bound to extensions come from the settings file when one is open; without it the
    // list is empty and only the general editor setting is tried.
    const std::vector<EditorEntry> editors =
        settingsFile_ ? ReadEditors(*settingsFile_) : std::vector<EditorEntry>{};
    const std::string byExtension = EditorForExtension(editors, path);
    if (!byExtension.empty()) {
        if (LaunchProgram(byExtension, path)) return true;
        // A failed extension editor is logged, and the general editor is still tried after it.
        ReportLaunch(false, byExtension);
    }
    const std::vector<std::string> command =
        ExternalEditorCommand(settings_.editor, TEditorEnvironment::OfThisProcess(), path);
    // No command could be worked out from the editor setting and this process's environment, so
    // the result is false and nothing is logged here; callers then fall back to the built-in
    // editor.
    if (command.empty()) return false;
    const bool started = StartProgram(command) == TProgramStart::Started;
    ReportLaunch(started, command.front());
    return started;
}

void TfrmMain::KeepUnstoredEdit(const std::string& path) {
    // The copy of an edited file that did not go back is kept under the data directory, in a
    // folder made with mode 0700, and each copy is written with mode 0600.
    const std::string folder = dataDirectory_ + "unsent-edits/";
    std::string error;
    if (!CreateDirectories(folder, 0700, error)) {
        LogLine("编辑过的文件没有上传, 也无法保存: " + error, lcError);
        return;
    }
    const std::string name(ExtractFileName(path));
    std::string kept = folder + name;
    // An existing name is never overwritten: for report.txt the copies are report.txt, then
    // report.txt.2, report.txt.3 and so on.
    for (int n = 2; FileExists(kept) || DirectoryExists(kept); ++n)
        kept = folder + name + "." + std::to_string(n);
    std::string contents;
    // Read and write failures share one message, which names the edited file rather than the copy.
    if (!ReadWholeFile(path, contents) || !WriteFileAtomically(kept, contents, 0600, true, error)) {
        LogLine("编辑过的文件没有上传, 也无法保存: " + path, lcError);
        return;
    }
    LogLine("编辑过的文件没有上传, 已保存为 " + kept, lcError);
}

bool TfrmMain::EditAndConfirm(const std::string& path) {
    // When no external editor starts, the built-in editor's own result stands and no question is
    // asked; otherwise the question follows the editor's start, and only OK counts as upload.
    if (!LaunchExternalEditor(path)) return ui_.EditInBuiltInEditor(path);
    return ui_.ShowMessage(MessageKind::Confirmation,
                           "点[确定]重新上传编辑过的文件,或点[取消]中断.",
                           MessageButtons::OkCancel) == DialogResult::Ok;
}

void TfrmMain::EditFile(bool remote, TOperationDone done) {
    const TPaneRow* row = ChosenFile(remote ? panes_.RemoteView : panes_.LocalView);
    if (!row) return Refuse(done, "no file is chosen");
    if (!remote) {
        const std::string path = localDirectory_ + row->Caption;
        // Local files are edited where they are, so nothing is sent back and the result is success
        // whichever editor opened the file.
        if (!LaunchExternalEditor(path)) ui_.EditInBuiltInEditor(path);
        return Report(done, TOperationResult::Success());
    }
    StartRemoteFile(TRemoteFilePurpose::Edit, row->Caption, std::move(done));
}

void TfrmMain::ViewFiles(bool remote, TOperationDone done) {
    const TQuillListView& view = remote ? panes_.RemoteView : panes_.LocalView;
    if (remote) {
        const TPaneRow* row = ChosenFile(view);
        if (!row) return Refuse(done, "no file is chosen");
        // Remote viewing handles a single file, chosen the same way as for editing.
        return StartRemoteFile(TRemoteFilePurpose::View, row->Caption, std::move(done));
    }
    bool viewed = false;
    // Local viewing opens every selected file, not the focused row, and selected rows that are not
    // files are skipped.
    for (std::size_t index : view.SelectedIndexes()) {
        if (view.Row(index).ImageIndex != kImageFile) continue;
        ViewLocalFile(localDirectory_ + view.Row(index).Caption);
        viewed = true;
    }
    if (!viewed) return Refuse(done, "no file is chosen");
    Report(done, TOperationResult::Success());
}

void TfrmMain::StartRemoteFile(TRemoteFilePurpose purpose, const std::string& name,
                               TOperationDone done) {
    // Only one remote operation runs at a time: any state but idle refuses before a local place is
    // made.
    if (State != ssIdle) return Refuse(done, "the session is not idle");
    std::string error;
    // An empty path from PlaceFor means the private folder could not be prepared; error then holds
    // the reason, which is both logged and passed to done.
    const std::string local = privateFolder_.PlaceFor(name, error);
    if (local.empty()) {
        LogLine("无法建立临时文件夹: " + error, lcError);
        return Refuse(done, error);
    }
    // The operation gets the full remote path and the local place, and done is handed on together
    // with it.
    RunOperation(
        std::make_unique<TRemoteFileOperation>(*this, purpose, remoteDirectory_ + name, local),
        std::move(done));
}

}  // namespace quillon
