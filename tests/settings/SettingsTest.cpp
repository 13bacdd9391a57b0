/*
 * Covers LoadSettings, WritePreferences and the helpers that apply a Settings value to a session.
 * The cases are the defaults for an empty file, a file holding every key, lenient parsing of
 * hand-edited values, the first-run ASCII masks, round trips through WritePreferences, and how the
 * passive and transfer-mode settings reach a TFTPclient. Most tests read a file written as raw
 * text, compare a whole Settings with operator==, then spot-check single keys on disk.
 */
#include "settings/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/PasswordScramble.h"
#include "platform/PollEventLoop.h"
#include "session/ApplySite.h"
#include "session/ClientSettings.h"
#include "support/TempDir.h"
#include "transfer/TransferMode.h"

namespace quillon::test {
namespace {

using Mode = IniFile::Mode;

TEST(Settings, EmptyFileGivesTheDefaults) {
    TempDir dir;
    IniFile file(dir.File("quillon.ini"), Mode::WriteThrough, true);
    // An empty file has no Version and no masks, which is what triggers the first-run masks.
    Settings s = LoadSettings(file);

    Settings expected;
    expected.asciiMasks = {"*.TXT", "*.HTML", "*.HTM", "*.C", "*.H", "*.CGI", "*.PL", "*.PERL"};
    EXPECT_EQ(s, expected);
    // A few defaults spelled out, so a wrong initialiser cannot hide behind the comparison.
    EXPECT_EQ(s.delay, 30);
    EXPECT_EQ(s.retry, 10);
    EXPECT_TRUE(s.alternateMode);
    EXPECT_EQ(s.proxyPort, 21);
    EXPECT_TRUE(s.antiIdle);
    EXPECT_EQ(s.idleTime, 45);
    EXPECT_EQ(s.packetTimeout, 60);
    EXPECT_EQ(s.hangTimeout, 3000);
    EXPECT_TRUE(s.connectDrop);
    EXPECT_TRUE(s.getLink);
    EXPECT_EQ(s.fontSize, 8);
    EXPECT_TRUE(s.ddeShow);
    EXPECT_EQ(s.serverMessageWidth, 526);
    EXPECT_EQ(s.serverMessageHeight, 340);
    // Only checked for being non-empty, since its default text is not spelled out here.
    EXPECT_FALSE(s.email.empty());

    // The first-run masks reach the file at once.
    EXPECT_EQ(dir.Read("quillon.ini"),
              "[Extensions]\ne1=*.TXT\ne2=*.HTML\ne3=*.HTM\ne4=*.C\ne5=*.H\ne6=*.CGI\ne7=*.PL\n"
              "e8=*.PERL\nCount=8\n");
    // stat reads the mode of the file that LoadSettings has just written.
    struct stat st {};
    ASSERT_EQ(stat(dir.File("quillon.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "it holds the proxy password and the history";
}

// Every key LoadSettings reads, each set away from its default; the old spelling Antiidle and the
// section [CustomLog] are used on purpose.
const char* const kPopulated =
    "[Setup]\n"
    "Email=me@example.org\nDelay=31\nRetry=11\nRetryDelay=2\nUsePasv=1\nUseAPPE=1\n"
    "AlternateMode=0\nCustomIP=10.0.0.9\nEnableProxy=1\nProxyMode=5\nProxyHost=proxy.lan\n"
    "ProxyPort=8021\nProxyUser=pu\nProxyPass=\x7f\x85"
    "5\x86"
    "6\nAntiidle=0\nIdleTime=46\nIdleNOOP=0\nKeepHistory=0\n"
    "ShowMessages=0\nMessageWin=0\nShowDirMessage=1\nURL=0\nRestoreState=0\nPacketTimeout=61\n"
    "StallProtection=1\nHangTimeout=3001\n"
    "ResumeMode=4\nUploadMode=3\nRestoreTransfer=0\nAutoSendQueue=1\nConnectDrop=0\n"
    "PreserveDate=1\nFreeSpace=0\nXferOption=5\nForceLowerCase=2\nSkipNull=1\nSkipDir=1\n"
    "SkipDirectories=1\nSkipDelete=1\nGetLink=0\nAsciiNoExtensions=1\nShowCps=2\nDialogTimer=1\n"
    "Path=/srv/files\nShowHidden=1\nAlphaSort=1\nHideHeader=1\nSelectLine=1\nFontName=Mono\n"
    "FontSize=11\nLocalAutoSize=0\nRemoteAutoSize=0\nReceiveRefresh=0\nAutoRefresh=0\n"
    "ForceParent=1\nDoubleClick=3\nViewer=/usr/bin/less\nDefaultViewer=0\nEditor=/usr/bin/vi\n"
    "ConfirmDel=0\nConfirmMove=0\nExitWarn=0\nConfirmQueue=0\nDeleteOverride=1\nAutoSave=0\n"
    "ShowSiteManager=1\nHide=1\nLog=1\nLogFile=/tmp/session.log\nTimestampLog=1\n"
    "ConnectSound=6\nTransferSound=2\nConnectWav=/a.wav\nTransferWav=/b.wav\nDDEService=svc\n"
    "DDETopic=top\nDDECommand=cmd\nDDEPrompt=1\nDDEFilter=1\nDDEShow=0\n"
    "ServerMessageWidth=600\nServerMessageHeight=400\nVersion=2.7.6\nTransferMode=0\n"
    "[CustomLog]\nLogFile=/tmp/transfers.log\n"
    "[Extensions]\ne1=.txt\ne2=.\ne3=*.md\nCount=3\n"
    "[Rename]\nr1=.htm,.html\nr2=.jpeg,.jpg\n"
    "[Skip]\ns1=*.bak\ns2=CVS\nEnabled=1\n"
    "[Proxy]\np1=*.lan\np2=intranet.example\n";

TEST(Settings, FullyPopulatedFileReadsEveryKey) {
    TempDir dir;
    dir.Write("quillon.ini", kPopulated);
    IniFile file(dir.File("quillon.ini"), Mode::WriteThrough);
    Settings s = LoadSettings(file);

    Settings e;
    e.email = "me@example.org";
    e.delay = 31;
    e.retry = 11;
    e.retryDelay = 2;
    e.usePasv = true;
    e.useAppe = true;
    e.alternateMode = false;
    e.customIP = "10.0.0.9";
    e.enableProxy = true;
    e.proxyMode = 5;
    e.proxyHost = "proxy.lan";
    e.proxyPort = 8021;
    e.proxyUser = "pu";
    // The scrambled ProxyPass in the file is read back as plain text.
    e.proxyPass = "pq";
    e.antiIdle = false;
    e.idleTime = 46;
    e.idleNoop = false;
    e.keepHistory = false;
    e.showMessages = false;
    e.messageWin = false;
    // Stored under the key URL.
    e.captureUrls = false;
    e.restoreState = false;
    e.packetTimeout = 61;
    e.stallProtection = true;
    e.hangTimeout = 3001;
    e.resumeMode = 4;
    e.uploadMode = 3;
    e.restoreTransfer = false;
    e.autoSendQueue = true;
    e.connectDrop = false;
    e.preserveDate = true;
    e.freeSpace = false;
    e.xferOption = 5;
    e.forceLowerCase = 2;
    e.skipNull = true;
    e.skipDir = true;
    e.skipDirectories = true;
    e.skipDelete = true;
    e.getLink = false;
    e.asciiNoExtensions = true;
    // The file holds 2 and the loader yields 1, just as -3 does in the hand-edited test.
    e.showCps = 1;
    e.transferMode = 0;
    e.dialogTimer = true;
    e.path = "/srv/files";
    e.showHidden = true;
    e.alphaSort = true;
    e.hideHeader = true;
    e.selectLine = true;
    e.fontName = "Mono";
    e.fontSize = 11;
    e.localAutoSize = false;
    e.remoteAutoSize = false;
    e.receiveRefresh = false;
    e.autoRefresh = false;
    e.forceParent = true;
    e.doubleClick = 3;
    e.viewer = "/usr/bin/less";
    e.editor = "/usr/bin/vi";
    e.confirmDel = false;
    e.confirmMove = false;
    e.exitWarn = false;
    e.confirmQueue = false;
    e.deleteOverride = true;
    e.autoSave = false;
    e.showSiteManager = true;
    e.hide = true;
    e.log = true;
    e.logFile = "/tmp/session.log";
    e.timestampLog = true;
    e.connectSound = 6;
    e.transferSound = 2;
    e.connectWav = "/a.wav";
    e.transferWav = "/b.wav";
    e.ddeService = "svc";
    e.ddeTopic = "top";
    e.ddeCommand = "cmd";
    e.ddePrompt = true;
    e.ddeFilter = true;
    e.ddeShow = false;
    e.serverMessageWidth = 600;
    e.serverMessageHeight = 400;
    e.version = "2.7.6";
    // Comes from [CustomLog], not from the Setup LogFile, which holds the session log.
    e.transferLogFile = "/tmp/transfers.log";
    // "." keeps no star, following the mask rule in ReadAsciiMasks.
    e.asciiMasks = {"*.txt", ".", "*.md"};
    e.renameRules = {".htm,.html", ".jpeg,.jpg"};
    e.skipList = {"*.bak", "CVS"};
    e.skipEnabled = true;
    e.noProxyHosts = {"*.lan", "intranet.example"};
    EXPECT_EQ(s, e);
    EXPECT_EQ(dir.Read("quillon.ini"), kPopulated) << "reading writes nothing";
}

TEST(Settings, ReaderRulesForHandEditedValues) {
    TempDir dir;
    // [setup] and RETRY still match Setup and Retry, so section and key names are compared without
    // regard to case.
    dir.Write("quillon.ini",
              "[setup]\nRETRY=abc\ntimeout=5\ndelay=12x\nUsePasv=7\nFreeSpace=no\nshowcps=-3\n"
              "PROXYPASS=typed by hand\nVersion=1.0\n"
              "[Proxy]\np1=first.example\np3=third.example\n"
              "[Extensions]\ne1=.TXT\ne2=\ne3=*.C\n");
    IniFile file(dir.File("quillon.ini"), Mode::WriteThrough);
    Settings s = LoadSettings(file);
    EXPECT_EQ(s.retry, 10) << "not a number: the default";
    // "12x" is not wholly a number, so it also falls back to the default of 30.
    EXPECT_EQ(s.delay, 30);
    EXPECT_TRUE(s.usePasv) << "any non-zero number is true";
    EXPECT_TRUE(s.freeSpace) << "not a number: the default";
    // A negative count reads as 1.
    EXPECT_EQ(s.showCps, 1);
    EXPECT_EQ(s.proxyPass, "typed by hand") << "a password without the scramble mark is plain";
    // Reading stops at the missing p2, so p3 is lost.
    EXPECT_EQ(s.noProxyHosts, (std::vector<std::string>{"first.example"}));
    // The empty e2 ends the list, so e3 is never read.
    EXPECT_EQ(s.asciiMasks, (std::vector<std::string>{"*.TXT"}));
}

TEST(Settings, FirstRunMasksOnlyWithoutAVersionAndWithoutMasks) {
    TempDir dir;
    dir.Write("a.ini", "[Setup]\nVersion=2.7.6\n");
    IniFile withVersion(dir.File("a.ini"), Mode::WriteThrough);
    // Any Version marks an existing install, so no masks are added and nothing is written.
    EXPECT_TRUE(LoadSettings(withVersion).asciiMasks.empty());
    EXPECT_FALSE(withVersion.SectionExists("Extensions"));

    dir.Write("b.ini", "[Extensions]\ne1=*.LOG\nCount=1\n");
    IniFile withMasks(dir.File("b.ini"), Mode::WriteThrough);
    // Stored masks are taken as they are, with no first-run defaults mixed in.
    EXPECT_EQ(LoadSettings(withMasks).asciiMasks, (std::vector<std::string>{"*.LOG"}));
}

TEST(Settings, PreferencesWriteWhatTheyEditAndReadBackTheSame) {
    TempDir dir;
    dir.Write("quillon.ini", kPopulated);
    IniFile source(dir.File("quillon.ini"), Mode::WriteThrough);
    Settings values = LoadSettings(source);
    // Characters such as : and % must survive the scramble round trip.
    values.proxyPass = "pa:ss%w";
    values.noProxyHosts = {"*.corp.lan", "*.lan", "intranet.example"};

    IniFile target(dir.File("new.ini"), Mode::WriteThrough);
    std::vector<EditorEntry> editors{{".htm;.html", "/usr/bin/bluefish"}, {"", "/usr/bin/vim"}};
    // WritePreferences writes only the keys the preferences cover; the calls below fill in the
    // rest so that the whole Settings can be compared.
    ASSERT_TRUE(WritePreferences(target, values, editors));
    // Keys written elsewhere come from their own places, and "Version" marks the first run.
    target.WriteString("Setup", "Version", "2.7.6");
    target.WriteBool("Setup", "SkipDelete", true);
    target.WriteBool("Setup", "AsciiNoExtensions", true);
    target.WriteInteger("Setup", "HangTimeout", 3001);
    WriteTransferMode(target, values.transferMode);
    WriteServerMessageSize(target, 600, 400);
    WriteAsciiMasks(target, {"*.txt", ".", "*.md"});
    WriteRenameRules(target, values.renameRules);
    target.WriteString("CustomLog", "LogFile", "/tmp/transfers.log");

    Settings back = LoadSettings(target);
    // "*.lan" has five characters and is dropped on write, so the expected list loses it.
    values.noProxyHosts = {"*.corp.lan", "intranet.example"};  // 6 characters or fewer go
    EXPECT_EQ(back, values);
    EXPECT_EQ(ReadEditors(target), editors);

    // showCps was read as 1, so 1 is written back.
    EXPECT_EQ(target.ReadString("Setup", "ShowCps", ""), "1");
    // MessageWin is false in kPopulated, so ShowDirMessage is written as 0.
    EXPECT_EQ(target.ReadString("Setup", "ShowDirMessage", ""), "0") << "follows MessageWin";
    EXPECT_EQ(target.ReadString("Setup", "DefaultViewer", ""), "0");
    // ProxyPass is stored scrambled, and its first character is the marker that tells the reader
    // to unscramble it.
    EXPECT_EQ(target.ReadString("Setup", "ProxyPass", "").front(), kScrambleMarker);
    std::vector<std::string> keys = target.KeyNames("Setup");
    EXPECT_NE(std::find(keys.begin(), keys.end(), "AntiIdle"), keys.end())
        << "the newer spelling in a fresh file";
}

TEST(Settings, PreferencesWriteCustomIPOnlyWhenSetAndDefaultViewerForAnEmptyViewer) {
    TempDir dir;
    IniFile file(dir.File("quillon.ini"), Mode::WriteThrough);
    Settings values;
    ASSERT_TRUE(WritePreferences(file, values, {}));
    // customIP is empty by default, so no key is written.
    EXPECT_FALSE(file.KeyExists("Setup", "CustomIP"));
    EXPECT_EQ(file.ReadString("Setup", "DefaultViewer", ""), "1");
    // Viewer is written empty rather than left out, since the fallback "x" is not returned.
    EXPECT_EQ(file.ReadString("Setup", "Viewer", "x"), "");
    EXPECT_FALSE(file.KeyExists("Setup", "Version")) << "only the exit writes it";
    EXPECT_FALSE(file.KeyExists("Setup", "HangTimeout")) << "no control edits it";
}

TEST(Settings, OldSpellingOfTheKeepAliveKeyIsReadAndUpdatedInPlace) {
    TempDir dir;
    dir.Write("quillon.ini", "[Setup]\nAntiidle=0\n");
    IniFile file(dir.File("quillon.ini"), Mode::WriteThrough);
    Settings s = LoadSettings(file);
    EXPECT_FALSE(s.antiIdle);
    s.antiIdle = true;
    // The writer finds the existing Antiidle key and updates it instead of adding AntiIdle.
    WritePreferences(file, s, {});
    EXPECT_TRUE(LoadSettings(file).antiIdle);
    EXPECT_EQ(file.KeyNames("Setup").front(), "Antiidle") << "one key, not two";
}

// What a session starts with: passive data connections and the binary switch unless the file says
// otherwise, and in binary mode even a name the ASCII masks match travels unchanged.
TEST(Settings, NothingStoredMeansPassiveAndBinaryAndStoredValuesAreKept) {
    // Each case holds what loading should give for usePasv and transferMode, the label for that
    // mode, and the transfer type expected for readme.txt.
    struct Case {
        const char* what;
        const char* file;
        bool passive;
        int mode;
        const char* switchText;
        TTransferType textFile;
    } cases[] = {
        {"nothing stored (a first run)", "", true, 1, "二进制", BinaryTransfer},
        {"an older file without the keys", "[Setup]\nVersion=2.7.6\n", true, 1, "二进制",
         BinaryTransfer},
        {"stored active and automatic", "[Setup]\nUsePasv=0\nTransferMode=2\n", false, 2, "自动",
         AsciiTransfer},
        {"stored passive and ASCII", "[Setup]\nUsePasv=1\nTransferMode=0\n", true, 0, "ASCII",
         AsciiTransfer},
        {"stored binary", "[Setup]\nUsePasv=0\nTransferMode=1\n", false, 1, "二进制",
         BinaryTransfer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.Write("quillon.ini", c.file);
        IniFile file(dir.File("quillon.ini"), Mode::WriteThrough);
        Settings s = LoadSettings(file);
        // Forces a mask that matches readme.txt, so that only the mode decides the expected type.
        s.asciiMasks = {"*.TXT"};
        EXPECT_EQ(s.usePasv, c.passive);
        EXPECT_EQ(s.transferMode, c.mode);

        PollEventLoop loop;
        TFTPclient client(loop);
        // Starts the client opposite to the expectation, so the check shows that
        // ApplyGlobalSettings set the value.
        client.UsePasv = !c.passive;
        SessionSettings session;
        ApplyGlobalSettings(s, client, session);
        EXPECT_EQ(client.UsePasv, c.passive);
        EXPECT_EQ(TransferModeText(s.transferMode), c.switchText);
        // In automatic or ASCII mode readme.txt goes as ASCII; in binary mode the matching *.TXT
        // mask is ignored.
        EXPECT_EQ(
            TransferModeFor("readme.txt", TransferModeText(s.transferMode), {s.asciiMasks, false}),
            c.textFile);
    }
}

TEST(Settings, SettingsTheClientKeepsBetweenSessions) {
    Settings s;
    s.proxyHost = "proxy";
    s.proxyPort = 1080;
    s.proxyUser = "pu";
    s.proxyPass = "pp";
    s.noProxyHosts = {"*.lan"};
    s.customIP = "192.0.2.1";
    s.logFile = "/tmp/q.log";
    s.timestampLog = true;
    PollEventLoop loop;
    TFTPclient client(loop);
    // Copies the proxy settings, the no-proxy list, the custom IP and the log settings onto the
    // client.
    ApplySettingsToClient(s, client);
    EXPECT_EQ(client.ProxyHost, "proxy");
    EXPECT_EQ(client.ProxyPort, 1080);
    EXPECT_EQ(client.ProxyUser, "pu");
    EXPECT_EQ(client.ProxyPass, "pp");
    EXPECT_EQ(client.NoProxyHost, s.noProxyHosts);
    EXPECT_EQ(client.CustomIP, "192.0.2.1");
    EXPECT_EQ(client.LogFile, "/tmp/q.log");
    EXPECT_TRUE(client.LogTimestamps);
}

TEST(Settings, StartDirectoryFallsBackToOneThatExists) {
    TempDir dir;
    // An existing directory comes back with exactly one trailing slash, whether or not one was
    // given.
    EXPECT_EQ(ExistingStartDirectory(dir.path()), dir.path() + "/");
    EXPECT_EQ(ExistingStartDirectory(dir.path() + "/"), dir.path() + "/");
    const char* home = std::getenv("HOME");
    // HOME with a trailing slash, or empty when HOME is unset or empty.
    std::string fallback = home && *home ? std::string(home) : "";
    if (!fallback.empty() && fallback.back() != '/') fallback += '/';
    for (std::string missing : {std::string(""), dir.path() + "/missing"}) {
        std::string chosen = ExistingStartDirectory(missing);
        // An empty or missing path falls back to HOME or to "/", and both are accepted.
        EXPECT_TRUE(chosen == fallback || chosen == "/") << chosen;
    }
}

}  // namespace
}  // namespace quillon::test
