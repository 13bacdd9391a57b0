#pragma once
// A program started with a server or a site to connect to: the form the desktop launchers of
// sites and "新建窗口" use, one argument that is a site name or "host:user:password:port".
#include <optional>
#include <string>
#include <vector>

namespace quillon {

// The address the arguments give: all of them but DATA=, joined with one blank, when the first
// has no "=", does not start with "+" (a script) or "/" (a path or a switch), and names no local
// file or folder (uploads, queue files). nullopt otherwise.
std::optional<std::string> StartAddress(const std::vector<std::string>& params);

}  // namespace quillon
