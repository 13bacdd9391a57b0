/*
 * Registers a MIME type for *.qsq files and a hidden desktop entry that opens them with a given
 * executable, by writing two files under a data folder. RegisterSiteQueueFileType uses the user's
 * data home, and RegisterSiteQueueFileTypeIn does the work for any folder that ends in "/". It
 * checks the executable path, writes each file only when its content differs, and calls the tool
 * runner to refresh a cache only for a file that changed. SiteQueueFileTypeRegistered builds the
 * same contents and compares them byte for byte with what is on disk.
 */
#include "settings/FileTypeRegistration.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/ChildProcess.h"
#include "platform/DesktopLauncher.h"
#include "platform/Files.h"

namespace quillon {

namespace {

constexpr const char* kMimeFile = "mime/packages/quillon-site-queue.xml";
constexpr const char* kDesktopFile = "applications/quillon-site-queue.desktop";

std::string ParentDirectory(const std::string& path) {
    size_t slash = path.rfind('/');
    // A path without a slash is taken to lie in the current directory.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// true when the file was (re)written.
bool WriteIfDifferent(const std::string& path, const std::string& contents) {
    std::string existing;
    // A missing or unreadable file counts as different and is written.
    if (ReadWholeFile(path, existing) && existing == contents) return false;
    std::string error;
    // A missing parent folder is created with mode 0755; failing to create it or to write gives
    // false, the same as unchanged content, and the error text is dropped.
    if (!DirectoryExists(ParentDirectory(path)) &&
        !CreateDirectories(ParentDirectory(path), 0755, error))
        return false;
    return WriteFileAtomically(path, contents, 0644, false, error);
}

std::string MimeDefinition() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"application/x-quillon-site-queue\">\n"
           "    <comment>Quillon 站点队列</comment>\n"
           "    <generic-icon name=\"text-x-generic\"/>\n"
           "    <glob pattern=\"*.qsq\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

std::string DesktopEntry(const std::string& executable) {
    std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Quillon\n"
        "Comment=Quillon 站点队列\n"
        "Exec=";
    // The %f field code added by DesktopExecLine makes the desktop pass one file path.
    entry += DesktopExecLine(executable);
    entry +=
        "\n"
        "MimeType=application/x-quillon-site-queue;\n"
        "NoDisplay=true\n"
        "Terminal=false\n";
    return entry;
}

bool UsableExecutablePath(const std::string& path) {
    // Only an absolute path without control bytes is accepted, since a newline or other control
    // byte would break the one-line Exec value of the desktop entry.
    if (path.empty() || path.front() != '/') return false;
    for (unsigned char c : path)
        if (c < 32 || c == 127) return false;
    return true;
}

}  // namespace

bool RunToolIfPresent(const std::vector<std::string>& argv) {
    // The desktop database tools finish in well under a second; one that hangs is given up.
    return RunProgram(argv, 30000).Succeeded();
}

std::string CurrentExecutablePath() {
    std::string path(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    // readlink adds no terminating zero; a result that fills the whole 4096-byte buffer may be cut
    // short and is treated as unknown, as is an error.
    if (length <= 0 || static_cast<size_t>(length) >= path.size()) return {};
    path.resize(static_cast<size_t>(length));
    return path;
}

std::string DesktopExecLine(const std::string& executable) {
    return DesktopExecArgument(executable) + " %f";
}

bool RegisterSiteQueueFileType(const std::string& executable, const ToolRunner& runTool) {
    return RegisterSiteQueueFileTypeIn(UserDataHome(), executable, runTool);
}

bool SiteQueueFileTypeRegistered(const std::string& dataHome, const std::string& executable) {
    std::string mime, desktop;
    return ReadWholeFile(dataHome + kMimeFile, mime) && mime == MimeDefinition() &&
           ReadWholeFile(dataHome + kDesktopFile, desktop) && desktop == DesktopEntry(executable);
}

bool RegisterSiteQueueFileTypeIn(const std::string& dataHome, const std::string& executable,
                                 const ToolRunner& runTool) {
    // Refused input writes nothing and returns false, which looks the same as nothing having
    // changed.
    if (!UsableExecutablePath(executable) || dataHome.empty() || dataHome.back() != '/')
        return false;
    bool mimeChanged = WriteIfDifferent(dataHome + kMimeFile, MimeDefinition());
    bool desktopChanged = WriteIfDifferent(dataHome + kDesktopFile, DesktopEntry(executable));
    if (runTool) {
        // Each cache is refreshed only for its own changed file, and the runner's result is not
        // checked.
        if (mimeChanged) runTool({"update-mime-database", dataHome + "mime"});
        if (desktopChanged) runTool({"update-desktop-database", dataHome + "applications"});
    }
    return mimeChanged || desktopChanged;
}

}  // namespace quillon
