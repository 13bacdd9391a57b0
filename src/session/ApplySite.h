#pragma once
// What a session starts with: the global settings first, then, for a session opened from a stored
// site, the site's own values on top. The FTP client gets its fields; the values the session
// controller keeps for itself come back in SessionSettings.
#include <cstdint>
#include <optional>
#include <string>

#include "net/Ftp.h"
#include "settings/Settings.h"
#include "sites/SiteOptions.h"
#include "sites/SiteStore.h"

namespace quillon {

// How the login of a site is completed.
enum class LoginPrompt {
    None,             // user and password are known
    UserAndPassword,  // ask for both (the user box pre-filled unless the site says "?")
    UserOnly,         // S/Key site: ask for the user only; the one-time password comes later
};

struct SiteLogin {
    std::string user;
    std::string password;
    LoginPrompt prompt = LoginPrompt::None;

    friend bool operator==(const SiteLogin&, const SiteLogin&) = default;
};

// No user: anonymous with the anonymous password. A user (not "?") with a stored password, or on
// an S/Key site: that user, with an empty password when "Pass" is 0x7F alone or S/Key is used.
// Anything else asks.
SiteLogin ResolveSiteLogin(const SiteRecord& site, bool sKey, const std::string& anonymousPassword);

struct SessionSettings {
    bool keepAlive = true;
    bool restoreTransfers = true;
    bool renameRules = true;
    bool directConnection = false;  // the site switches the proxy off
    std::string localFilter = "*.*";
    std::string remoteFilter = "*.*";
    std::string localDirectory;  // with a trailing "/"; empty: the local pane stays where it is
    std::optional<TransferModeSwitch> transferMode;  // unset: keep the mode the window shows
    // Site sessions only.
    std::string host;
    std::string port;  // as stored; see PortNumber
    SiteLogin login;
};

// The global values every connect starts from: session log, PASV switching, PASV, no firewall,
// timeout, server detection, hidden files, retries, REST probe, APPE, no S/Key, no account; for
// the session keep-alive and resuming broken transfers from the settings, rename rules on, filters
// "*.*". (A previous session's site values therefore never leak into the next one.)
void ApplyGlobalSettings(const Settings& settings, TFTPclient& client, SessionSettings& session);

// ApplyGlobalSettings, then the site's port, options, "Retry", "Timeout" (when they are numbers;
// otherwise the global values stay), local directory, account, filters, remote directory (only when
// startDirectoryTaken is false, i.e. no queued or scripted operation has chosen it) and login.
// When the login needs no prompt, the client's UserName and UserPassword are set too. The control
// host, port and firewall are left to the connection's route choice.
SessionSettings ApplySite(const Settings& settings, const SiteRecord& site, TFTPclient& client,
                          bool startDirectoryTaken);

// A port box's text as a port: 21 when it is not a number from 1 to 65535.
std::uint16_t PortNumber(const std::string& text);

}  // namespace quillon
