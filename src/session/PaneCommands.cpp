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
    activePaneRemote_ = remote;
    ui_.StateChanged();
}

void TfrmMain::SortActivePane(int column) {
    (activePaneRemote_ ? RemoteView : LocalView).SortOnce(column);
    ui_.PaneRowsChanged(activePaneRemote_);
}

void TfrmMain::SortActivePaneByExtension() {
    (activePaneRemote_ ? RemoteView : LocalView).SortByExtension();
    ui_.PaneRowsChanged(activePaneRemote_);
}

void TfrmMain::SelectPaneRows(bool remote, const std::vector<size_t>& rows) {
    TQuillListView& view = remote ? RemoteView : LocalView;
    for (size_t i = 0; i < view.Count(); ++i) view.SetSelected(i, false);
    for (size_t row : rows)
        if (row < view.Count()) view.SetSelected(row, true);
}

void TfrmMain::SelectAllRows() {
    (activePaneRemote_ ? RemoteView : LocalView).SelectAll();
    ui_.PaneRowsChanged(activePaneRemote_);
}

void TfrmMain::InvertRowSelection() {
    (activePaneRemote_ ? RemoteView : LocalView).InvertSelection();
    ui_.PaneRowsChanged(activePaneRemote_);
}

void TfrmMain::GroupSelect() {
    const bool remote = activePaneRemote_;
    const auto mask = ui_.InputBox("组选择", "输入选择条件", "*.*");
    if (!mask || mask->empty()) return;
    (remote ? RemoteView : LocalView).GroupSelect(*mask == "*.*" ? "*" : *mask);
    ui_.PaneRowsChanged(remote);
}

void TfrmMain::FilterCommand() {
    if (activePaneRemote_) {
        const auto answer = ui_.InputBox("远程过滤", kFilterPrompt, RemoteRules.FilterMask);
        if (!answer) return;
        Session.remoteFilter = RemoteRules.FilterMask = RemoteFilterFromAnswer(*answer);
        ShowRemoteAgain();
    } else {
        const auto answer = ui_.InputBox("本地过滤", kFilterPrompt, Session.localFilter);
        if (!answer) return;
        Session.localFilter = LocalFilterFromAnswer(*answer);
        RefreshLocal();
    }
}

void TfrmMain::ToggleFilterDirectories() {
    RemoteRules.FilterDirectories = !RemoteRules.FilterDirectories;
    if (activePaneRemote_)
        ShowRemoteAgain();
    else
        RefreshLocal();
    ui_.StateChanged();
}

void TfrmMain::ToggleShowLinks() {
    RemoteRules.ShowLinks = !RemoteRules.ShowLinks;
    ShowRemoteAgain();
    ui_.StateChanged();
}

void TfrmMain::ShowRemoteAgain() {
    if (State != ssIdle || RemoteView.Empty()) return;
    // The cache keeps the raw lines, so the rows are rebuilt under the new rules without asking
    // the server again.
    ListRemote(true);
}

void TfrmMain::RefreshRemoteFromServer(TOperationDone done) {
    if (State != ssIdle) return Refuse(done, "the session is not idle");
    // Asked for by the user, so listed even where directory changes are not listed by themselves.
    ListingCache.Drop(CurrentRemotePath());
    RunOperation(std::make_unique<TListOperation>(*this, TListOperation::TMode::Always),
                 std::move(done));
}

void TfrmMain::FlushListingCache() {
    ListingCache.Flush();
}

void TfrmMain::ClearHistory() {
    if (!history_) return;
    history_->ClearHistory();
    SelectedHistory = -1;
    ui_.HistoryChanged();
    ui_.StateChanged();
}

}  // namespace quillon
