/*
 * Case-blind substring search over a pane's captions: the text and each caption are upper-cased,
 * then compared with find.
 */
#include "ui/PaneFind.h"

#include "platform/Text.h"

namespace quillon {

long FindPaneRow(const TQuillListView& view, std::string_view text, std::size_t from) {
    const std::string wanted = UpperCaseAscii(text);
    for (std::size_t row = from; row < view.Count(); ++row)
        if (UpperCaseAscii(view.Row(row).Caption).find(wanted) != std::string::npos)
            return static_cast<long>(row);
    return -1;
}

}  // namespace quillon
