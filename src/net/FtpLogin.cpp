// The login sequence of TFTPclient, from the greeting to OnLoggedIn: the firewall schemes, the
// password prompt, SYST and server detection, the REST probe and the initial directory.
#include "net/Ftp.h"
#include "net/ServerDetection.h"
#include "platform/Text.h"

namespace quillon {

// Only the first digit of the reply decides the step: '2' means done and '3' means more is needed.
void TFTPclient::HandleLoginReply(const std::string& line) {
    char kind = line[0];
    switch (commandState_) {
        // The firewall's own login advances on any reply, refusals included.
        case csFirewallGreeting:
            // The proxy chain runs USER and PASS for the proxy, then either USER user@host
            // (answered in csUser) or SITE host, whose reply is handled like a server greeting.
            SendCommand("USER " + ProxyUser, csFirewallUser);
            return;
        case csFirewallUser:
            SendCommand("PASS " + ProxyPass, csFirewallPass);
            return;
        case csFirewallPass:
            if (FirewallType == fwSiteUserHost)
                SendCommand("USER " + UserName + "@" + SocksHost, csUser);
            else
                SendCommand("SITE " + SocksHost, csGreeting);
            return;
        case csGreeting:
            if (kind == '2')
                SendUserCommand();
            else
                FailLoginStep();
            return;
        case csUser:
            if (kind == '2') {
                SendCommand("SYST", csSyst);
            } else if (kind == '3') {
                if (AskPassword) {
                    // The prompt waits for the user: it runs after this reply has been handled.
                    std::string challenge = line.size() > 4 ? line.substr(4) : std::string();
                    // The user's answer comes back through SendPassword, which sends only while
                    // the state is still csUser.
                    PostForSession([this, challenge] { RaiseInfo(fiPasswordPrompt, challenge); },
                                   "TFTPclient password prompt");
                } else {
                    // An empty password still answers with a (bare) line.
                    SendCommand(UserPassword.empty() ? std::string() : "PASS " + UserPassword,
                                csPass);
                }
            } else {
                FailLoginStep(line);
            }
            return;
        case csPass:
            if (kind == '2') {
                // loggedIn_ is set only here, on a 2xx to PASS, and not after a 2xx to USER or
                // ACCT.
                loggedIn_ = true;
                SendCommand("SYST", csSyst);
            } else if (kind == '3') {
                SendCommand("ACCT " + UserAccount, csAcct);
            } else {
                FailLoginStep(line);
            }
            return;
        case csAcct:
            if (kind == '2')
                SendCommand("SYST", csSyst);
            else
                FailLoginStep(line);
            return;
        default:
            return;
    }
}

void TFTPclient::SendUserCommand() {
    std::string user = "USER " + UserName;
    if (FirewallType == fwUserHost || FirewallType == fwUserHost2) {
        user += "@" + SocksHost;
        // With user "u", host "h" and port 2121, fwUserHost sends "USER u@h:2121" and fwUserHost2
        // sends "USER u@h 2121". With port 21, both send "USER u@h".
        if (SocksPort != 21) {
            user.push_back(FirewallType == fwUserHost ? ':' : ' ');
            user += std::to_string(SocksPort);
        }
    }
    SendCommand(user, csUser);
}

void TFTPclient::HandleSystReply(const std::string& line) {
    RaiseInfo(fiSystReceived, "");
    BeginOperation(poLogin);
    if (ServerDetect) {
        ServerType = ftpstDefault;
        // A 5xx to SYST, or isWarFtpd_, leaves ftpstDefault. Otherwise up to 99 characters after
        // the code are upper-cased for detection.
        if (line[0] != '5' && !isWarFtpd_) {
            systText_ = UpperCaseAscii(line.size() > 4 ? line.substr(4, 99) : std::string());
            ServerType = DetectServerType(systText_);
        }
    }
    // Mode 0 probes the server with REST 100. Mode 1 counts resume as supported, and any other
    // value as unsupported.
    if (RestProbeMode == 0) {
        restProbedBinary_ = false;
        SendCommand("REST 100", csRestProbe);
    } else {
        ResumeSupported = RestProbeMode == 1;
        GoInitialDirectory();
    }
}

void TFTPclient::GoInitialDirectory() {
    success_ = true;
    if (!InitialDirectory.empty())
        SendCommand("CWD " + InitialDirectory, csInitialCwd);
    else
        SendCommand("PWD", csPwd);
}

// From 257 "/pub" is current, this returns /pub. It returns empty if either quote is missing, or
// if the closing quote lies more than 999 characters past the opening one.
std::string PathFromPwdReply(const std::string& reply) {
    size_t first = reply.find('"');
    if (first == std::string::npos) return {};
    std::string window = reply.substr(first + 1, 999);
    size_t second = window.find('"');
    if (second == std::string::npos) return {};
    return window.substr(0, second);
}

void TFTPclient::HandlePwdReply(const std::string& line) {
    InitialDirectory = PathFromPwdReply(line);
    SetCommandState(csNothing);
    PostCompletion();
}

void TFTPclient::SendPassword(const std::string& password) {
    // An answer that arrives after the login has moved on or failed is dropped.
    if (commandState_ == csUser) SendCommand("PASS " + password, csPass);
}

bool TFTPclient::IsNoProxyHost(const std::string& host) {
    if (!MatchesNoProxyHost(NoProxyHost, host)) return false;
    // A match turns the firewall off, and FirewallType stays fwNone afterwards.
    FirewallType = fwNone;
    return true;
}

}  // namespace quillon
