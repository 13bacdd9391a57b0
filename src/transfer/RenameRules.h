#pragma once
// Rename rules: pairs of extensions, "local,remote", so a file can carry one extension on this
// side and another on the server (".htm,.html").
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

struct TRenameRule {
    std::string local;   // before the first comma
    std::string remote;  // after it
};

TRenameRule ParseRenameRule(std::string_view rule);

// The name to use on the other side. An upload looks the extension up among the local sides and
// takes the remote side of the first match; a download the other way round. The extension is the
// name's (or path's last component's) text from its last "." on, compared without letter case;
// the replacement is used as written. Off or without rules: the name unchanged.
std::string ApplyRenameRules(std::string_view name, bool upload,
                             const std::vector<std::string>& rules, bool enabled);

}  // namespace quillon
