// The commands of the pane last used (its pop-up menu and the Edit menu): one-off sorting,
// selecting, the filters, and the switches that decide which rows a listing shows.
#include "session/ListOperation.h"
#include "session/MainForm.h"
#include "ui/PaneFilters.h"

namespace quillon {

namespace {

constexpr const char* kFilterPrompt = "输入过滤条件";

}  // namespace

void TfrmMain::PaneUsed(bool remote) {
    panes_.ActiveRemote = remote;
    ui_.StateChanged();
}

void TfrmMain::SortActivePane(int column) {
    (panes_.ActiveRemote ? panes_.RemoteView : panes_.LocalView).SortOnce(column);
    ui_.PaneRowsChanged(panes_.ActiveRemote);
}

void TfrmMain::SortActivePaneByExtension() {
    (panes_.ActiveRemote ? panes_.RemoteView : panes_.LocalView).SortByExtension();
    ui_.PaneRowsChanged(panes_.ActiveRemote);
}

void TfrmMain::SelectPaneRows(bool remote, const std::vector<size_t>& rows) {
    panes_.SelectOnly(remote, rows);
}

void TfrmMain::PaneColumnClicked(bool remote, int column) {
    panes_.View(remote).ColumnClick(column);
    ui_.PaneRowsChanged(remote);
}

void TfrmMain::FilesDropped(TDropTarget target, const std::vector<std::string>& paths) {
    if (target == TDropTarget::Queue)
        QueueFilesDropped(paths);
    else
        UploadDroppedFiles(paths);
}

void TfrmMain::SelectAllRows() {
    (panes_.ActiveRemote ? panes_.RemoteView : panes_.LocalView).SelectAll();
    ui_.PaneRowsChanged(panes_.ActiveRemote);
}

void TfrmMain::InvertRowSelection() {
    (panes_.ActiveRemote ? panes_.RemoteView : panes_.LocalView).InvertSelection();
    ui_.PaneRowsChanged(panes_.ActiveRemote);
}

void TfrmMain::GroupSelect() {
    const bool remote = panes_.ActiveRemote;
    const auto mask = ui_.InputBox("组选择", "输入选择条件", "*.*");
    if (!mask || mask->empty()) return;
    (remote ? panes_.RemoteView : panes_.LocalView).GroupSelect(*mask == "*.*" ? "*" : *mask);
    ui_.PaneRowsChanged(remote);
}

void TfrmMain::FilterCommand() {
    if (panes_.ActiveRemote) {
        const auto answer = ui_.InputBox("远程过滤", kFilterPrompt, panes_.RemoteRules.FilterMask);
        if (!answer) return;
        sessionOptions_.remoteFilter = panes_.RemoteRules.FilterMask =
            RemoteFilterFromAnswer(*answer);
        ShowRemoteAgain();
    } else {
        const auto answer = ui_.InputBox("本地过滤", kFilterPrompt, sessionOptions_.localFilter);
        if (!answer) return;
        sessionOptions_.localFilter = LocalFilterFromAnswer(*answer);
        RefreshLocal();
    }
}

void TfrmMain::ToggleFilterDirectories() {
    panes_.RemoteRules.FilterDirectories = !panes_.RemoteRules.FilterDirectories;
    if (panes_.ActiveRemote)
        ShowRemoteAgain();
    else
        RefreshLocal();
    ui_.StateChanged();
}

void TfrmMain::ToggleShowLinks() {
    panes_.RemoteRules.ShowLinks = !panes_.RemoteRules.ShowLinks;
    ShowRemoteAgain();
    ui_.StateChanged();
}

void TfrmMain::ShowRemoteAgain() {
    if (State != ssIdle || panes_.RemoteView.Empty()) return;
    // The cache keeps the raw lines, so the rows are rebuilt under the new rules without asking
    // the server again.
    ListRemote(true);
}

void TfrmMain::RefreshRemoteFromServer(TOperationDone done) {
    if (State != ssIdle) return Refuse(done, "the session is not idle");
    // Asked for by the user, so listed even where directory changes are not listed by themselves.
    panes_.ListingCache.Drop(CurrentRemotePath());
    RunOperation(std::make_unique<TListOperation>(*this, TListOperation::TMode::Always),
                 std::move(done));
}

void TfrmMain::FlushListingCache() {
    panes_.ListingCache.Flush();
}

void TfrmMain::ClearHistory() {
    if (!history_) return;
    history_->ClearHistory();
    SelectedHistory = -1;
    ui_.HistoryChanged();
    ui_.StateChanged();
}

}  // namespace quillon
