/*
 * Builds the user's data folder from the environment, ending in "/".
 */
#include "platform/XdgDirectories.h"

#include <cstdlib>

namespace quillon {

std::string UserDataHome() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    // A relative XDG_DATA_HOME is invalid and ignored.
    if (data && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        // With HOME unset or empty, the folder falls under /tmp, as "/tmp/.local/share/".
        base = home && *home ? home : "/tmp";
        base += "/.local/share";
    }
    if (base.back() != '/') base += '/';
    return base;
}

}  // namespace quillon
