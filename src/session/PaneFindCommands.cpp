/*
 * Searches the active pane for findText_ and moves the selection and focus to the match.
 * FindInPane stores the text that FindNext reuses, and a failed FindNext turns find-next off
 * again.
 */
#include "session/MainForm.h"
#include "ui/PaneFind.h"

namespace quillon {

bool TfrmMain::FindInPane(const std::string& text) {
    findText_ = text;
    const bool remote = panes_.ActiveRemote;
    const long row = FindPaneRow(panes_.View(remote), findText_);
    if (row < 0) return false;
    findNextEnabled_ = true;
    ShowFoundRow(remote, row);
    return true;
}

void TfrmMain::FindNext(long focused) {
    const bool remote = panes_.ActiveRemote;
    TQuillListView& view = panes_.View(remote);
    // A focus index past the end becomes -1, so the search restarts at row 0.
    if (focused >= static_cast<long>(view.Count())) focused = -1;
    if (focused >= 0) view.SetSelected(static_cast<std::size_t>(focused), false);
    // The search starts after the focused row, which was deselected first so it stays unselected
    // when nothing further matches.
    const long row = FindPaneRow(view, findText_, static_cast<std::size_t>(focused + 1));
    if (row >= 0) return ShowFoundRow(remote, row);
    ui_.PaneRowsChanged(remote);
    findNextEnabled_ = false;
    ui_.ShowMessage(MessageKind::Information, "文件没找到", MessageButtons::Ok);
}

void TfrmMain::ShowFoundRow(bool remote, long row) {
    panes_.SelectOnly(remote, {static_cast<std::size_t>(row)});
    panes_.View(remote).SetFocused(row);
    ui_.PaneRowsChanged(remote);
}

}  // namespace quillon
