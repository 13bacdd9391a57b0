#pragma once
// Makes the desktop open site-queue files (*.qsq) with this program. Done at every start, in the
// user's own data directory ($XDG_DATA_HOME, default ~/.local/share) only:
//   mime/packages/quillon-site-queue.xml       the type "Quillon 站点队列" for *.qsq
//   applications/quillon-site-queue.desktop   opens such files with this executable
// A file is rewritten only when its content differs (the executable may have moved); after a
// change the desktop's caches are refreshed with update-mime-database / update-desktop-database
// when those tools are installed. Every failure is ignored: the program runs the same without it.
#include <functional>
#include <string>
#include <vector>

#include "platform/XdgDirectories.h"

namespace quillon {

inline constexpr const char* kSiteQueueMimeType = "application/x-quillon-site-queue";

// Runs a program found on PATH with the given arguments (argv[0] is the program) and waits for it;
// false when it is not installed or fails.
using ToolRunner = std::function<bool(const std::vector<std::string>& argv)>;
bool RunToolIfPresent(const std::vector<std::string>& argv);

// The running program's full path; empty when the system does not tell.
std::string CurrentExecutablePath();

// The desktop entry's Exec value that starts executable with one file.
std::string DesktopExecLine(const std::string& executable);

// true when anything was written. Nothing is done for an empty or unusable executable path.
bool RegisterSiteQueueFileType(const std::string& executable,
                               const ToolRunner& runTool = RunToolIfPresent);
// The same two files under another data folder (with a trailing "/"): an installation's
// <prefix>/share/, naming the executable as it will be installed.
bool RegisterSiteQueueFileTypeIn(const std::string& dataHome, const std::string& executable,
                                 const ToolRunner& runTool = RunToolIfPresent);
// Both files are under dataHome as the registration of executable writes them.
bool SiteQueueFileTypeRegistered(const std::string& dataHome, const std::string& executable);

}  // namespace quillon
