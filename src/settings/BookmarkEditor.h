#pragma once
// The bookmark editor's list and the rules of its buttons, apart from how the dialog draws them.
#include <string_view>
#include <vector>

#include "settings/Bookmarks.h"

namespace quillon {

class TBookmarkEditor {
  public:
    explicit TBookmarkEditor(std::vector<Bookmark> rows) : rows_(std::move(rows)) {}

    const std::vector<Bookmark>& Rows() const { return rows_; }
    // Edit and Delete: usable once the user has picked rows, and not again until rows are picked
    // anew after either ran.
    bool EditAndDeleteEnabled() const { return editAndDelete_; }
    // The user let go of the list (mouse button or key) with that many rows selected.
    void ListReleased(size_t selectedCount) { editAndDelete_ = selectedCount > 0; }

    void Add(Bookmark bookmark);
    // The edited row keeps its place; a row that has gone is left alone.
    void Replace(size_t row, Bookmark bookmark);
    // Edit ran, whether its dialog was confirmed or not.
    void EditDone() { editAndDelete_ = false; }
    void Delete(std::vector<size_t> rows);

  private:
    std::vector<Bookmark> rows_;
    bool editAndDelete_ = false;
};

// The small add/edit dialog's OK: both the name and the path are given.
bool BookmarkEntryComplete(std::string_view name, std::string_view path);

}  // namespace quillon
