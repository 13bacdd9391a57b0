// The file commands of the pane in use: new folder, rename, move, change directory, delete,
// permissions and properties. Remote ones are operations on the server; local ones change the
// local folder at once and show it again.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Trash.h"
#include "session/FileLaunch.h"
#include "session/MainForm.h"
#include "session/RemoteCommandsOperation.h"
#include "session/RemoteDeleteOperation.h"
#include "session/StatusTexts.h"

namespace quillon {

namespace {

// A name typed for a new folder or a new file name: one component of the folder it goes into.
bool UsableName(const std::string& name) {
    // Refuses an empty name, the two dot names, any slash and any embedded NUL, so the result can
    // only name one entry directly inside the folder.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

constexpr const char* kNotAName = "名称无效: ";

}  // namespace

// Collects the captions of the selected rows in the order SelectedIndexes gives them, skipping the
// parent-folder row. When nothing usable is selected, it falls back to the focused row if the
// focus lies inside the list and not on the parent row; an empty result means there is nothing to
// act on.
std::vector<std::string> TfrmMain::ChosenNames(bool remote) const {
    const TQuillListView& view = PaneView(remote);
    std::vector<std::string> names;
    for (size_t row : view.SelectedIndexes())
        if (view.Row(row).ImageIndex != kImageParent) names.push_back(view.Row(row).Caption);
    const long focused = view.Focused();
    if (names.empty() && focused >= 0 && static_cast<size_t>(focused) < view.Count() &&
        view.Row(static_cast<size_t>(focused)).ImageIndex != kImageParent)
        names.push_back(view.Row(static_cast<size_t>(focused)).Caption);
    return names;
}

void TfrmMain::NewFolder(TOperationDone done) {
    const bool remote = ActivePaneRemote();
    // Only the remote pane needs an idle session; a local folder can be made while the server is
    // busy.
    if (remote && State != ssIdle) return Refuse(done, "the session is not idle");
    const std::optional<std::string> name = ui_.InputBox("创建新目录", "目录名称", "");
    if (!name || name->empty()) return Report(done, TOperationResult::Cancelled());
    if (remote) {
        RunOperation(std::make_unique<TRemoteCommandsOperation>(
                         *this, TRemoteCommand::MakeFolder,
                         std::vector<TRemoteStep>{{CurrentRemotePath() + *name, {}}}),
                     std::move(done));
        return;
    }
    std::string error;
    // A typed path may name folders below this one that do not exist yet; never one above it.
    if (name->find("..") != std::string::npos || (*name)[0] == '/') {
        ui_.ShowMessage(MessageKind::Error, kNotAName + *name, MessageButtons::Ok);
        return Refuse(done, kNotAName + *name);
    }
    if (!CreateDirectories(localDirectory_ + *name, 0777, error)) {
        ui_.ShowMessage(MessageKind::Error, error, MessageButtons::Ok);
        RefreshLocal();
        return Refuse(done, error);
    }
    RefreshLocal();
    Report(done, TOperationResult::Success());
}

void TfrmMain::RenameFocused(TOperationDone done) {
    const bool remote = ActivePaneRemote();
    if (remote && State != ssIdle) return Refuse(done, "the session is not idle");
    const std::vector<std::string> names = ChosenNames(remote);
    if (names.empty()) return Refuse(done, "no row to rename");
    const std::string& old = names.front();
    const std::optional<std::string> name = ui_.InputBox("重命名文件", "新的文件名:", old);
    if (!name || name->empty()) return Report(done, TOperationResult::Cancelled());
    // The new name is checked as a single component, so a rename cannot move the entry into
    // another folder.
    if (!UsableName(*name)) {
        ui_.ShowMessage(MessageKind::Error, kNotAName + *name, MessageButtons::Ok);
        return Refuse(done, kNotAName + *name);
    }
    if (remote) {
        // Sent even when the name is the same: the server decides, and says so.
        const std::string folder = CurrentRemotePath();
        RunOperation(std::make_unique<TRemoteCommandsOperation>(
                         *this, TRemoteCommand::Rename,
                         std::vector<TRemoteStep>{{folder + old, folder + *name}}),
                     std::move(done));
        return;
    }
    const std::string to = localDirectory_ + *name;
    // rename() would silently replace a file of that name; a rename never overwrites.
    struct stat existing {};
    // The check runs only when the name differs, so renaming to the same name goes straight to
    // rename(); lstat also counts a dangling symbolic link as an existing entry.
    if (*name != old && lstat(to.c_str(), &existing) == 0) {
        const std::string why = "文件已存在: " + *name;
        ui_.ShowMessage(MessageKind::Error, why, MessageButtons::Ok);
        return Refuse(done, why);
    }
    if (std::rename((localDirectory_ + old).c_str(), to.c_str()) != 0) {
        const std::string why = "无法重命名文件: " + std::string(std::strerror(errno));
        ui_.ShowMessage(MessageKind::Error, why, MessageButtons::Ok);
        RefreshLocal();
        return Refuse(done, why);
    }
    RefreshLocal();
    Report(done, TOperationResult::Success());
}

void TfrmMain::MoveSelection(TOperationDone done) {
    const bool remote = ActivePaneRemote();
    if (remote && State != ssIdle) return Refuse(done, "the session is not idle");
    const std::vector<std::string> names = ChosenNames(remote);
    if (names.empty()) return Refuse(done, "nothing selected");
    // Local moves ask for a folder with the chooser and go straight to MoveLocalRows; remote ones
    // take a typed path that MoveSelectionInto resolves.
    if (!remote) {
        const std::optional<std::string> folder =
            ui_.ChooseFolder("选择目标目录:", localDirectory_);
        if (!folder) return Report(done, TOperationResult::Cancelled());
        return MoveLocalRows(names, *folder, done);
    }
    const std::optional<std::string> target =
        ui_.InputBox("移动文件", "目标目录", CurrentRemotePath());
    if (!target || target->empty()) return Report(done, TOperationResult::Cancelled());
    MoveSelectionInto(true, *target, std::move(done));
}

void TfrmMain::MoveSelectionInto(bool remote, const std::string& folder, TOperationDone done) {
    // The selection is read afresh here rather than taken from the caller, so the names match the
    // rows selected at this moment.
    const std::vector<std::string> names = ChosenNames(remote);
    if (names.empty()) return Refuse(done, "nothing selected");
    if (remote && State != ssIdle) return Refuse(done, "the session is not idle");
    if (!remote) return MoveLocalRows(names, folder, done);
    // A relative target is a folder of the current one.
    const std::string current = CurrentRemotePath();
    // Example: current path "/pub/" and folder "incoming" give "/pub/incoming/", and a selected
    // "a.txt" becomes the step from "/pub/a.txt" to "/pub/incoming/a.txt"; an absolute folder is
    // used as typed, with a separator added when it lacks one.
    const std::string target =
        IncludeTrailingSeparator(folder[0] == '/' ? folder : current + folder);
    std::vector<TRemoteStep> steps;
    for (const std::string& name : names) steps.push_back({current + name, target + name});
    RunOperation(
        std::make_unique<TRemoteCommandsOperation>(*this, TRemoteCommand::Move, std::move(steps)),
        std::move(done));
}

void TfrmMain::MoveLocalRows(const std::vector<std::string>& names, const std::string& folder,
                             TOperationDone& done) {
    const std::string target =
        IncludeTrailingSeparator(folder[0] == '/' ? folder : localDirectory_ + folder);
    for (const std::string& name : names) {
        const std::string to = target + name;
        struct stat existing {};
        // Never over a file of the same name, and never a folder into itself.
        const bool intoItself =
            target.rfind(IncludeTrailingSeparator(localDirectory_ + name), 0) == 0;
        // Example: in "/home/u/", moving "docs" into "/home/u/docs/old/" is refused because the
        // target starts with "/home/u/docs/". Moving a row into the folder it is already in is
        // refused too, since lstat finds the row itself at the destination.
        const bool refused = intoItself || lstat(to.c_str(), &existing) == 0;
        // The first refused or failed row stops the loop; rows moved before it stay moved, and the
        // pane is read again to show that.
        if (refused || std::rename((localDirectory_ + name).c_str(), to.c_str()) != 0) {
            ui_.ShowMessage(MessageKind::Error, "无法移动所选文件.", MessageButtons::Ok);
            RefreshLocal();
            return Refuse(done, "无法移动所选文件.");
        }
    }
    RefreshLocal();
    Report(done, TOperationResult::Success());
}

void TfrmMain::ChangeDirectoryPrompt(TOperationDone done) {
    if (TransferInProgress()) return Refuse(done, "a transfer is running");
    // The remote path is offered only while the remote pane is active and the session idle;
    // otherwise the prompt works on the local folder, even from the remote pane.
    const bool remote = ActivePaneRemote() && State == ssIdle;
    const std::string current = remote ? CurrentRemotePath() : localDirectory_;
    const std::optional<std::string> path = ui_.InputBox("更改目录", "输入新的目录", current);
    // Keeping the current path unchanged counts as a cancellation, so no listing or reread
    // happens.
    if (!path || path->empty() || *path == current)
        return Report(done, TOperationResult::Cancelled());
    if (remote) return ChangeRemoteDir(*path, std::move(done));
    // A missing local folder gets a message box; a failure inside EnterLocalDirectory is only
    // refused, without one.
    if (!DirectoryExists(*path)) {
        const std::string why = "无法存取" + *path + " .";
        ui_.ShowMessage(MessageKind::Error, why, MessageButtons::Ok);
        return Refuse(done, why);
    }
    if (!EnterLocalDirectory(*path)) return Refuse(done, "无法存取" + *path + " .");
    Report(done, TOperationResult::Success());
}

void TfrmMain::ExecuteLocalFile(TOperationDone done) {
    const std::vector<std::string> names = ChosenNames(false);
    if (names.empty()) return Refuse(done, "nothing selected");
    // The first chosen row is launched with an empty argument string; on failure ReportLaunch is
    // given the program before the command is refused.
    const std::string program = localDirectory_ + names.front();
    if (!LaunchProgram(program, "")) {
        ReportLaunch(false, program);
        return Refuse(done, "无法启动 " + program);
    }
    Report(done, TOperationResult::Success());
}

void TfrmMain::DeleteSelection(TOperationDone done) {
    const bool remote = ActivePaneRemote();
    if (remote && State != ssIdle) return Refuse(done, "the session is not idle");
    const std::vector<std::string> names = ChosenNames(remote);
    if (names.empty()) return Refuse(done, "nothing selected");
    // Local rows go to DeleteLocalRows, which asks its own question; only remote deletion is
    // confirmed here.
    if (!remote) return DeleteLocalRows(names, done);
    if (settings_.confirmDel && ui_.ShowMessage(MessageKind::Confirmation, "要删除所选文件吗?",
                                                MessageButtons::YesNo) != DialogResult::Yes)
        return Report(done, TOperationResult::Cancelled());
    std::vector<TDeleteCandidate> selection;
    const TQuillListView& view = panes_.RemoteView;
    // Each name is matched to the first row with that caption to learn whether it is a folder;
    // only the folder image counts, so rows with any other image, links included, are deleted as
    // plain entries.
    for (const std::string& name : names)
        for (size_t row = 0; row < view.Count(); ++row)
            if (view.Row(row).Caption == name) {
                // A link shown as a folder is still a link: deleted, never entered.
                selection.push_back({name, view.Row(row).ImageIndex == kImageFolder});
                break;
            }
    RunOperation(std::make_unique<TRemoteDeleteOperation>(*this, std::move(selection)),
                 std::move(done));
}

void TfrmMain::DeleteLocalRows(const std::vector<std::string>& names, TOperationDone& done) {
    std::vector<std::string> failed;
    if (settings_.deleteOverride) {
        // Deleted for good, without asking: files only, a folder is left as it is.
        for (const std::string& name : names) {
            const std::string path = localDirectory_ + name;
            struct stat st {};
            // lstat does not follow links, so a link to a folder is handed to DeleteFile like a
            // file; a skipped folder is not added to failed, so it does not show in the error.
            if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            if (!quillon::DeleteFile(path)) failed.push_back(name);
        }
    } else {
        // The trash question is skipped while a script runs, so scripted deletions never wait for
        // an answer.
        if (settings_.confirmDel && !ScriptRunning() &&
            ui_.ShowMessage(MessageKind::Confirmation, "要把所选文件移到回收站吗?",
                            MessageButtons::YesNo) != DialogResult::Yes)
            return Report(done, TOperationResult::Cancelled());
        for (const std::string& name : names) {
            std::string why;
            if (!MoveToTrash(localDirectory_ + name, why))
                failed.push_back(name + " (" + why + ")");
        }
    }
    RefreshLocal();
    // All failures are shown in one message, one name per line after the heading, and the same
    // text becomes the refusal.
    if (failed.empty()) return Report(done, TOperationResult::Success());
    std::string text = "无法删除:";
    for (const std::string& name : failed) text += "\n" + name;
    ui_.ShowMessage(MessageKind::Error, text, MessageButtons::Ok);
    Refuse(done, text);
}

void TfrmMain::ChangeModeOfSelection(TOperationDone done) {
    // This command always works on the remote pane, whichever pane is active, so it needs an idle
    // session first.
    if (State != ssIdle) return Refuse(done, "the session is not idle");
    const std::vector<std::string> names = ChosenNames(true);
    if (names.empty()) return Refuse(done, "nothing selected");
    const std::optional<std::string> mode = ui_.InputBox("权限文件", "输入新的权限", "");
    if (!mode || mode->empty()) return Report(done, TOperationResult::Cancelled());
    if (!ValidModeText(*mode)) {
        const std::string why = "权限无效: " + *mode;
        ui_.ShowMessage(MessageKind::Error, why, MessageButtons::Ok);
        return Refuse(done, why);
    }
    std::vector<TRemoteStep> steps;
    // Every row gets the same mode, and the steps carry bare names rather than full paths, unlike
    // the rename and move steps.
    for (const std::string& name : names) steps.push_back({name, *mode});
    RunOperation(std::make_unique<TRemoteCommandsOperation>(*this, TRemoteCommand::ChangeMode,
                                                            std::move(steps)),
                 std::move(done));
}

// The focused row wins over the selection here, unlike ChosenNames, and a focused parent row is
// refused with its own message.
std::optional<TFileProperties> TfrmMain::FocusedProperties() {
    const bool remote = ActivePaneRemote();
    const TQuillListView& view = PaneView(remote);
    const long focused = view.Focused();
    const std::vector<std::string> chosen = ChosenNames(remote);
    std::string name;
    if (focused >= 0 && static_cast<size_t>(focused) < view.Count()) {
        if (view.Row(static_cast<size_t>(focused)).ImageIndex == kImageParent) {
            ui_.ShowMessage(MessageKind::Error, "你无法看到这个项目的属性.", MessageButtons::Ok);
            return std::nullopt;
        }
        name = view.Row(static_cast<size_t>(focused)).Caption;
    } else if (!chosen.empty()) {
        name = chosen.front();
    }
    std::optional<TFileProperties> properties;
    // Remote properties are read from the last listing, parsed with the server type and the pane's
    // parser; local ones come from the file itself. When nothing is focused or chosen, properties
    // stays empty, so the unavailable message covers that case too.
    if (!name.empty())
        properties = remote
                         ? RemoteFileProperties(LastListing(), FTP.ServerType, panes_.Parser, name)
                         : LocalFileProperties(localDirectory_ + name);
    if (!properties) ui_.ShowMessage(MessageKind::Error, "此项目的属性不可用.", MessageButtons::Ok);
    return properties;
}

void TfrmMain::ChangeMode(bool remote, const std::string& name, const std::string& mode,
                          TOperationDone done) {
    // The mode is checked before the pane is considered, so an invalid text is refused for both
    // panes without a message box.
    if (!ValidModeText(mode)) return Refuse(done, "权限无效: " + mode);
    if (remote) {
        if (State != ssIdle) return Refuse(done, "the session is not idle");
        RunOperation(std::make_unique<TRemoteCommandsOperation>(
                         *this, TRemoteCommand::ChangeMode, std::vector<TRemoteStep>{{name, mode}}),
                     std::move(done));
        return;
    }
    // The mode text is the three digits read as octal, as the server reads SITE CHMOD.
    const mode_t bits = static_cast<mode_t>(std::stoul(mode, nullptr, 8));
    if (chmod((localDirectory_ + name).c_str(), bits) != 0) {
        const std::string why = "无法更改权限: " + std::string(std::strerror(errno));
        ui_.ShowMessage(MessageKind::Error, why, MessageButtons::Ok);
        return Refuse(done, why);
    }
    RefreshLocal();
    Report(done, TOperationResult::Success());
}

}  // namespace quillon
