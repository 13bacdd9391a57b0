/*
 * Copies the proxy, the hosts that bypass it, the announced address and the log-file options from
 * the settings into the FTP client; no other client field is touched.
 */
#include "session/ClientSettings.h"

namespace quillon {

void ApplySettingsToClient(const Settings& settings, TFTPclient& client) {
    client.ProxyHost = settings.proxyHost;
    client.ProxyPort = settings.proxyPort;
    client.ProxyUser = settings.proxyUser;
    client.ProxyPass = settings.proxyPass;
    client.NoProxyHost = settings.noProxyHosts;
    client.CustomIP = settings.customIP;
    client.LogFile = settings.logFile;
    client.LogTimestamps = settings.timestampLog;
}

}  // namespace quillon
