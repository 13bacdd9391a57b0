/*
 * Writes freedesktop desktop entries and starts detached processes. DesktopDirectory finds the
 * target folder from user-dirs.dirs or $HOME/Desktop; DesktopLauncherText builds the entry,
 * passing each argument through DesktopExecArgument and each other value through
 * DesktopEntryString; WriteDesktopLauncher stores it under a name cleaned by LauncherFileName.
 * StartDetachedProcess double-forks so the new process is orphaned to init.
 */
#include "platform/DesktopLauncher.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Files.h"
#include "platform/Text.h"

namespace quillon {

namespace {

std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

// XDG_DESKTOP_DIR="$HOME/Desktop" or an absolute path, as xdg-user-dirs writes it.
std::string DesktopFromUserDirs(const std::string& text) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        // Each line is trimmed; lines without the key, and values neither starting with $HOME nor
        // absolute, are skipped so a later line may still match.
        std::string_view line = Trim(std::string_view(text).substr(pos, end - pos));
        pos = end + 1;
        constexpr std::string_view key = "XDG_DESKTOP_DIR=";
        if (line.substr(0, key.size()) != key) continue;
        std::string_view value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With HOME=/home/u, "$HOME/Desktop" becomes "/home/u/Desktop".
        if (value.substr(0, 5) == "$HOME") return HomeDirectory() + std::string(value.substr(5));
        if (!value.empty() && value.front() == '/') return std::string(value);
    }
    return {};
}

}  // namespace

std::string DesktopDirectory() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored here too.
    const std::string configHome =
        config && *config == '/' ? std::string(config) : HomeDirectory() + "/.config";
    std::string text;
    if (ReadWholeFile(configHome + "/user-dirs.dirs", text)) {
        std::string folder = DesktopFromUserDirs(text);
        if (!folder.empty()) return folder;
    }
    return HomeDirectory() + "/Desktop";
}

std::string DesktopExecArgument(std::string_view argument) {
    // Inside double quotes " ` $ and \ take a backslash and % is doubled; then the string value's
    // own escaping doubles every backslash.
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // Example: a"b% becomes "a\"b%%" after quoting and "a\\"b%%" after DesktopEntryString.
    return DesktopEntryString(quoted);
}

std::string DesktopEntryString(std::string_view value) {
    std::string out;
    for (char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            // Other control characters pass through unchanged.
            default:
                out += c;
        }
    }
    return out;
}

std::string DesktopLauncherText(std::string_view name, const std::vector<std::string>& argv,
                                std::string_view folder, std::string_view icon) {
    std::string exec;
    for (const auto& argument : argv) {
        // Every argument, argv[0] included, is quoted and separated by one space; an empty argv
        // gives an empty Exec value.
        if (!exec.empty()) exec += ' ';
        exec += DesktopExecArgument(argument);
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=" +
           DesktopEntryString(name) +
           "\n"
           "Exec=" +
           exec +
           "\n"
           "Path=" +
           DesktopEntryString(folder) +
           "\n"
           "Icon=" +
           DesktopEntryString(icon) +
           "\n"
           "Terminal=false\n";
}

std::string LauncherFileName(std::string_view name) {
    std::string file;
    // The cast keeps bytes of UTF-8 names, which are negative as char, from counting as control
    // characters; "a/b" becomes "a_b".
    for (char c : name) file += c == '/' || static_cast<unsigned char>(c) < 32 ? '_' : c;
    // ".x" becomes "_.x" and an empty name "_".
    if (file.empty() || file.front() == '.') file.insert(0, "_");
    return file;
}

std::string WriteDesktopLauncher(const std::string& folder, std::string_view name,
                                 std::string_view text, std::string& error) {
    if (!CreateDirectories(folder, 0755, error)) return {};
    // The separator is added here since DesktopDirectory returns the folder without one.
    const std::string path = folder + "/" + LauncherFileName(name) + ".desktop";
    if (!WriteFileAtomically(path, text, 0755, true, error)) return {};
    return path;
}

bool StartDetachedProcess(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // Started from a child that ends at once, the process belongs to init, not to this program,
    // and leaves no zombie behind.
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // A new session detaches the program from this one's terminal and process group.
        setsid();
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            // execv does no PATH lookup, so argv[0] must be a path.
            execv(args[0], args.data());
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // True means the intermediate child exited 0, that is, its fork succeeded.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace quillon
