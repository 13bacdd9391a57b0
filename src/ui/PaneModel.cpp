/*
 * Implements the list model: a vector of items, each a row with its selection and focus flags,
 * plus the stored sort column and direction. Most mutating calls go through Changed, which raises
 * OnChanged unless an update is open, so BeginUpdate and EndUpdate bracket a rebuild and one
 * notice fires at its end. SetSelected and SetFocused raise no notice. Sorting builds a
 * TOrderState from the stored direction and the Mixed flag, looks up the column's caption, and
 * leaves each comparison to CompareRows. SelectAll, InvertSelection and GroupSelect never mark the
 * parent row selected.
 */
#include "ui/PaneModel.h"

#include <algorithm>
#include <utility>

#include "platform/NameMask.h"
#include "ui/PaneOrdering.h"

namespace quillon {

const std::string& TPaneRow::SubItem(int index) const {
    // Static, so the returned reference stays valid after the call.
    static const std::string kNone;
    switch (index) {
        case 0:
            return SizeText;
        case 1:
            return DateText;
        case 2:
            return AttrText;
        default:
            return kNone;
    }
}

void TQuillListView::SetSortState(int column, bool ascending) {
    sortColumn_ = column;
    ascending_ = ascending;
}

void TQuillListView::AddRow(TPaneRow row) {
    items_.push_back(Item{std::move(row)});
    Changed();
}

void TQuillListView::InsertRow(std::size_t index, TPaneRow row) {
    // An index past the end is clamped, so the row is appended.
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())),
                  Item{std::move(row)});
    Changed();
}

void TQuillListView::Clear() {
    items_.clear();
    Changed();
}

TQuillListView::TRows TQuillListView::TakeRows() {
    // exchange empties items_ in the same step, so the pane shows no rows during a rebuild and the
    // old ones can later go back through RestoreRows.
    TRows rows = std::exchange(items_, {});
    Changed();
    return rows;
}

void TQuillListView::RestoreRows(TRows rows) {
    items_ = std::move(rows);
    Changed();
}

bool TQuillListView::HasParentRow() const {
    return std::any_of(items_.begin(), items_.end(),
                       [](const Item& i) { return i.row.ImageIndex == kImageParent; });
}

std::size_t TQuillListView::SelectedCount() const {
    return static_cast<std::size_t>(
        std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.selected; }));
}

std::vector<std::size_t> TQuillListView::SelectedIndexes() const {
    std::vector<std::size_t> result;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].selected) result.push_back(i);
    }
    return result;
}

void TQuillListView::ClearSelection() {
    for (auto& i : items_) i.selected = false;
    Changed();
}

void TQuillListView::SelectAll() {
    // Assigned rather than only set, so a parent row that was selected becomes unselected.
    for (auto& i : items_) i.selected = i.row.ImageIndex != kImageParent;
    Changed();
}

void TQuillListView::InvertSelection() {
    for (auto& i : items_) {
        if (i.row.ImageIndex != kImageParent) i.selected = !i.selected;
    }
    Changed();
}

void TQuillListView::GroupSelect(std::string_view mask) {
    // The parent row would match "*" and then be taken for something to transfer.
    for (auto& i : items_) {
        if (i.row.ImageIndex != kImageParent &&
            MatchesMask(i.row.Caption, mask, MaskCase::Insensitive)) {
            i.selected = true;
        }
    }
    Changed();
}

long TQuillListView::Focused() const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].focused) return static_cast<long>(i);
    }
    return -1;
}

// Any index out of range, such as -1, clears focus from every row; no change notice is raised.
void TQuillListView::SetFocused(long index) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        items_[i].focused = static_cast<long>(i) == index;
    }
}

void TQuillListView::EndUpdate() {
    // A second EndUpdate returns here, so it sends no duplicate notice.
    if (!updating_) return;
    updating_ = false;
    Changed();
}

void TQuillListView::Changed() {
    if (!updating_ && OnChanged) OnChanged();
}

void TQuillListView::ColumnClick(int column) {
    if (OnColumnClick) OnColumnClick(column);
    if (!AutoSort) return;
    // Example: sorted by column 0 ascending, clicking 0 makes it descending; then clicking 1 sorts
    // by size ascending.
    if (column == sortColumn_) {
        ascending_ = !ascending_;
    } else {
        sortColumn_ = column;
        ascending_ = true;
    }
    Resort();
    if (OnAfterSort) OnAfterSort();
}

void TQuillListView::Resort(const LocaleFormats& fmt) {
    if (AutoSort) SortBy(sortColumn_, fmt);
}

void TQuillListView::SortOnce(int column, const LocaleFormats& fmt) {
    SortBy(column, fmt);
}

void TQuillListView::SortBy(int column, const LocaleFormats& fmt) {
    // The direction is always the stored one, even for SortOnce, which changes only the column
    // used.
    const TOrderState state{column, ascending_, Mixed};
    const std::string caption =
        column >= 0 && static_cast<std::size_t>(column) < Columns.size() ? Columns[column] : "";
    const auto before = [&](const Item& a, const Item& b) {
        return CompareRows(a.row, b.row, state, caption, fmt) < 0;
    };
    // A server's listing mostly comes in the pane's order already: checking costs one comparison
    // per row, where sorting 100,000 rows took a sixth of a listing's time.
    if (!std::is_sorted(items_.begin(), items_.end(), before))
        std::stable_sort(items_.begin(), items_.end(), before);
    // Raised even when the rows were already in order and nothing moved.
    Changed();
}

void TQuillListView::SortByExtension() {
    // Stable, so rows with equal image and extension keep their previous relative order, such as
    // that of the last name sort.
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        return CompareByExtension(a.row, b.row) < 0;
    });
    Changed();
}

}  // namespace quillon
