/*
 * Picks the folder for the program's files, the XDG default unless a DATA= command-line parameter
 * names an existing folder, and makes sure a folder exists and can be written.
 */
#include "platform/DataDirectory.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace quillon {

std::string DefaultDataDirectory() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // The XDG rules ignore a relative XDG_CONFIG_HOME.
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        // An unset or empty HOME falls back to /tmp; HOME="/home/u" gives
        // "/home/u/.config/quillon/".
        base = std::string(home && *home ? home : "/tmp") + "/.config";
    }
    return IncludeTrailingSeparator(IncludeTrailingSeparator(base) + "quillon");
}

DataDirectoryChoice ChooseDataDirectory(const std::vector<std::string>& params) {
    DataDirectoryChoice choice{DefaultDataDirectory(), {}};
    for (const auto& param : params) {
        size_t eq = param.find('=');
        if (eq == std::string::npos ||
            !SameTextAscii(std::string_view(param).substr(0, eq), "DATA"))
            continue;
        // "DATA=" with nothing after it sets errorText and keeps the default.
        std::string dir = param.substr(eq + 1);
        if (!dir.empty() && DirectoryExists(dir)) {
            choice.directory = IncludeTrailingSeparator(dir);
        } else {
            choice.errorText = "无效数据路径 \"" + dir + "\" 指定在命令行.";
        }
        break;
    }
    return choice;
}

bool PrepareDataDirectory(const std::string& directory, std::string& errorText) {
    std::string createError;
    if (!DirectoryExists(directory) && !CreateDirectories(directory, 0700, createError)) {
        errorText = "Cannot create the data directory " + directory + ": " + createError +
                    ". Settings will not be saved.";
        return false;
    }
    // Creating files inside a directory needs both write and search permission on it; errno from
    // this call feeds the message.
    if (access(directory.c_str(), W_OK | X_OK) != 0) {
        errorText = "The data directory " + directory +
                    " is not writable: " + std::strerror(errno) + ". Settings will not be saved.";
        return false;
    }
    return true;
}

}  // namespace quillon
