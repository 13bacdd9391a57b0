#pragma once
// Desktop launchers: a freedesktop.org desktop entry (a ".desktop" file) in the user's desktop
// folder that starts a program with arguments, and starting another process of a program.
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// The desktop folder: XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (default
// ~/.config/user-dirs.dirs) when set there, else $HOME/Desktop; without a trailing "/".
std::string DesktopDirectory();

// One argument of an Exec line, quoted so that the desktop hands it over unchanged.
std::string DesktopExecArgument(std::string_view argument);

// A string value of a desktop entry: line breaks, tabs and backslashes escaped.
std::string DesktopEntryString(std::string_view value);

// The entry that starts argv[0] with the rest of argv, in folder, named name, with icon.
std::string DesktopLauncherText(std::string_view name, const std::vector<std::string>& argv,
                                std::string_view folder, std::string_view icon);

// name made usable as a file name (a "/" or a leading "." would go elsewhere or hide it).
std::string LauncherFileName(std::string_view name);

// Writes text as folder/LauncherFileName(name).desktop, executable by its owner (desktops run
// only launchers marked so); the folder is created when missing. Returns the path written, or an
// empty string with why in error.
std::string WriteDesktopLauncher(const std::string& folder, std::string_view name,
                                 std::string_view text, std::string& error);

// Starts argv[0] with argv as a process of its own that outlives this one; false when it could
// not be started.
bool StartDetachedProcess(const std::vector<std::string>& argv);

}  // namespace quillon
