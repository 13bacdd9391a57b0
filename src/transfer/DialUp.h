#pragma once
// Dial-up networking. This system offers no dial-up service: a dial-up entry named by a
// site-queue file is kept, and the connection goes out over whatever network is up.
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

bool DialUpSupported();
// Always false here: there is never a dial-up connection to wait for or to hang up.
bool IsDialUpConnectionActive();
// Hangs up the active dial-up connection; reports whether there was one (never, here).
bool HangUpDialUpConnection();
// The entries the save dialog offers: only "<无>".
std::vector<std::string> DialUpEntryNames();
// What a site-queue file's "HANGUP" leads to after its run: there is nothing to hang up.
inline constexpr const char* kNoDialUpToHangUpLine = "没有拨号连接, 无需挂断.";
// The log line shown instead of dialling the entry.
std::string DialUpUnavailableLine(std::string_view entry);

}  // namespace quillon
