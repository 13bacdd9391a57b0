/*
 * Builds a session's starting state in layers: ApplyGlobalSettings resets the FTP client's
 * per-session fields and replaces SessionSettings from the global settings, and ApplySite then
 * lays a stored site's values over them. Site options count only in groups whose has-flag is set,
 * and each switch changes a value only when it is On or Off. The login is resolved last, so the
 * client's user name and password are written only when no prompt is needed.
 */
#include "session/ApplySite.h"

#include "platform/PasswordScramble.h"
#include "platform/Text.h"
#include "settings/StoredPassword.h"

namespace quillon {

namespace {

// A switch that is neither On nor Off leaves the earlier value, so the global setting stands for a
// site that says nothing.
void Override(bool& value, SiteSwitch choice) {
    if (choice == SiteSwitch::On) value = true;
    if (choice == SiteSwitch::Off) value = false;
}

}  // namespace

// The checks run in order. Example: user "bob" with no stored password and no S/Key gives "bob"
// prefilled and UserAndPassword; user "?" with S/Key gives an empty user and UserOnly; user "bob"
// with S/Key gives "bob", an empty password and no prompt.
SiteLogin ResolveSiteLogin(const SiteRecord& site, bool sKey,
                           const std::string& anonymousPassword) {
    if (site.user.empty()) return SiteLogin{"anonymous", anonymousPassword, LoginPrompt::None};
    // A stored value that is the scramble marker alone stands for an empty password, so it is
    // never unscrambled.
    bool emptyPassword = site.pass.size() == 1 && site.pass.front() == kScrambleMarker;
    if (site.user != "?" && (!site.pass.empty() || sKey)) {
        std::string password = emptyPassword || sKey ? "" : PasswordFromStored(site.pass);
        return SiteLogin{site.user, std::move(password), LoginPrompt::None};
    }
    return SiteLogin{site.user == "?" ? "" : site.user, "",
                     sKey ? LoginPrompt::UserOnly : LoginPrompt::UserAndPassword};
}

// Every client field a site may change is reset here, so the previous site's values are
// overwritten on each connect.
void ApplyGlobalSettings(const Settings& settings, TFTPclient& client, SessionSettings& session) {
    client.LogSession = settings.log;
    client.AutoSwitchDataMode = settings.alternateMode;
    client.UsePasv = settings.usePasv;
    client.FirewallType = fwNone;
    client.Timeout = settings.delay;
    client.ServerDetect = true;
    client.ShowHiddenFiles = settings.showHidden;
    client.Retry = settings.retry;
    client.RetryDelay = settings.retryDelay;
    client.RestProbeMode = 0;
    client.UseAppe = settings.useAppe;
    client.AskPassword = false;
    client.UserAccount.clear();

    // Replacing the whole struct first gives every other field its declared default before the two
    // global values are set.
    session = SessionSettings{};
    session.keepAlive = settings.antiIdle;
    session.restoreTransfers = settings.restoreTransfer;
}

SessionSettings ApplySite(const Settings& settings, const SiteRecord& site, TFTPclient& client,
                          bool startDirectoryTaken) {
    SessionSettings session;
    ApplyGlobalSettings(settings, client, session);
    session.host = site.host;
    session.port = site.port;

    // Each option group is applied only when the decoded options contain it; absent groups leave
    // the global values.
    SiteOptions options = DecodeSiteOptions(site.options);
    if (options.hasBasic) {
        session.transferMode = options.transferMode;
        Override(session.keepAlive, options.antiIdle);
        Override(session.restoreTransfers, options.restoreTransfers);
        Override(client.LogSession, options.log);
        session.renameRules = options.renameRules;
    }
    if (options.hasExtended) {
        Override(client.ShowHiddenFiles, options.showHidden);
        client.ServerType = ServerTypeFromListIndex(options.serverTypeIndex);
        // A chosen family replaces what SYST would say.
        if (client.ServerType > ftpstAutoDetect) client.ServerDetect = false;
        Override(client.UsePasv, options.usePasv);
        client.RestProbeMode = options.restProbeMode;
    }
    if (options.hasLogin) {
        // S/Key comes only from the login group; without that group AskPassword stays false from
        // the global reset.
        client.AskPassword = options.sKey;
        Override(client.UseAppe, options.useAppe);
        session.directConnection = options.disableProxy;
    }

    // ParseInt32 yields no value for text that is not a number, so for example an empty or "abc"
    // Retry keeps the global value.
    if (auto retry = ParseInt32(site.retry)) client.Retry = *retry;
    if (auto timeout = ParseInt32(site.timeout)) client.Timeout = *timeout;
    if (!site.localDir.empty()) {
        session.localDirectory = site.localDir;
        // Example: "/home/me" becomes "/home/me/"; "/home/me/" is kept as it is.
        if (session.localDirectory.back() != '/') session.localDirectory += '/';
    }
    // Set unconditionally, so an empty stored account clears the field.
    client.UserAccount = site.account;
    if (!site.localFilter.empty()) session.localFilter = site.localFilter;
    if (!site.remoteFilter.empty()) session.remoteFilter = site.remoteFilter;
    if (!startDirectoryTaken) client.InitialDirectory = site.remoteDir;

    // The S/Key flag is passed only when the login group exists, matching the AskPassword rule
    // above.
    session.login = ResolveSiteLogin(site, options.hasLogin && options.sKey, settings.email);
    if (session.login.prompt == LoginPrompt::None) {
        client.UserName = session.login.user;
        client.UserPassword = session.login.password;
    }
    return session;
}

std::uint16_t PortNumber(const std::string& text) {
    auto port = ParseInt32(text);
    // Example: "2121" gives 2121; "0", "70000", "" or "x" give 21. The range check comes before
    // the cast, so the narrowing never wraps.
    if (!port || *port < 1 || *port > 65535) return 21;
    return static_cast<std::uint16_t>(*port);
}

}  // namespace quillon
