#pragma once
// Starting the programs that show and edit files: the viewer, the editor an extension names, the
// external editor, the desktop's own application for a file. A file is always handed over as one
// argument of its own, so a name with spaces (or one that starts with "-" after its folder) reaches
// the program whole.
#include <string>
#include <string_view>
#include <vector>

#include "settings/SettingsLists.h"

namespace quillon {

// Starts program with argument (none when empty); true when it runs.
bool LaunchProgram(const std::string& program, const std::string& argument);
// Hands file to the desktop's application for its type (xdg-open); true when that started.
bool OpenWithDesktop(const std::string& file);

// The program of the first "Editors" entry whose extension list holds the file's extension
// (upper-cased, with its dot) anywhere in its text, so ".HT" finds ".TXT;.HTML". Empty when no
// entry does, or the file has no extension.
std::string EditorForExtension(const std::vector<EditorEntry>& editors, std::string_view path);

// What the desktop offers for editing outside the program.
struct TEditorEnvironment {
    std::string visual, editor;  // $VISUAL, $EDITOR
    std::string terminal;        // a terminal program to run them in; empty when there is none
    // Read from this process: $TERMINAL or x-terminal-emulator, when a display is there to show it.
    static TEditorEnvironment OfThisProcess();
};

// The command that edits file outside the program: the configured editor, else $VISUAL (then
// $EDITOR) in a terminal. Empty: the built-in editor. A configured "notepad.exe" (settings
// carried over from another system) means the built-in editor too.
std::vector<std::string> ExternalEditorCommand(const std::string& configured,
                                               const TEditorEnvironment& environment,
                                               const std::string& file);

}  // namespace quillon
