#pragma once
// The list sections of quillon.ini, each read and written as a whole. Lists are numbered keys
// (prefix + 1, 2, ...) read up to the first absent or empty key and written back without gaps.
#include <string>
#include <string_view>
#include <vector>

#include "platform/IniFile.h"

namespace quillon {

// ---- "Extensions": masks of files transferred in ASCII mode ----
// An entry longer than one character that begins with "." reads with a "*" in front (".txt" is
// "*.txt"); "." alone stays as it is.
std::vector<std::string> ReadAsciiMasks(const IniFile& file);
// Replaces the section: e1..eN and "Count" = N.
bool WriteAsciiMasks(IniFile& file, const std::vector<std::string>& masks);
// The masks a first run starts with.
const std::vector<std::string>& FirstRunAsciiMasks();

// ---- "Rename": rename-extension rules, "local,remote" ----
std::vector<std::string> ReadRenameRules(const IniFile& file);
bool WriteRenameRules(IniFile& file, const std::vector<std::string>& rules);

// ---- "Skip": masks of files and folders never transferred ----
std::vector<std::string> ReadSkipList(const IniFile& file);
bool ReadSkipEnabled(const IniFile& file);
bool WriteSkipList(IniFile& file, const std::vector<std::string>& masks, bool enabled);

// ---- "Proxy": hosts reached without the proxy ----
std::vector<std::string> ReadNoProxyHosts(const IniFile& file);
// Lines of 6 characters or fewer cannot be host patterns worth keeping and are dropped.
bool WriteNoProxyHosts(IniFile& file, const std::vector<std::string>& lines);

// ---- "Editors": external editor per extension ----
struct EditorEntry {
    std::string extensions;  // e.g. ".htm;.html"
    std::string program;

    friend bool operator==(const EditorEntry&, const EditorEntry&) = default;
};
// Split at the first ","; without a comma the whole entry is the program.
EditorEntry ParseEditorEntry(std::string_view entry);
std::vector<EditorEntry> ReadEditors(const IniFile& file);
bool WriteEditors(IniFile& file, const std::vector<EditorEntry>& editors);

// ---- "Queue": the site whose interrupted queue was saved at exit ----
std::string ReadQueueSite(const IniFile& file);
bool WriteQueueSite(IniFile& file, std::string_view site);
bool EraseQueueSite(IniFile& file);

// ---- "CustomLog": path of the transfer log ----
std::string ReadTransferLogFile(const IniFile& file);

}  // namespace quillon
