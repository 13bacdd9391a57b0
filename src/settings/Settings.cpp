/*
 * Maps the keys of section "Setup" onto the members of Settings through three tables of member
 * pointers, one each for booleans, integers and text. LoadSettings reads every table row, using a
 * default-constructed record for the fallback values. It then reads the keys that need special
 * handling and the list sections. WritePreferences writes only the rows marked kPrefs, with its
 * extra keys and lists, inside one IniFile::Batch. The single-key writers serve the other places
 * that change a setting, and ExistingStartDirectory picks the local folder to start in.
 */
#include "settings/Settings.h"

#include <cstdlib>

#include "platform/Files.h"
#include "platform/PasswordScramble.h"
#include "settings/StoredPassword.h"

namespace quillon {

namespace {

// Keys the preferences dialog writes from its controls; the others change only through their own
// dialog, the exit sequence or hand editing.
enum class WrittenBy { Preferences, Elsewhere };

// One table row: the key name in the file and a pointer to the Settings member it fills, so each
// value type needs just one loop to read and one to write. writtenBy decides whether
// WritePreferences writes the row; LoadSettings reads every row either way.
template <typename T>
struct Key {
    const char* name;
    T Settings::*field;
    WrittenBy writtenBy;
};

constexpr WrittenBy kPrefs = WrittenBy::Preferences;
constexpr WrittenBy kElsewhere = WrittenBy::Elsewhere;

// Older files spell the keep-alive key "Antiidle"; names compare without case, so reading
// "AntiIdle" finds it and a fresh file gets the newer spelling.
const Key<bool> kBoolKeys[] = {
    {"UsePasv", &Settings::usePasv, kPrefs},
    {"UseAPPE", &Settings::useAppe, kPrefs},
    {"AlternateMode", &Settings::alternateMode, kPrefs},
    {"EnableProxy", &Settings::enableProxy, kPrefs},
    {"AntiIdle", &Settings::antiIdle, kPrefs},
    {"IdleNOOP", &Settings::idleNoop, kPrefs},
    {"KeepHistory", &Settings::keepHistory, kPrefs},
    {"ShowMessages", &Settings::showMessages, kPrefs},
    {"MessageWin", &Settings::messageWin, kPrefs},
    {"URL", &Settings::captureUrls, kPrefs},
    {"RestoreState", &Settings::restoreState, kPrefs},
    {"StallProtection", &Settings::stallProtection, kPrefs},
    {"RestoreTransfer", &Settings::restoreTransfer, kPrefs},
    {"AutoSendQueue", &Settings::autoSendQueue, kPrefs},
    {"ConnectDrop", &Settings::connectDrop, kPrefs},
    {"PreserveDate", &Settings::preserveDate, kPrefs},
    {"FreeSpace", &Settings::freeSpace, kPrefs},
    {"SkipNull", &Settings::skipNull, kPrefs},
    {"SkipDir", &Settings::skipDir, kPrefs},
    {"SkipDirectories", &Settings::skipDirectories, kPrefs},
    {"SkipDelete", &Settings::skipDelete, kElsewhere},
    {"GetLink", &Settings::getLink, kPrefs},
    {"AsciiNoExtensions", &Settings::asciiNoExtensions, kElsewhere},
    {"DialogTimer", &Settings::dialogTimer, kPrefs},
    {"ShowHidden", &Settings::showHidden, kPrefs},
    {"AlphaSort", &Settings::alphaSort, kPrefs},
    {"HideHeader", &Settings::hideHeader, kPrefs},
    {"SelectLine", &Settings::selectLine, kPrefs},
    {"LocalAutoSize", &Settings::localAutoSize, kPrefs},
    {"RemoteAutoSize", &Settings::remoteAutoSize, kPrefs},
    {"ReceiveRefresh", &Settings::receiveRefresh, kPrefs},
    {"AutoRefresh", &Settings::autoRefresh, kPrefs},
    {"ForceParent", &Settings::forceParent, kPrefs},
    {"ConfirmDel", &Settings::confirmDel, kPrefs},
    {"ConfirmMove", &Settings::confirmMove, kPrefs},
    {"ExitWarn", &Settings::exitWarn, kPrefs},
    {"ConfirmQueue", &Settings::confirmQueue, kPrefs},
    {"DeleteOverride", &Settings::deleteOverride, kPrefs},
    {"AutoSave", &Settings::autoSave, kPrefs},
    {"ShowSiteManager", &Settings::showSiteManager, kPrefs},
    {"Hide", &Settings::hide, kPrefs},
    {"Log", &Settings::log, kPrefs},
    {"TimestampLog", &Settings::timestampLog, kPrefs},
    {"DDEPrompt", &Settings::ddePrompt, kPrefs},
    {"DDEFilter", &Settings::ddeFilter, kPrefs},
    {"DDEShow", &Settings::ddeShow, kPrefs},
};

// The rows marked kElsewhere here are read like the others but skipped by WritePreferences;
// TransferMode and the server message size have their own writers below.
const Key<int> kIntKeys[] = {
    {"Delay", &Settings::delay, kPrefs},
    {"Retry", &Settings::retry, kPrefs},
    {"RetryDelay", &Settings::retryDelay, kPrefs},
    {"ProxyMode", &Settings::proxyMode, kPrefs},
    {"ProxyPort", &Settings::proxyPort, kPrefs},
    {"IdleTime", &Settings::idleTime, kPrefs},
    {"PacketTimeout", &Settings::packetTimeout, kPrefs},
    {"HangTimeout", &Settings::hangTimeout, kElsewhere},
    {"ResumeMode", &Settings::resumeMode, kPrefs},
    {"UploadMode", &Settings::uploadMode, kPrefs},
    {"XferOption", &Settings::xferOption, kPrefs},
    {"TransferMode", &Settings::transferMode, kElsewhere},
    {"ForceLowerCase", &Settings::forceLowerCase, kPrefs},
    {"FontSize", &Settings::fontSize, kPrefs},
    {"DoubleClick", &Settings::doubleClick, kPrefs},
    {"ConnectSound", &Settings::connectSound, kPrefs},
    {"TransferSound", &Settings::transferSound, kPrefs},
    {"ServerMessageWidth", &Settings::serverMessageWidth, kElsewhere},
    {"ServerMessageHeight", &Settings::serverMessageHeight, kElsewhere},
};

// "Version" is skipped by WritePreferences and written by SaveWindowLayout. LoadSettings treats an
// empty value as a first run when seeding the ASCII masks.
const Key<std::string> kTextKeys[] = {
    {"Email", &Settings::email, kPrefs},           {"ProxyHost", &Settings::proxyHost, kPrefs},
    {"ProxyUser", &Settings::proxyUser, kPrefs},   {"Path", &Settings::path, kPrefs},
    {"FontName", &Settings::fontName, kPrefs},     {"Viewer", &Settings::viewer, kPrefs},
    {"Editor", &Settings::editor, kPrefs},         {"LogFile", &Settings::logFile, kPrefs},
    {"ConnectWav", &Settings::connectWav, kPrefs}, {"TransferWav", &Settings::transferWav, kPrefs},
    {"DDEService", &Settings::ddeService, kPrefs}, {"DDETopic", &Settings::ddeTopic, kPrefs},
    {"DDECommand", &Settings::ddeCommand, kPrefs}, {"Version", &Settings::version, kElsewhere},
};

// Appends '/' only when it is missing: "/home/u" becomes "/home/u/", "/tmp/" is unchanged, and ""
// becomes "/".
std::string WithTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

}  // namespace

// Each read falls back to the member's value in defaults, so a key missing from the file leaves
// the in-class default. For example, a file without "Delay" gives delay = 30.
Settings LoadSettings(IniFile& file) {
    const Settings defaults;
    Settings s;
    for (const auto& key : kBoolKeys)
        s.*key.field = file.ReadBool(kSetupSection, key.name, defaults.*key.field);
    for (const auto& key : kIntKeys)
        s.*key.field = file.ReadInteger(kSetupSection, key.name, defaults.*key.field);
    for (const auto& key : kTextKeys)
        s.*key.field = file.ReadString(kSetupSection, key.name, defaults.*key.field);

    // Written as the position of a two-choice box, so any non-zero value means the second choice.
    s.showCps = file.ReadBool(kSetupSection, "ShowCps", defaults.showCps != 0) ? 1 : 0;
    // CustomIP and ProxyPass are read outside the text table with an empty fallback.
    s.customIP = file.ReadString(kSetupSection, "CustomIP", "");
    // Plain values typed by hand pass through unchanged; marked values are unscrambled, the
    // reverse of the ScramblePassword call in WritePreferences.
    s.proxyPass = PasswordFromStored(file.ReadString(kSetupSection, "ProxyPass", ""));

    // The list sections come last and each has its own reader in SettingsLists.
    s.transferLogFile = ReadTransferLogFile(file);
    s.asciiMasks = ReadAsciiMasks(file);
    // First run only: no "Version" and no stored mask. The default masks are then kept in the
    // record and also written to the file. If a file has a "Version" but an emptied "Extensions"
    // section, the list stays empty.
    if (s.version.empty() && s.asciiMasks.empty()) {
        s.asciiMasks = FirstRunAsciiMasks();
        WriteAsciiMasks(file, s.asciiMasks);
    }
    s.renameRules = ReadRenameRules(file);
    s.skipList = ReadSkipList(file);
    s.skipEnabled = ReadSkipEnabled(file);
    s.noProxyHosts = ReadNoProxyHosts(file);
    return s;
}

// Every write happens inside the inner braces. The batch therefore ends before LastError is
// checked, and the result reports the batched write rather than a single key.
bool WritePreferences(IniFile& file, const Settings& values,
                      const std::vector<EditorEntry>& editors) {
    {
        IniFile::Batch batch(file);
        for (const auto& key : kBoolKeys)
            if (key.writtenBy == kPrefs) file.WriteBool(kSetupSection, key.name, values.*key.field);
        for (const auto& key : kIntKeys)
            if (key.writtenBy == kPrefs)
                file.WriteInteger(kSetupSection, key.name, values.*key.field);
        for (const auto& key : kTextKeys)
            if (key.writtenBy == kPrefs)
                file.WriteString(kSetupSection, key.name, values.*key.field);

        // Written as the integer 0 or 1, which LoadSettings reads back as a boolean, so the value
        // round-trips.
        file.WriteInteger(kSetupSection, "ShowCps", values.showCps);
        // The directory-message flag is written a second time under "ShowDirMessage"; LoadSettings
        // reads only "MessageWin".
        file.WriteBool(kSetupSection, "ShowDirMessage", values.messageWin);
        // True exactly when no viewer program is set, matching the "empty: the desktop's default
        // application" rule of Settings::viewer.
        file.WriteBool(kSetupSection, "DefaultViewer", values.viewer.empty());
        if (!values.customIP.empty()) file.WriteString(kSetupSection, "CustomIP", values.customIP);
        // The file never receives the plain password: it is scrambled here and unscrambled by
        // PasswordFromStored on load.
        file.WriteString(kSetupSection, "ProxyPass", ScramblePassword(values.proxyPass));

        // Each list writer opens its own batch. These nest inside the outer one, so the whole
        // dialog still ends in one rewrite.
        WriteNoProxyHosts(file, values.noProxyHosts);
        WriteSkipList(file, values.skipList, values.skipEnabled);
        WriteEditors(file, editors);
    }
    return file.LastError().empty();
}

// These writers touch one key each and need no batch; they return the IniFile write result
// directly.
bool WriteShowMessages(IniFile& file, bool show) {
    return file.WriteBool(kSetupSection, "ShowMessages", show);
}

bool WriteShowDirMessages(IniFile& file, bool show) {
    return file.WriteBool(kSetupSection, "MessageWin", show);
}

// The batch makes width and height reach the file together. The result is read from LastError
// after the batch closes.
bool WriteServerMessageSize(IniFile& file, int width, int height) {
    {
        IniFile::Batch batch(file);
        file.WriteInteger(kSetupSection, "ServerMessageWidth", width);
        file.WriteInteger(kSetupSection, "ServerMessageHeight", height);
    }
    return file.LastError().empty();
}

bool WriteAsciiNoExtensions(IniFile& file, bool enabled) {
    return file.WriteBool(kSetupSection, "AsciiNoExtensions", enabled);
}

bool WriteTransferMode(IniFile& file, int mode) {
    return file.WriteInteger(kSetupSection, "TransferMode", mode);
}

// The order of fallbacks is path, then $HOME, then "/". For example, path "/data" that does not
// exist and HOME=/home/u gives "/home/u/". An empty path skips the first check, and an unset or
// empty HOME skips the second.
std::string ExistingStartDirectory(const std::string& path) {
    if (!path.empty() && DirectoryExists(path)) return WithTrailingSlash(path);
    const char* home = std::getenv("HOME");
    if (home && *home && DirectoryExists(home)) return WithTrailingSlash(home);
    return "/";
}

}  // namespace quillon
