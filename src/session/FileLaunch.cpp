/*
 * Helpers that start outside programs for files: a program with at most one argument, xdg-open,
 * the editor an extension maps to, and the external-editor command. Extension looks only at the
 * file name, so a dot in a folder never counts, and EditorForExtension matches that extension,
 * upper-cased, as a substring of each entry's list. OfThisProcess always reads VISUAL and EDITOR
 * but seeks a terminal only when DISPLAY or WAYLAND_DISPLAY is set. ExternalEditorCommand uses
 * that terminal.
 */
#include "session/FileLaunch.h"

#include <cstdlib>

#include "platform/ChildProcess.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace quillon {

namespace {

// An unset variable and an empty one both come back empty, so callers need only one test.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string_view Extension(std::string_view path) {
    const std::string_view name = ExtractFileName(path);
    const size_t dot = name.rfind('.');
    // The last dot wins: "a.tar.gz" gives ".gz", and "README" gives an empty view.
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

}  // namespace

bool LaunchProgram(const std::string& program, const std::string& argument) {
    // No argument is none at all, not an empty one the program would take for a file name.
    if (argument.empty()) return StartProgram({program}) == TProgramStart::Started;
    return StartProgram({program, argument}) == TProgramStart::Started;
}

bool OpenWithDesktop(const std::string& file) {
    return LaunchProgram("xdg-open", file);
}

std::string EditorForExtension(const std::vector<EditorEntry>& editors, std::string_view path) {
    const std::string extension = UpperCaseAscii(Extension(path));
    if (extension.empty()) return {};
    for (const EditorEntry& entry : editors)
        if (UpperCaseAscii(entry.extensions).find(extension) != std::string::npos)
            return entry.program;
    return {};
}

TEditorEnvironment TEditorEnvironment::OfThisProcess() {
    TEditorEnvironment found{Environment("VISUAL"), Environment("EDITOR"), {}};
    if (Environment("DISPLAY").empty() && Environment("WAYLAND_DISPLAY").empty()) return found;
    found.terminal = FindOnPath(Environment("TERMINAL"));
    if (found.terminal.empty()) found.terminal = FindOnPath("x-terminal-emulator");
    return found;
}

std::vector<std::string> ExternalEditorCommand(const std::string& configured,
                                               const TEditorEnvironment& environment,
                                               const std::string& file) {
    // Compared upper-cased, so "Notepad.exe" also falls through to the environment's editor.
    if (!configured.empty() && UpperCaseAscii(configured) != "NOTEPAD.EXE")
        return {configured, file};
    const std::string& editor =
        environment.visual.empty() ? environment.editor : environment.visual;
    // Without a terminal (no display found) the environment's editor is not used, even when set.
    if (editor.empty() || environment.terminal.empty()) return {};
    // The variable may carry options ("vim -u NONE"): the shell splits it, the file stays "$1".
    return {environment.terminal, "-e", "sh", "-c", editor + " \"$1\"", "sh", file};
}

}  // namespace quillon
