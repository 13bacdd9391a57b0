#pragma once
// The settings record: everything quillon.ini holds in section "Setup" (except the window layout,
// see WindowLayout.h) plus the lists the rest of the program consults between loads. Every part of
// the program reads settings from this record, never from the file; the record is filled by
// LoadSettings at start-up and again whenever the preferences are confirmed.
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "settings/SettingsLists.h"

namespace quillon {

inline constexpr const char* kProgramVersion = "2.7.6";
inline constexpr const char* kSetupSection = "Setup";

struct Settings {
    // ---- connection and login ----
    std::string email = "anonymous@example.com";  // password of anonymous logins
    int delay = 30;                               // connection timeout, seconds
    int retry = 10;
    int retryDelay = 0;
    // Passive by default: a fresh install behind the usual NAT or firewall cannot take the
    // server's data connections that active mode needs.
    bool usePasv = true;
    bool useAppe = false;
    bool alternateMode = true;  // switch PASV/PORT after a failed data connection
    std::string customIP;
    bool enableProxy = false;
    int proxyMode = 0;  // firewall scheme 0..5
    std::string proxyHost;
    int proxyPort = 21;
    std::string proxyUser;
    std::string proxyPass;  // plain; the file holds it scrambled
    bool antiIdle = true;
    int idleTime = 45;
    bool idleNoop = true;  // keep-alive with NOOP, else PWD
    bool keepHistory = true;
    bool showMessages = true;  // server login messages in the message window
    bool messageWin = true;    // server directory messages in the message window
    bool captureUrls = true;   // "URL": connect to ftp:// texts copied to the clipboard
    bool restoreState = true;
    int packetTimeout = 60;
    bool stallProtection = false;
    int hangTimeout = 3000;  // milliseconds

    // ---- transfers ----
    int resumeMode =
        0;  // existing local file: 0 ask, 1 resume, 2 overwrite, 3 skip, 4 resume smaller
    int uploadMode = 0;
    bool restoreTransfer = true;
    bool autoSendQueue = false;
    bool connectDrop = true;
    bool preserveDate = false;
    bool freeSpace = true;
    int xferOption = 0;      // completion action 0..5
    int forceLowerCase = 0;  // 0 unchanged, 1 upper case, 2 lower case
    bool skipNull = false;
    bool skipDir = false;
    bool skipDirectories = false;
    bool skipDelete = false;
    bool getLink = true;
    bool asciiNoExtensions = false;
    int showCps = 0;  // 0 "KB/s", 1 "cps"; the file's value is read as a boolean
    // The transfer-mode switch the window starts with: 0 ASCII, 1 binary, 2 automatic.
    // Binary until the user picks another: automatic mode would rewrite the line ends of any file
    // the ASCII masks happen to match, which a new user has not asked for.
    int transferMode = 1;
    bool dialogTimer = false;

    // ---- display and behaviour of the main window ----
    std::string path;  // default local directory
    bool showHidden = false;
    bool alphaSort = false;
    bool hideHeader = false;
    bool selectLine = false;
    // The classic default face does not exist on this system; the generic sans-serif face does.
    std::string fontName = "Sans Serif";
    int fontSize = 8;
    bool localAutoSize = true;
    bool remoteAutoSize = true;
    bool receiveRefresh = true;
    bool autoRefresh = true;
    bool forceParent = false;
    int doubleClick = 0;  // 0 transfer, 1 view, 2 edit, 3 queue
    std::string viewer;   // empty: the desktop's default application
    // Empty selects the built-in editor: no external editor is certain to exist here.
    std::string editor;
    bool confirmDel = true;
    bool confirmMove = true;
    bool exitWarn = true;
    bool confirmQueue = true;
    bool deleteOverride = false;
    bool autoSave = true;
    bool showSiteManager = false;
    bool hide = false;
    bool log = false;  // session log
    std::string logFile;
    bool timestampLog = false;
    int connectSound = 0;
    int transferSound = 0;
    std::string connectWav;
    std::string transferWav;
    std::string ddeService;
    std::string ddeTopic;
    std::string ddeCommand;
    bool ddePrompt = false;
    bool ddeFilter = false;
    bool ddeShow = true;
    int serverMessageWidth = 526;
    int serverMessageHeight = 340;
    std::string version;  // empty: no earlier run wrote the file

    // ---- other sections ----
    std::string transferLogFile;            // "CustomLog" / "LogFile"
    std::vector<std::string> asciiMasks;    // "Extensions"
    std::vector<std::string> renameRules;   // "Rename": "local,remote"
    std::vector<std::string> skipList;      // "Skip"
    bool skipEnabled = false;               // "Skip" / "Enabled"
    std::vector<std::string> noProxyHosts;  // "Proxy"

    friend bool operator==(const Settings&, const Settings&) = default;
};

// Reads "Setup" (all keys but the window layout), "CustomLog", "Extensions", "Rename", "Skip" and
// "Proxy" into a record. Missing keys and values that are not numbers where numbers belong read as
// the defaults above. When "Version" is empty and no ASCII mask is stored, the first-run masks are
// written to the file. Also used on an older program's settings file when importing it.
Settings LoadSettings(IniFile& file);

// What the preferences dialog writes on OK: every key it edits (taken from values), then the lists
// "Proxy" (lines of 6 characters or fewer are dropped), "Skip" and "Editors" and the "Enabled"
// flag of "Skip", as one rewrite of the file. LoadSettings then reads the result back.
bool WritePreferences(IniFile& file, const Settings& values,
                      const std::vector<EditorEntry>& editors);

// The keys written from other places than the preferences dialog, each straight to the file.
bool WriteShowMessages(IniFile& file, bool show);     // message window's do-not-show-again box
bool WriteShowDirMessages(IniFile& file, bool show);  // the same for directory messages
bool WriteServerMessageSize(IniFile& file, int width, int height);
bool WriteAsciiNoExtensions(IniFile& file, bool enabled);  // ASCII extensions dialog
bool WriteTransferMode(IniFile& file, int mode);           // a click on the mode switch

// "Path" when it names an existing directory, otherwise the user's home directory (with a trailing
// separator), or "/" when even that is missing.
std::string ExistingStartDirectory(const std::string& path);

}  // namespace quillon
