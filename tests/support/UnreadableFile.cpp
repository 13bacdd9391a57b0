/*
 * Builds test fixtures of paths that exist but cannot be read, in four ways, names those ways for
 * messages, and snapshots what lies at a path. A test calls MakeUnreadable on a fresh path and
 * skips the case when it returns false. It takes DiskState before and after the operation under
 * test and compares the two strings to show the entry was neither replaced nor changed.
 */
#include "support/UnreadableFile.h"

#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>

namespace quillon::test {

const char* Describe(Unreadable how) {
    switch (how) {
        case Unreadable::LinkLoop:
            return "link loop";
        case Unreadable::Directory:
            return "directory";
        case Unreadable::NoPermission:
            return "no permission";
        case Unreadable::TooLarge:
            return "too large";
    }
    // Reached only when how holds a value outside the four enumerators.
    return "?";
}

bool MakeUnreadable(const std::string& path, Unreadable how, const std::string& contents) {
    switch (how) {
        case Unreadable::LinkLoop: {
            // The link's text is the path's own last component, so it resolves relative to its
            // folder back to itself; for "/t/u-link loop" the link "/t/u-link loop" points to
            // "u-link loop". With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole
            // path is used.
            size_t slash = path.rfind('/');
            return symlink(path.substr(slash + 1).c_str(), path.c_str()) == 0;
        }
        case Unreadable::Directory:
            // mkdir, like symlink above, fails when something already exists at path, so nothing
            // is replaced.
            return mkdir(path.c_str(), 0700) == 0;
        case Unreadable::NoPermission: {
            std::ofstream(path, std::ios::binary) << contents;
            if (chmod(path.c_str(), 0) != 0) return false;
            // After mode 000, a successful open means this process still reads the file (as root),
            // so the descriptor is closed and false tells the caller to skip.
            int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) return true;
            close(fd);
            return false;
        }
        case Unreadable::TooLarge:
            std::ofstream(path, std::ios::binary) << contents;
            // Extending past the written contents leaves a hole; the file then measures one byte
            // over kMaxIniFileSize while its first bytes stay the given contents.
            return truncate(path.c_str(), kMaxIniFileSize + 1) == 0;
    }
    return false;
}

std::string DiskState(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return "missing";
    // Mode, inode, size and change time to the nanosecond; a rewrite, a rename over the path or a
    // mode change alters at least one of them.
    std::string state = std::to_string(st.st_mode) + " " + std::to_string(st.st_ino) + " " +
                        std::to_string(st.st_size) + " " + std::to_string(st.st_ctim.tv_sec) + "." +
                        std::to_string(st.st_ctim.tv_nsec);
    char target[PATH_MAX];
    // readlink does not add a terminator, so only n bytes are used; for anything but a link it
    // returns -1 and nothing is appended.
    ssize_t n = readlink(path.c_str(), target, sizeof target);
    if (n > 0) state += " -> " + std::string(target, static_cast<size_t>(n));
    return state;
}

}  // namespace quillon::test
