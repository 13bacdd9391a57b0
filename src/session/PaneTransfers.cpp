// Transfers started from the panes themselves: a double-clicked file, rows dragged from one pane
// onto the other (or onto one of its folder rows), files dropped from the desktop's file manager
// onto the remote pane. Each puts its rows at the end of the queue and runs the queue at once.
#include "session/MainForm.h"

namespace quillon {

void TfrmMain::AddSelectionToQueue(bool remote) {
    QueueSelection(remote, "");
}

// Each selected row is queued with its caption, its size text and whether it shows a file. The
// rows go toward the other pane's folder, or into the named subfolder of that folder. When the
// session is not connected, the remote directory is passed as empty.
void TfrmMain::QueueSelection(bool remote, const std::string& intoFolder) {
    const TQuillListView& view = remote ? panes_.RemoteView : panes_.LocalView;
    std::vector<TPaneRowData> rows;
    for (size_t index : view.SelectedIndexes()) {
        const TPaneRow& row = view.Row(index);
        rows.push_back({row.Caption, row.SizeText, row.ImageIndex == kImageFile});
    }
    const std::string remoteDirectory = Connected() ? remoteDirectory_ : std::string();
    // For example, a remote selection with localDirectory_ "/home/a/" and intoFolder "docs" gives
    // the target "/home/a/docs/". A local selection targets the remote directory instead, which is
    // empty while disconnected.
    const std::string target =
        (remote ? localDirectory_ : remoteDirectory) + (intoFolder.empty() ? "" : intoFolder + "/");
    TQueueAddition addition =
        remote ? quillon::AddSelectionToQueue(TQueuePane::Remote, rows, remoteDirectory, target)
               : quillon::AddSelectionToQueue(TQueuePane::Local, rows, localDirectory_, target);
    AddToQueue(addition);
}

void TfrmMain::QueueBrowsedRows(const std::vector<TPaneRowData>& rows,
                                const std::string& browseDirectory) {
    AddToQueue(
        quillon::AddSelectionToQueue(TQueuePane::Browse, rows, browseDirectory, localDirectory_));
}

// The rows are queued only in an idle session. The run that follows reports to done, so the caller
// learns the outcome of the whole queue run and not just of this selection.
void TfrmMain::TransferSelection(bool remote, const std::string& intoFolder, TOperationDone done) {
    if (State != ssIdle) return Refuse(done, "the session is not idle");
    QueueSelection(remote, intoFolder);
    RunQueue(false, std::move(done));
}

void TfrmMain::FileRowAction(bool remote) {
    // The setting picks what a double-click does: 0 transfers the selection at once, 3 only queues
    // it, 1 views the files and 2 edits the file. Any other value does nothing.
    switch (settings_.doubleClick) {
        case 0:
            TransferSelection(remote, "");
            return;
        case 3:
            AddSelectionToQueue(remote);
            return;
        case 1:
            ViewFiles(remote);
            return;
        case 2:
            EditFile(remote);
            return;
        default:
            return;
    }
}

bool TfrmMain::PaneTakesRows(bool toRemote, bool fromRemote, long ontoRow) const {
    // A drop into the remote pane needs an idle session, while one into the local pane only needs
    // no transfer running. Rows from the other pane are always taken. Rows from the same pane are
    // taken only onto an existing folder row.
    if (toRemote ? State != ssIdle : TransferInProgress()) return false;
    if (toRemote != fromRemote) return true;
    const TQuillListView& pane = PaneView(toRemote);
    return ontoRow >= 0 && static_cast<size_t>(ontoRow) < pane.Count() &&
           pane.Row(static_cast<size_t>(ontoRow)).ImageIndex == kImageFolder;
}

void TfrmMain::RowsDroppedOnPane(bool toRemote, bool fromRemote, long ontoRow) {
    if (!PaneTakesRows(toRemote, fromRemote)) return;
    const TQuillListView& target = toRemote ? panes_.RemoteView : panes_.LocalView;
    std::string folder;
    bool ontoSelection = false;
    // A negative or out-of-range ontoRow leaves folder empty. A cross-pane drop then goes into the
    // target pane's current folder.
    if (ontoRow >= 0 && static_cast<size_t>(ontoRow) < target.Count()) {
        const TPaneRow& row = target.Row(static_cast<size_t>(ontoRow));
        if (row.ImageIndex == kImageFolder) folder = row.Caption;
        ontoSelection = target.IsSelected(static_cast<size_t>(ontoRow));
    }
    // The source pane's selection is transferred, into the dropped-on folder when there is one.
    if (toRemote != fromRemote) {
        TransferSelection(fromRemote, folder);
        return;
    }
    // Within a pane only a folder row that is not itself dragged takes the rows.
    if (folder.empty() || ontoSelection) return;
    // With confirmation on, any answer other than Yes leaves the rows where they are.
    if (settings_.confirmMove &&
        ui_.ShowMessage(MessageKind::Confirmation, "移动所选文件到 \"" + folder + "\" ? ",
                        MessageButtons::YesNo) != DialogResult::Yes)
        return;
    MoveSelectionInto(toRemote, folder);
}

void TfrmMain::UploadDroppedFiles(const std::vector<std::string>& paths) {
    // Files from the desktop are queued against the current remote directory and run at once.
    if (!RemoteAcceptsDrops()) return;
    AddToQueue(QueueFileDrop(paths, remoteDirectory_));
    RunQueue(false);
}

}  // namespace quillon
