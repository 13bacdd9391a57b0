/*
 * Wraps POSIX calls in the file services declared in Files.h, and reports failure as false, -1, an
 * empty string or nullopt rather than by exception. Most functions stand alone.
 * WriteFileAtomically builds on the private helpers WriteAll and ResolveLinks: it writes a hidden
 * temporary file beside the target, then renames it over the target. ReadWholeFile restores errno
 * after a failed read, so callers can tell a missing file from an unreadable one.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/Paths.h"

namespace quillon {

// stat follows symbolic links, so a link to a regular file counts as a file and a link to a folder
// does not.
bool FileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Returns -1 both for a path that does not exist and for a folder.
std::int64_t FileSize(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

// Unlike FileSize, this also answers for folders.
std::optional<std::time_t> GetFileModTime(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return st.st_mtime;
}

// UTIME_OMIT in the first entry leaves the access time as it is, so only the modification time
// changes, in whole seconds; flag 0 follows a symbolic link.
bool SetFileModTime(const std::string& path, std::time_t when) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = when;
    times[1].tv_nsec = 0;
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// Only adds the owner-write bit. Masking with 07777 keeps the permission, setuid, setgid and
// sticky bits and drops the file-type bits of st_mode. A file that is already writable returns
// true without a chmod.
bool ResetFileAttributes(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    if (st.st_mode & S_IWUSR) return true;
    return chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

std::int64_t FreeDiskSpace(const std::string& path) {
    struct statvfs fs {};
    if (statvfs(path.c_str(), &fs) != 0) return -1;
    // Both factors are widened to 64 bits before multiplying; for example, 1000 available blocks
    // of 4096 bytes give 4096000.
    return static_cast<std::int64_t>(fs.f_bavail) * static_cast<std::int64_t>(fs.f_frsize);
}

std::string TempDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    // An unset TMPDIR, or one that is not an absolute path, falls back to /tmp.
    std::string dir = (tmp && tmp[0] == '/') ? tmp : "/tmp";
    return IncludeTrailingSeparator(dir);
}

std::string CreateUniqueTempFile(const std::string& directory, const std::string& prefix) {
    // The 4 passed to mkstemps is the length of ".tmp", so only the six X before it are replaced.
    std::string pattern = IncludeTrailingSeparator(directory) + prefix + "XXXXXX.tmp";
    std::string buffer = pattern;
    int fd = mkstemps(buffer.data(), 4);
    if (fd < 0) return {};
    // Only the name is returned; the empty file stays on disk until the caller deletes it.
    close(fd);
    return buffer;
}

// Walks the path one prefix at a time. For "/a/b" it tries "", which is skipped, then "/a", then
// "/a/b"; the loop ends when pos passes the end.
bool CreateDirectories(const std::string& path, unsigned mode, std::string& errorText) {
    if (path.empty()) {
        errorText = "empty path";
        return false;
    }
    std::string partial;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        partial = path.substr(0, slash);
        pos = slash + 1;
        if (partial.empty() || DirectoryExists(partial)) continue;
        // EEXIST is tolerated when something appears between the check and mkdir; the final check
        // below catches a non-folder.
        if (mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) {
            errorText = partial + ": " + std::strerror(errno);
            return false;
        }
    }
    // A last component that exists as a plain file makes mkdir fail with EEXIST, which the loop
    // accepts, so the failure is reported here.
    if (!DirectoryExists(path)) {
        errorText = path + ": not a directory";
        return false;
    }
    return true;
}

bool DeleteFile(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

bool ReadWholeFile(const std::string& path, std::string& contents) {
    // The caller's string is cleared only after open succeeds, so a failed open leaves it
    // untouched.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    contents.clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            close(fd);
            errno = error;  // callers tell a missing file from an unreadable one by it
            return false;
        }
        if (n == 0) break;
        contents.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

namespace {

// write may take fewer bytes than offered, so the loop sends the rest. A return of 0 counts as
// failure, so the loop cannot spin forever.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The file a path finally names, so that replacing it keeps a symbolic link intact.
std::string ResolveLinks(const std::string& path) {
    // Only a link at path itself is treated specially; realpath then resolves the whole chain of
    // links.
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved)) return resolved;
    // A dangling link: write where it points.
    ssize_t n = readlink(path.c_str(), resolved, sizeof resolved - 1);
    // readlink does not end the text with a null, so the returned length bounds the string.
    if (n <= 0) return path;
    std::string target(resolved, static_cast<size_t>(n));
    if (target[0] == '/') return target;
    // A relative target is taken from the link's own folder; for example, link "conf/q.ini"
    // pointing to "../real.ini" gives "conf/../real.ini".
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view contents, unsigned mode,
                         bool forceMode, std::string& errorText) {
    std::string target = ResolveLinks(path);
    unsigned finalMode = mode;
    struct stat st {};
    // An existing file keeps its permission bits unless forceMode is set; a missing file gets
    // mode.
    if (!forceMode && stat(target.c_str(), &st) == 0) finalMode = st.st_mode & 07777;

    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // The temporary file sits in the target's folder, so rename stays within one file system and
    // replaces the target in a single step.
    std::string temp = dir + "/." + base + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        errorText = "cannot write " + target + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp creates 0600; widen or keep it before any data arrives, never after.
    bool ok = fchmod(fd, finalMode) == 0 && WriteAll(fd, contents) && fsync(fd) == 0;
    // errno is saved before close, which could overwrite it, so the first failing step's reason is
    // reported.
    int savedErrno = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        // On any failure the temporary file is removed, and the old file stays as it was.
        unlink(temp.c_str());
        errorText = "cannot write " + target + ": " + std::strerror(savedErrno);
        return false;
    }
    // The rename lives in the folder's entry: until the folder reaches the disk, a power cut can
    // bring back the old file (or none) although the new one was reported written. A file system
    // that cannot sync a folder still holds the new file, so that is no failure of the write.
    int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

}  // namespace quillon
