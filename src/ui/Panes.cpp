#include "ui/Panes.h"

namespace quillon {

TPanes::TPanes() {
    LocalView.Columns = {"文件名", "大小", "日期"};
    RemoteView.Columns = {"文件名", "大小", "日期", "属性"};
    // The panes order their rows like the list views they stand for: by the clicked column.
    LocalView.AutoSort = true;
    RemoteView.AutoSort = true;
}

void TPanes::SelectOnly(bool remote, const std::vector<std::size_t>& rows) {
    TQuillListView& view = View(remote);
    for (std::size_t i = 0; i < view.Count(); ++i) view.SetSelected(i, false);
    for (std::size_t row : rows)
        if (row < view.Count()) view.SetSelected(row, true);
}

void TPanes::SetMixedOrder(bool mixed) {
    LocalView.Mixed = mixed;
    RemoteView.Mixed = mixed;
    LocalView.Resort();
    RemoteView.Resort();
}

}  // namespace quillon
