#pragma once
// The count panel under each file pane: a summary of the whole pane after a fill, or of the
// selection while the user selects.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Locale.h"
#include "ui/PaneModel.h"

namespace quillon {

// "<folders> 文件夹, <files> 文件, <bytes> 字节 已列表 [<mask>]", each count word followed by a
// blank unless its count is 1.
std::string FullCountText(int folders, int files, std::int64_t bytes, std::string_view filterMask,
                          const LocaleFormats& fmt = CurrentLocale());

// The full form for a filled pane: files are the rows with image 3, bytes their sizes; the folder
// count is what the fill counted.
std::string FullCountText(const TQuillListView& pane, int folders, std::string_view filterMask,
                          const LocaleFormats& fmt = CurrentLocale());

// The selection form: folders and files among the selected rows other than the parent row, and
// their byte total; "转到上级目录" when the first selected row is the parent row; empty for an
// empty pane.
std::string SelectionCountText(const TQuillListView& pane,
                               const LocaleFormats& fmt = CurrentLocale());

}  // namespace quillon
