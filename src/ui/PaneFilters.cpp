/*
 * Turns filter-prompt answers into the masks the panes keep and renders a pane's rows as the lines
 * sent to a DDE client.
 */
#include "ui/PaneFilters.h"

namespace quillon {

std::string RemoteFilterFromAnswer(std::string_view answer) {
    // Only the remote filter folds "*" into "*.*"; the local one keeps "*" as typed.
    if (answer.empty() || answer == "*" || answer == "*.*") return "*.*";
    return std::string(answer);
}

std::string LocalFilterFromAnswer(std::string_view answer) {
    return answer.empty() ? "*.*" : std::string(answer);
}

std::vector<std::string> PaneDdeLines(const TQuillListView& pane, std::string_view trailer) {
    std::vector<std::string> lines;
    lines.reserve(pane.Count() + 1);
    for (std::size_t i = 0; i < pane.Count(); ++i) {
        const TPaneRow& row = pane.Row(i);
        std::string line;
        // Only file rows show a size; folders, links and the parent row all go in brackets, e.g.
        // "[..]".
        if (row.ImageIndex == kImageFile) {
            line.append(row.Caption);
            line.append(" (");
            line.append(row.SizeText);
            line.append(")");
        } else {
            line.append("[");
            line.append(row.Caption);
            line.append("]");
        }
        lines.push_back(std::move(line));
    }
    // The trailer is always the last line, even for an empty pane.
    lines.emplace_back(trailer);
    return lines;
}

}  // namespace quillon
