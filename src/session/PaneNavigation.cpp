// Moving through the local and remote directories: double-click, Enter and Backspace in the
// panes, the path boxes and the parent command. Remote moves ask the server to change directory
// and re-list when it has answered; local moves refill the pane at once.
#include <utility>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "session/MainForm.h"
#include "session/StatusTexts.h"
#include "ui/PathBox.h"

namespace quillon {

namespace {

// The row a pane event names, or null for no row (-1) or one that has gone meanwhile.
const TPaneRow* RowAt(const TQuillListView& view, long row) {
    if (row < 0 || static_cast<std::size_t>(row) >= view.Count()) return nullptr;
    return &view.Row(static_cast<std::size_t>(row));
}

// Enter acts on the focused row only when it is also selected.
const TPaneRow* SelectedRowAt(const TQuillListView& view, long row) {
    const TPaneRow* target = RowAt(view, row);
    return target && view.IsSelected(static_cast<std::size_t>(row)) ? target : nullptr;
}

}  // namespace

std::string TfrmMain::CurrentRemotePath() const {
    return IncludeTrailingSeparator(FTP.InitialDirectory.empty() ? "/" : FTP.InitialDirectory);
}

void TfrmMain::SetState(TSessionState state) {
    state_ = state;
    // The idle count is of an idle session; a busy one starts counting again when it is idle.
    if (state != ssIdle && state != ssEditing) StopIdleTimer();
    ui_.StateChanged();
}

bool IsConnectedState(TSessionState state) {
    switch (state) {
        case ssIdle:
        case ssReceiving:
        case ssSending:
        case ssEditing:
        case ssViewing:
        case ssDeletingTree:
        case ssCustomCommand:
        case ssBusy:
        case ssChmod:
        case ssRefreshing:
        case ssAborting:
        case ssRemovingDirs:
        case ssRestartPending:
            return true;
        case ssDisconnected:
        case ssConnecting:
        case ssLoggedIn:
        case ssStarting:
            return false;
    }
    return false;
}

void TfrmMain::BeginRemoteCommand() {
    SetState(ssBusy);
    ShowStatus(6);
}

bool TfrmMain::ReturnThroughLinkTrail() {
    for (const TLinkTrailEntry& entry : linkTrail_) {
        if (!entry.Target.empty() && entry.Target == remoteDirectory_) {
            FTP.ChangeDir(entry.Origin);
            return true;
        }
    }
    return false;
}

void TfrmMain::ChangeRemoteDirectory(TDirectoryMove move, const std::string& directory,
                                     TOperationDone done) {
    RunOperation(std::make_unique<TChangeDirOperation>(*this, move, directory), std::move(done));
}

void TfrmMain::RemoteDoubleClick(long row) {
    const TPaneRow* found = RowAt(panes_.RemoteView, row);
    if (State != ssIdle || !found) return;
    const TPaneRow& target = *found;
    if (target.ImageIndex == kImageFile) {
        // The row double-clicked is the one viewed or edited, whatever had the focus before.
        panes_.RemoteView.SetFocused(row);
        FileRowAction(true);
        return;
    }
    if (target.ImageIndex == kImageParent)
        ChangeRemoteDirectory(TDirectoryMove::Up);
    else
        ChangeRemoteDirectory(
            target.ImageIndex == kImageLink ? TDirectoryMove::IntoLink : TDirectoryMove::To,
            target.Caption);
}

void TfrmMain::RemoteEnter(long row) {
    // Changing directory in the middle of a transfer or another command would confuse both.
    const TPaneRow* found = SelectedRowAt(panes_.RemoteView, row);
    if (State != ssIdle || !found || found->ImageIndex == kImageFile) return;
    if (found->ImageIndex == kImageParent) {
        ChangeRemoteDirectory(TDirectoryMove::To, ParentOfPath(remoteDirectory_));
        return;
    }
    ChangeRemoteDirectory(TDirectoryMove::To,
                          IncludeTrailingSeparator(remoteDirectory_ + found->Caption));
}

void TfrmMain::RemoteBackspace() {
    if (State != ssIdle || remoteDirectory_.size() <= 1) return;
    ChangeRemoteDirectory(TDirectoryMove::Up);
}

void TfrmMain::RemotePathChosen(const std::string& path) {
    if (State != ssIdle || path.empty() || path == remoteDirectory_) return;
    ChangeRemoteDirectory(TDirectoryMove::To, path);
}

void TfrmMain::RemoteParent(TOperationDone done) {
    if (State != ssIdle) return Refuse(done, "the session is not idle");
    const TPathBox& box = panes_.Remote.PathBox;
    const bool shown =
        box.ItemIndex >= 0 && static_cast<std::size_t>(box.ItemIndex) < box.Items.size();
    const std::string& path =
        shown ? box.Items[static_cast<std::size_t>(box.ItemIndex)] : remoteDirectory_;
    if (path.empty()) return Refuse(done, "no remote directory");
    ChangeRemoteDirectory(TDirectoryMove::To, ParentOfPath(path), std::move(done));
}

bool TfrmMain::EnterLocalDirectory(std::string directory) {
    // A folder that cannot be read would show as empty, as if it were; it is refused instead and
    // the pane stays where it was.
    if (directory.empty() || !DirectoryReadable(directory)) {
        std::string message = "无法存取";
        message += directory;
        message += " .";
        ui_.ShowMessage(MessageKind::Error, message, MessageButtons::Ok);
        return false;
    }
    localDirectory_ = IncludeTrailingSeparator(directory);
    RefreshLocal();
    return true;
}

void TfrmMain::LocalDoubleClick(long row) {
    const TPaneRow* target = RowAt(panes_.LocalView, row);
    if (TransferInProgress() || !target) return;
    switch (target->ImageIndex) {
        case kImageParent:
            EnterLocalDirectory(ParentOfPath(localDirectory_));
            return;
        case kImageFile:
            // An upload needs a free connection; the other actions do not.
            if (settings_.doubleClick == 0 && State != ssIdle) return;
            panes_.LocalView.SetFocused(row);
            FileRowAction(false);
            return;
        default:
            EnterLocalDirectory(localDirectory_ + target->Caption);
            return;
    }
}

void TfrmMain::LocalEnter(long row) {
    const TPaneRow* target = SelectedRowAt(panes_.LocalView, row);
    if (!target) return;
    if (target->ImageIndex == kImageParent) {
        EnterLocalDirectory(ParentOfPath(localDirectory_));
    } else if (target->ImageIndex != kImageFile) {
        EnterLocalDirectory(localDirectory_ + target->Caption);
    }
}

void TfrmMain::LocalBackspace() {
    // The root has no parent.
    if (localDirectory_.size() > 1) EnterLocalDirectory(ParentOfPath(localDirectory_));
}

void TfrmMain::LocalParent() {
    if (TransferInProgress()) return;
    LocalBackspace();
}

bool TfrmMain::LocalPathChosen(const std::string& path) {
    return EnterLocalDirectory(path);
}

}  // namespace quillon
