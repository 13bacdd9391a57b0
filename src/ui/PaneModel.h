#pragma once
// The data of one list of the main window (local pane, remote pane, queue): its rows, selection,
// focus and ordering state. The view draws it; everything the program decides about a list is
// decided here.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Locale.h"

namespace quillon {

// Image index of a pane row.
inline constexpr int kImageParent = 0;
inline constexpr int kImageFolder = 1;
inline constexpr int kImageLink = 2;
inline constexpr int kImageFile = 3;

struct TPaneRow {
    std::string Caption;
    std::string SizeText;  // sub-item 0
    std::string DateText;  // sub-item 1
    std::string AttrText;  // sub-item 2 (remote pane only)
    int ImageIndex = kImageFile;

    // Sub-item by number as the columns address them; empty past the last one.
    const std::string& SubItem(int index) const;

    friend bool operator==(const TPaneRow&, const TPaneRow&) = default;
};

class TQuillListView {
  public:
    struct Item {
        TPaneRow row;
        bool selected = false;
        bool focused = false;
    };
    // Every row with its selection and focus.
    using TRows = std::vector<Item>;

    // Column captions in order; the ordering rules look at them.
    std::vector<std::string> Columns;
    bool AutoSort = false;

    // The mixed-order flag (folders and files interleaved by name).
    bool Mixed = false;
    int SortColumn() const { return sortColumn_; }
    bool Ascending() const { return ascending_; }
    void SetSortState(int column, bool ascending);

    // Raised on a column click before sorting, and after a click has re-sorted the list.
    std::function<void(int column)> OnColumnClick;
    std::function<void()> OnAfterSort;

    std::size_t Count() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    const TPaneRow& Row(std::size_t index) const { return items_[index].row; }
    void AddRow(TPaneRow row);
    void InsertRow(std::size_t index, TPaneRow row);
    void Clear();
    bool HasParentRow() const;
    // Empties the list and hands over what it held, so a rebuild that is given up can put it back.
    TRows TakeRows();
    void RestoreRows(TRows rows);

    bool IsSelected(std::size_t index) const { return items_[index].selected; }
    void SetSelected(std::size_t index, bool selected) { items_[index].selected = selected; }
    std::size_t SelectedCount() const;
    std::vector<std::size_t> SelectedIndexes() const;
    void ClearSelection();
    // Every row but the parent row.
    void SelectAll();
    void InvertSelection();
    // Adds every row whose name matches the mask to the selection; the parent row is left out.
    void GroupSelect(std::string_view mask);

    // -1 when no row has the focus.
    long Focused() const;
    void SetFocused(long index);

    // Suspends change notices while a pane is rebuilt; EndUpdate may be called more than once.
    void BeginUpdate() { updating_ = true; }
    void EndUpdate();
    bool Updating() const { return updating_; }
    std::function<void()> OnChanged;

    // The column click of the list: with AutoSort, the current column flips direction and another
    // column becomes the sort column ascending; then the list is re-sorted.
    void ColumnClick(int column);
    // Sorts by the stored column and direction when AutoSort is set.
    void Resort(const LocaleFormats& fmt = CurrentLocale());
    // Sorts once by a column under the current direction, leaving the stored column alone.
    void SortOnce(int column, const LocaleFormats& fmt = CurrentLocale());
    // Sorts once by extension: image index first, then the extension A to Z.
    void SortByExtension();

  private:
    void SortBy(int column, const LocaleFormats& fmt);
    void Changed();

    TRows items_;
    int sortColumn_ = 0;
    bool ascending_ = true;
    bool updating_ = false;
};

}  // namespace quillon
