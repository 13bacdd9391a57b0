#pragma once
// Storage of the custom commands in section "Commands" of quillon.ini: for n = 1, 2, ... "c" + n is
// the caption, "p" + n the command template and "k" + n the shortcut as text ("Ctrl+Shift+X").
#include <string>
#include <vector>

#include "platform/IniFile.h"

namespace quillon {

struct CustomCommand {
    std::string caption;
    std::string command;   // template with the placeholders %d and %f
    std::string shortcut;  // one character (Ctrl+Shift+it), or empty

    friend bool operator==(const CustomCommand&, const CustomCommand&) = default;
};

// Read up to the first n without a caption; only the last character of a shortcut text counts.
std::vector<CustomCommand> ReadCustomCommands(const IniFile& file);
// Replaces the section, numbering the commands 1..N in order.
bool WriteCustomCommands(IniFile& file, const std::vector<CustomCommand>& commands);

// "Ctrl+Shift+" and the character; empty when there is none.
std::string ShortcutText(const std::string& character);

}  // namespace quillon
