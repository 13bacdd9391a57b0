/*
 * Reads and writes the list sections of the settings file and a few single keys outside "Setup".
 * Every list is read with IniFile::ReadList under a one-letter key prefix. Every list is written
 * by erasing its section and then writing the items again, inside a Batch. Some lists are adjusted
 * on the way: ASCII masks gain a leading "*", short no-proxy lines are dropped, and editor entries
 * are split or joined at a comma.
 */
#include "settings/SettingsLists.h"

namespace quillon {

namespace {

// Section names shared by each reader and writer, so a list is read from the same section it was
// written to.
constexpr const char* kExtensions = "Extensions";
constexpr const char* kRename = "Rename";
constexpr const char* kSkip = "Skip";
constexpr const char* kProxy = "Proxy";
constexpr const char* kEditors = "Editors";
constexpr const char* kQueue = "Queue";

// A whole-section rewrite is one change of the file, not one per key.
void ReplaceList(IniFile& file, const char* section, const char* prefix,
                 const std::vector<std::string>& items) {
    IniFile::Batch batch(file);
    file.EraseSection(section);
    file.WriteList(section, prefix, items);
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx). For example, "hôte.fr" is 8
// bytes but 7 characters.
size_t CharacterCount(std::string_view text) {
    size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

}  // namespace

std::vector<std::string> ReadAsciiMasks(const IniFile& file) {
    std::vector<std::string> masks = file.ReadList(kExtensions, "e");
    // ".txt" becomes "*.txt". "." alone and "*.TXT" are left unchanged.
    for (auto& mask : masks)
        if (mask.size() > 1 && mask.front() == '.') mask.insert(mask.begin(), '*');
    return masks;
}

// The explicit erase and batch here, unlike ReplaceList, also let "Count" be written in the same
// rewrite.
bool WriteAsciiMasks(IniFile& file, const std::vector<std::string>& masks) {
    {
        IniFile::Batch batch(file);
        file.EraseSection(kExtensions);
        file.WriteList(kExtensions, "e", masks);
        file.WriteInteger(kExtensions, "Count", static_cast<std::int64_t>(masks.size()));
    }
    return file.LastError().empty();
}

const std::vector<std::string>& FirstRunAsciiMasks() {
    static const std::vector<std::string> masks{"*.TXT", "*.HTML", "*.HTM", "*.C",
                                                "*.H",   "*.CGI",  "*.PL",  "*.PERL"};
    return masks;
}

std::vector<std::string> ReadRenameRules(const IniFile& file) {
    return file.ReadList(kRename, "r");
}

bool WriteRenameRules(IniFile& file, const std::vector<std::string>& rules) {
    ReplaceList(file, kRename, "r", rules);
    return file.LastError().empty();
}

std::vector<std::string> ReadSkipList(const IniFile& file) {
    return file.ReadList(kSkip, "s");
}

bool ReadSkipEnabled(const IniFile& file) {
    return file.ReadBool(kSkip, "Enabled", false);
}

// The outer batch holds ReplaceList's own batch and the "Enabled" flag, so both reach the file
// together.
bool WriteSkipList(IniFile& file, const std::vector<std::string>& masks, bool enabled) {
    {
        IniFile::Batch batch(file);
        ReplaceList(file, kSkip, "s", masks);
        file.WriteBool(kSkip, "Enabled", enabled);
    }
    return file.LastError().empty();
}

std::vector<std::string> ReadNoProxyHosts(const IniFile& file) {
    return file.ReadList(kProxy, "p");
}

// Filters on characters, not bytes. "a.com" (5) is dropped, and "*.corp.lan" (10) is kept.
bool WriteNoProxyHosts(IniFile& file, const std::vector<std::string>& lines) {
    std::vector<std::string> hosts;
    for (const auto& line : lines)
        if (CharacterCount(line) > 6) hosts.push_back(line);
    ReplaceList(file, kProxy, "p", hosts);
    return file.LastError().empty();
}

// Only the first comma splits the entry, so the program part may hold further commas. For example,
// ".htm;.html,/usr/bin/ed" gives the extensions ".htm;.html" and the program "/usr/bin/ed".
EditorEntry ParseEditorEntry(std::string_view entry) {
    size_t comma = entry.find(',');
    if (comma == std::string_view::npos) return EditorEntry{{}, std::string(entry)};
    return EditorEntry{std::string(entry.substr(0, comma)), std::string(entry.substr(comma + 1))};
}

std::vector<EditorEntry> ReadEditors(const IniFile& file) {
    std::vector<EditorEntry> editors;
    for (const auto& entry : file.ReadList(kEditors, "e"))
        editors.push_back(ParseEditorEntry(entry));
    return editors;
}

// The comma is always written, so an entry with no extensions is stored as ",program".
// ParseEditorEntry reads that back with empty extensions, so the entry round-trips.
bool WriteEditors(IniFile& file, const std::vector<EditorEntry>& editors) {
    std::vector<std::string> entries;
    entries.reserve(editors.size());
    for (const auto& editor : editors) {
        std::string entry = editor.extensions;
        entry += ',';
        entry += editor.program;
        entries.push_back(std::move(entry));
    }
    ReplaceList(file, kEditors, "e", entries);
    return file.LastError().empty();
}

std::string ReadQueueSite(const IniFile& file) {
    return file.ReadString(kQueue, "Site", "");
}

bool WriteQueueSite(IniFile& file, std::string_view site) {
    return file.WriteString(kQueue, "Site", site);
}

// Removes the whole "Queue" section, not just "Site".
bool EraseQueueSite(IniFile& file) {
    return file.EraseSection(kQueue);
}

// Section "CustomLog", key "LogFile"; this is separate from the "LogFile" key of "Setup" that
// holds the session log.
std::string ReadTransferLogFile(const IniFile& file) {
    return file.ReadString("CustomLog", "LogFile", "");
}

}  // namespace quillon
