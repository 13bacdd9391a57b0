#pragma once
// The part of the settings the FTP client keeps for every session: the proxy and the hosts that
// bypass it, the address announced for active data connections, and the session log file. The
// per-session values (timeouts, retries, PASV, ...) are set at each connect instead (ApplySite.h).
#include "net/Ftp.h"
#include "settings/Settings.h"

namespace quillon {

void ApplySettingsToClient(const Settings& settings, TFTPclient& client);

}  // namespace quillon
