/*
 * Loads and saves the user's custom commands as numbered c, p and k keys of the Commands section
 * of an IniFile. Reading walks n upward until a caption is missing and reduces each stored
 * shortcut text to its last character. Writing erases the section and numbers the commands from 1
 * again inside one IniFile batch, turning each character back into text with ShortcutText.
 */
#include "settings/CustomCommands.h"

namespace quillon {

namespace {

constexpr const char* kCommands = "Commands";

// The last UTF-8 character of a text, so a shortcut on a non-ASCII key survives.
std::string LastCharacter(const std::string& text) {
    if (text.empty()) return {};
    size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    return text.substr(start);
}

std::string NumberedKey(char prefix, size_t number) {
    std::string key(1, prefix);
    key += std::to_string(number);
    return key;
}

}  // namespace

std::vector<CustomCommand> ReadCustomCommands(const IniFile& file) {
    std::vector<CustomCommand> commands;
    for (size_t n = 1;; ++n) {
        std::string caption = file.ReadString(kCommands, NumberedKey('c', n), "");
        // A missing or empty caption ends the list, so commands after a gap are not read.
        if (caption.empty()) break;
        commands.push_back(
            CustomCommand{std::move(caption), file.ReadString(kCommands, NumberedKey('p', n), ""),
                          LastCharacter(file.ReadString(kCommands, NumberedKey('k', n), ""))});
    }
    return commands;
}

bool WriteCustomCommands(IniFile& file, const std::vector<CustomCommand>& commands) {
    {
        // The batch ends with this inner scope, before LastError is checked.
        IniFile::Batch batch(file);
        file.EraseSection(kCommands);
        for (size_t i = 0; i < commands.size(); ++i) {
            file.WriteString(kCommands, NumberedKey('c', i + 1), commands[i].caption);
            file.WriteString(kCommands, NumberedKey('p', i + 1), commands[i].command);
            file.WriteString(kCommands, NumberedKey('k', i + 1),
                             ShortcutText(commands[i].shortcut));
        }
    }
    return file.LastError().empty();
}

std::string ShortcutText(const std::string& character) {
    if (character.empty()) return {};
    std::string text = "Ctrl+Shift+";
    text += character;
    return text;
}

}  // namespace quillon
