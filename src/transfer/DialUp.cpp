/*
 * Reports that dial-up is unsupported: every query answers false or offers only the no-dial entry.
 * The log line names the skipped entry before the connection goes out directly.
 */
#include "transfer/DialUp.h"

#include "transfer/SiteQueueFile.h"

namespace quillon {

bool DialUpSupported() {
    return false;
}

bool IsDialUpConnectionActive() {
    return false;
}

bool HangUpDialUpConnection() {
    return false;
}

std::vector<std::string> DialUpEntryNames() {
    return {kNoDialEntry};
}

std::string DialUpUnavailableLine(std::string_view entry) {
    return "本系统不支持拨号网络, 不拨号 \"" + std::string(entry) + "\", 直接连接...";
}

}  // namespace quillon
