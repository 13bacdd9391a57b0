#pragma once
// The answers of the filter prompts turned into the masks the panes keep, and the texts the
// panes send to a DDE client after a fill.
#include <string>
#include <string_view>
#include <vector>

#include "ui/PaneModel.h"

namespace quillon {

// Remote filter: an empty answer, "*" or "*.*" all mean every name and are kept as "*.*".
std::string RemoteFilterFromAnswer(std::string_view answer);
// Local filter: an empty answer is kept as "*.*", anything else as typed.
std::string LocalFilterFromAnswer(std::string_view answer);

// One line per row (a file as "name (size)", anything else as "[name]"), then the trailer
// ("结束本地目录" or "结束远程目录").
std::vector<std::string> PaneDdeLines(const TQuillListView& pane, std::string_view trailer);

}  // namespace quillon
