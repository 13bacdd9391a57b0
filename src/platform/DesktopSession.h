#pragma once
// Ending the user's desktop session (the "log off" completion action), through logind.
#include <string>

namespace quillon {

// Asks logind to end the session this program runs in. False, with why (a sentence for the log),
// when there is no such session or logind refused.
bool EndDesktopSession(std::string& why);

}  // namespace quillon
