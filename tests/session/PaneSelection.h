#pragma once
// Pane rows found by caption and selected through the controller, as the window's lists do.
#include <algorithm>
#include <string>
#include <vector>

#include "session/MainForm.h"

namespace quillon::test {

inline long RowOf(const TQuillListView& view, const std::string& caption) {
    for (size_t i = 0; i < view.Count(); ++i)
        if (view.Row(i).Caption == caption) return static_cast<long>(i);
    return -1;
}

// Exactly the rows with these captions are selected afterwards.
inline void SelectNamed(TfrmMain& main, bool remote, const std::vector<std::string>& captions) {
    const TQuillListView& view = main.Panes().View(remote);
    std::vector<size_t> rows;
    for (size_t i = 0; i < view.Count(); ++i)
        if (std::find(captions.begin(), captions.end(), view.Row(i).Caption) != captions.end())
            rows.push_back(i);
    main.SelectPaneRows(remote, rows);
}

// Every row but the parent row is selected afterwards.
inline void SelectAllButParent(TfrmMain& main, bool remote) {
    const TQuillListView& view = main.Panes().View(remote);
    std::vector<size_t> rows;
    for (size_t i = 0; i < view.Count(); ++i)
        if (view.Row(i).Caption != "..") rows.push_back(i);
    main.SelectPaneRows(remote, rows);
}

}  // namespace quillon::test
