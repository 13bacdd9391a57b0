#include "settings/BookmarkEditor.h"

#include <algorithm>
#include <functional>

namespace quillon {

void TBookmarkEditor::Add(Bookmark bookmark) {
    rows_.push_back(std::move(bookmark));
}

void TBookmarkEditor::Replace(size_t row, Bookmark bookmark) {
    if (row < rows_.size()) rows_[row] = std::move(bookmark);
    editAndDelete_ = false;
}

void TBookmarkEditor::Delete(std::vector<size_t> rows) {
    // From the last row up, so that each index still names the row it named.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (size_t row : rows)
        if (row < rows_.size()) rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
    editAndDelete_ = false;
}

bool BookmarkEntryComplete(std::string_view name, std::string_view path) {
    return !name.empty() && !path.empty();
}

}  // namespace quillon
