/*
 * Moves files into the desktop trash. MoveToTrash gets a trash on the path's own device from
 * TrashFor, so a plain rename can move the path. It first writes a .trashinfo record under a name
 * ClaimInfoFile claims atomically, then renames the path into the files folder. If the rename
 * fails, the record is removed again.
 */
#include "platform/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/XdgDirectories.h"

namespace quillon {

namespace {

bool SameDevice(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    // lstat for a means a symbolic link is judged by where the link itself lies, not by its
    // target.
    return lstat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// The top directory of the file system holding path: the last folder up the tree on its device.
std::string MountTop(const std::string& path) {
    struct stat own {};
    if (lstat(path.c_str(), &own) != 0) return {};
    std::string top = ExtractFileDir(path);
    while (top.size() > 1) {
        std::string parent = ExtractFileDir(top);
        if (parent.empty()) parent = "/";
        struct stat up {};
        // Climbs while the parent is on the path's device: for /mnt/usb/dir/f with /mnt/usb
        // mounted, /mnt/usb/dir and /mnt/usb pass, /mnt stops the climb, and /mnt/usb is returned.
        if (stat(parent.c_str(), &up) != 0 || up.st_dev != own.st_dev) break;
        top = parent;
    }
    return top.empty() ? "/" : top;
}

std::string TrashFor(const std::string& path) {
    const std::string home = HomeTrashDirectory();
    std::string error;
    // Creation errors are ignored; the device check that follows decides whether this trash is
    // usable.
    CreateDirectories(home + "files", 0700, error);
    CreateDirectories(home + "info", 0700, error);
    if (SameDevice(path, home + "files")) return home;
    // Another file system: its own per-user trash at its top, made private to the user.
    const std::string top = IncludeTrailingSeparator(MountTop(path));
    const std::string own = top + ".Trash-" + std::to_string(getuid()) + "/";
    CreateDirectories(own + "files", 0700, error);
    CreateDirectories(own + "info", 0700, error);
    // Empty when the per-user folder could not be made on the path's device, which MoveToTrash
    // reports as having no trash.
    return SameDevice(path, own + "files") ? own : std::string();
}

std::string DeletionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Creates the info file under a name no other trashed item has (O_EXCL makes the claim atomic);
// returns the name, or empty.
std::string ClaimInfoFile(const std::string& trash, const std::string& name,
                          const std::string& contents) {
    for (int n = 1; n < 10000; ++n) {
        // A taken name gets a counter: with report.txt already in the trash, the next one becomes
        // report.txt.2, then report.txt.3.
        const std::string candidate = n == 1 ? name : name + "." + std::to_string(n);
        const std::string info = trash + "info/" + candidate + ".trashinfo";
        const int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        const bool written =
            write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
        close(fd);
        if (written) return candidate;
        // A short write leaves no half-filled record behind to name a file that never arrived.
        unlink(info.c_str());
        return {};
    }
    return {};
}

}  // namespace

std::string HomeTrashDirectory() {
    return UserDataHome() + "Trash/";
}

std::string TrashInfoPath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~' ||
                           c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // Two uppercase hex digits per byte: a space becomes %20 and a UTF-8 byte 0xE4 becomes
            // %E4.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool MoveToTrash(const std::string& path, std::string& why) {
    struct stat st {};
    // lstat lets a dangling link be trashed, and fails only when nothing is at path.
    if (lstat(path.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    const std::string trash = TrashFor(path);
    if (trash.empty()) {
        why = "没有可用的回收站";
        return false;
    }
    const std::string contents =
        "[Trash Info]\nPath=" + TrashInfoPath(path) + "\nDeletionDate=" + DeletionDate() + "\n";
    const std::string name = ClaimInfoFile(trash, std::string(ExtractFileName(path)), contents);
    if (name.empty()) {
        why = std::strerror(errno);
        return false;
    }
    if (std::rename(path.c_str(), (trash + "files/" + name).c_str()) != 0) {
        why = std::strerror(errno);
        // The path stays where it was, so the record claimed for it is removed.
        unlink((trash + "info/" + name + ".trashinfo").c_str());
        return false;
    }
    return true;
}

}  // namespace quillon
