#pragma once
// The vocabulary of the FTP engine: firewall schemes, transfer types, and the numeric codes of its
// info and error events. The numbers are fixed; callers switch on them.
#include <cstdint>

namespace quillon {

enum TFirewallType : int {
    fwNone = 0,
    fwSocks = 1,
    fwSite = 2,
    fwUserHost = 3,
    fwUserLogin = 4,
    fwSiteUserHost = 5,
    fwUserHost2 = 6,
};

enum TTransferType : int { BinaryTransfer = 0, AsciiTransfer = 1 };

enum FtpInfo : int {
    fiConnected = 0,
    fiDisconnected = 1,
    fiHostResolved = 3,
    fiReply = 4,
    fiCommand = 5,
    // The connect cycle ended without a login. addinfo: the server's reply when it refused the
    // login for good (5xx to USER, PASS or ACCT); empty when the attempts ran out.
    fiConnectFailed = 7,
    fiListProgress = 9,
    fiTransferComplete = 11,
    fiListingReady = 12,
    fiPasswordPrompt = 13,
    fiLoginDirectory = 14,
    fiFileSize = 15,
    fiInitialDirFailed = 16,
    fiListingLine = 17,
    fiSessionClosed = 23,
    fiMultilineStart = 24,
    fiMultilineEnd = 25,
    fiMultilineText = 26,
    fiSystReceived = 27,
    fiServerClosed = 28,
    fiConnecting = 29,
    fiRetryWait = 30,
    fiDataConnected = 31,
    fiConnectingProxy = 32,
    // The address of a PASV reply differed from the server's; the data connection goes to the
    // server instead (addinfo says so).
    fiDataAddressReplaced = 33,
};

enum FtpError : int {
    feSocketError = 20,
    feDataConnectFailed = 21,
    feLocalWriteFailed = 22,
    feLocalReadFailed = 24,
    feDataAbort = 35,
};

// Which reply the client waits for; the meaning of a reply depends only on this.
enum CommandStates : std::int32_t {
    csGreeting = 0,  // greeting, or the reply to SITE host
    csUser = 1,
    csPass = 2,
    csAcct = 3,
    csSyst = 5,
    csInitialCwd = 6,
    csPwd = 7,
    csType = 20,
    csPasv = 21,
    csPort = 22,
    csRest = 23,
    csTransfer = 24,
    csRnfr = 40,
    csRnto = 41,
    csCwd = 45,
    csMkdRmd = 50,
    csDele = 55,
    csQuit = 60,
    csChmod = 65,
    csRaw = 80,
    csRestProbe = 85,
    csRestReset = 86,
    csRestProbeType = 87,  // TYPE I before probing REST again in binary mode
    csFirewallGreeting = 90,
    csFirewallUser = 91,
    csFirewallPass = 93,
    csIdle = 100,
    csNothing = 999,
};

// Which completion event the next completion raises.
enum PendingOperations : std::uint8_t {
    poNone = 0,
    poLogin = 1,
    poChangeDir = 2,
    poMakeDir = 3,
    poRemoveDir = 4,
    poDeleteFile = 5,
    poDownload = 6,
    poUpload = 7,
    poListing = 8,
    poRename = 9,
    poChmod = 10,
    poRaw = 11,
};

}  // namespace quillon
