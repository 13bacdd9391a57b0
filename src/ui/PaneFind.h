#pragma once
// Finding a name in a pane: the first row from a given one on whose name contains the text,
// letter case aside. The search does not wrap around.
#include <cstddef>
#include <string_view>

#include "ui/PaneModel.h"

namespace quillon {

// -1 when no row from `from` to the end matches (an empty text matches every row).
long FindPaneRow(const TQuillListView& view, std::string_view text, std::size_t from = 0);

}  // namespace quillon
