/*
 * Applies the settings' skip masks in any letter case, builds the log lines for skipped and failed
 * entries, and rewrites the case of a path's last component.
 */
#include "transfer/SkipRules.h"

#include "platform/NameMask.h"
#include "platform/Text.h"

namespace quillon {

bool CheckSkip(const Settings& settings, const std::string& name) {
    if (!settings.skipEnabled) return false;
    for (const std::string& mask : settings.skipList)
        if (MatchesMask(name, mask, MaskCase::Insensitive)) return true;
    return false;
}

std::string SkipEntryLine(const std::string& word, const std::string& text) {
    return "跳过" + word + ": " + text;
}

std::string FailedFileLine(const std::string& path, const std::string& reason) {
    return "传输失败: " + path + (reason.empty() ? "" : " (" + reason + ")");
}

std::string ApplyNameCase(const std::string& path, int forceCase) {
    // Any value other than 1 or 2 returns the path unchanged. Only the part after the last '/'
    // changes: "Dir/Sub/File.TXT" with 2 gives "Dir/Sub/file.txt".
    if (forceCase != 1 && forceCase != 2) return path;
    const size_t slash = path.find_last_of('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::string name = path.substr(start);
    return path.substr(0, start) + (forceCase == 1 ? UpperCaseAscii(name) : LowerCaseAscii(name));
}

}  // namespace quillon
