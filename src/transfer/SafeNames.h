#pragma once
// Names a server lists become local paths, and local names become remote paths. A hostile or
// broken listing may name "..", ".", "a/b" or "/etc/x": joined to the folder the user chose, such
// a name would reach outside it. Only a plain name of one component is ever joined.
#include <optional>
#include <string>

namespace quillon {

// True for a name that stays inside any folder it is joined to: not empty, not "." or "..", and
// free of "/" and NUL.
bool IsPlainName(const std::string& name);
// folder (with or without its trailing "/") joined with name; nullopt when name is not plain.
std::optional<std::string> ChildPath(const std::string& folder, const std::string& name);
// The one log line telling that an entry was skipped for its name.
std::string UnsafeNameLine(const std::string& name);

}  // namespace quillon
