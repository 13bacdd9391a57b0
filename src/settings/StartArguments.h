#pragma once
// What the program is started with besides DATA=: a server or a site to connect to (the form the
// desktop launchers of sites and "新建窗口" use: a site name or "host:user:password:port"), or
// local files and folders to upload (files dropped on the program's launcher).
#include <optional>
#include <string>
#include <vector>

namespace quillon {

// The address the arguments give: all of them but DATA=, joined with one blank, when the first
// has no "=", does not start with "+" (a script) or "/" (a path or a switch), and names no local
// file or folder (uploads, queue files). nullopt otherwise.
std::optional<std::string> StartAddress(const std::vector<std::string>& params);

// Nothing but DATA= (and switches such as "/nosplash") was given: a plain start, which may open
// the site manager ("ShowSiteManager").
bool PlainStart(const std::vector<std::string>& params);

// The files and folders to upload: every argument but DATA=, when each is an absolute path of a
// local file or folder; empty otherwise.
std::vector<std::string> StartUploadPaths(const std::vector<std::string>& params);

}  // namespace quillon
