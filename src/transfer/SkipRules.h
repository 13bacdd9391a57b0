#pragma once
// What a run leaves out, and the case rule of target names: the skip list of the settings, the
// log line of a skipped entry, and "ForceLowerCase".
#include <string>

#include "settings/Settings.h"

namespace quillon {

// True when the skip list is in force and one of its masks matches the name.
bool CheckSkip(const Settings& settings, const std::string& name);

// The log line of a skipped entry: word is "文件" (a file), "目录" (a folder) or "空目录" (an empty
// folder).
std::string SkipEntryLine(const std::string& word, const std::string& text);
// The log line naming a file (or folder) a run could not transfer, with the reason when known.
std::string FailedFileLine(const std::string& path, const std::string& reason);

// "ForceLowerCase": 0 leaves the name alone, 1 upper-cases it, 2 lower-cases it. Only the last
// component of the path changes: the folders the user chose are case-sensitive here and must stay
// as they are.
std::string ApplyNameCase(const std::string& path, int forceCase);

}  // namespace quillon
