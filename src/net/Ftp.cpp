#include "net/Ftp.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>

#include "net/ServerDetection.h"
#include "net/SocketErrorText.h"
#include "platform/ExceptionReporter.h"
#include "platform/Text.h"

namespace quillon {

TFTPclient::TFTPclient(EventLoop& loop)
    : TCustomQuillSocket(loop), dataSocket_(loop), listenSocket_(loop) {
    Port = 21;
    ReceiveMode = rmLines;
    dataSocket_.Timeout = 30;
    dataSocket_.OnError = [this](const std::string&, int code) { DataSocketError(code); };
    dataSocket_.OnTimeout = [this] { DataTimeout(); };
    dataSocket_.OnProgress = [this](std::int32_t count) { DataProgress(count); };
    TCustomQuillSocket::OnConnect = [this](int) { ControlConnected(); };
    TCustomQuillSocket::OnLine = [this](const std::string& line) { HandleReply(line); };
    TCustomQuillSocket::OnClose = [this] { ControlClosed(); };
    TCustomQuillSocket::OnError = [this](const std::string& message, int code) {
        ControlSocketError(message, code);
    };
    TCustomQuillSocket::OnTimeout = [this] { ControlTimeout(); };
    TCustomQuillSocket::OnResolved = [this](const std::string& address, bool, const std::string&) {
        RaiseInfo(fiHostResolved, address);
    };
}

TFTPclient::~TFTPclient() {
    // The owner is going away: events raised while closing would reach a half-destroyed object.
    OnFtpInfo = nullptr;
    OnFtpError = nullptr;
    OnFtpQuit = nullptr;
    OnFileReceived = OnFileStored = OnListingDone = nullptr;
    CloseSession();
    *alive_ = false;
    StopRetryTimer();
}

// ---- events -------------------------------------------------------------------------------------

void TFTPclient::RaiseInfo(FtpInfo info, const std::string& addinfo) {
    if (OnFtpInfo) OnFtpInfo(info, addinfo);
}

void TFTPclient::RaiseError(FtpError error, const std::string& addinfo) {
    if (OnFtpError) OnFtpError(error, addinfo);
}

void TFTPclient::PostCompletion() {
    std::weak_ptr<bool> alive = alive_;
    loop().Post([this, alive] {
        if (alive.expired()) return;
        try {
            Completed();
        } catch (...) {
            ReportException("TFTPclient completion", std::current_exception());
        }
    });
}

void TFTPclient::Completed() {
    PendingOperations operation = pendingOperation_;
    pendingOperation_ = poNone;
    auto raise = [](const std::function<void()>& event) {
        if (event) event();
    };
    switch (operation) {
        case poNone:
            break;
        case poLogin:
            // The session has reached the logged-in phase even when the server let the user in
            // without a password; a later close must then be reported as a disconnect.
            loggedIn_ = true;
            raise(OnLoggedIn);
            break;
        case poChangeDir:
            raise(OnDirectoryChanged);
            break;
        case poMakeDir:
            raise(OnDirectoryCreated);
            break;
        case poRemoveDir:
            raise(OnDirectoryDeleted);
            break;
        case poDeleteFile:
            raise(OnFileDeleted);
            break;
        case poRename:
            raise(OnFileRenamed);
            break;
        case poDownload:
        case poUpload:
        case poListing: {
            std::weak_ptr<bool> alive = alive_;
            dataSocket_.Disconnect();
            if (success_) RaiseInfo(fiTransferComplete, "传输完成:");
            if (alive.expired()) return;
            raise(operation == poDownload ? OnFileReceived
                  : operation == poUpload ? OnFileStored
                                          : OnListingDone);
            break;
        }
    }
}

// ---- commands and replies -----------------------------------------------------------------------

void TFTPclient::SendCommand(const std::string& text, std::int32_t code) {
    deferred_ = DeferredCommand{};
    if (CommandState == csIdle) {
        deferred_ = DeferredCommand{text, code, true};
        return;
    }
    WriteCommand(text);
    CommandState = code;
}

void TFTPclient::WriteCommand(const std::string& text) {
    std::string shown = text.compare(0, 4, "PASS") == 0 ? "PASS xxxxxx" : text;
    RaiseInfo(fiCommand, shown);
    WriteLog(shown);
    SendLine(text);
}

void TFTPclient::HandleReply(const std::string& line) {
    std::weak_ptr<bool> alive = alive_;
    WriteLog(line);
    RaiseInfo(fiReply, line);
    if (alive.expired()) return;

    auto isCodeDigit = [](char c) { return c >= '0' && c <= '5'; };
    if (inMultiline_) {
        if (line.size() >= 4 && line[3] == ' ' && isCodeDigit(line[0])) {
            RaiseInfo(fiMultilineEnd, line);
            if (alive.expired()) return;
        } else {
            RaiseInfo(fiMultilineText, line);
            return;
        }
    } else if (line.empty() || !isCodeDigit(line[0])) {
        return;
    }

    if (line.size() > 3 && line[3] == '-') {
        if (CommandState >= csSyst) loggedIn_ = true;
        if (CommandState == csGreeting &&
            UpperCaseAscii(line).find("WAR-FTPD") != std::string::npos)
            isWarFtpd_ = true;
        inMultiline_ = true;
        RaiseInfo(fiMultilineStart, line);
        return;
    }
    inMultiline_ = false;
    if (line.compare(0, 3, "421") == 0) {
        if (!loggedIn_ && !RetryPending()) {
            // Replies still buffered behind the 421 must not be read as answers to this attempt.
            CommandState = csNothing;
            ConnectionFailed(false);
        }
        return;
    }
    DispatchReply(line);
}

void TFTPclient::DispatchReply(const std::string& line) {
    switch (CommandState) {
        case csFirewallGreeting:
        case csFirewallUser:
        case csFirewallPass:
        case csGreeting:
        case csUser:
        case csPass:
        case csAcct:
            HandleLoginReply(line);
            break;
        case csSyst:
            HandleSystReply(line);
            break;
        case csRestProbe:
            if (line[0] == '5') {
                ResumeSupported = false;
                GoInitialDirectory();
            } else {
                ResumeSupported = true;
                SendCommand("REST 0", csRestReset);
            }
            break;
        case csRestReset:
            GoInitialDirectory();
            break;
        case csInitialCwd:
            if (line[0] != '2') RaiseInfo(fiInitialDirFailed, "");
            success_ = true;
            RaiseInfo(fiLoginDirectory, "登录");
            SendCommand("PWD", csPwd);
            break;
        case csPwd:
            HandlePwdReply(line);
            break;
        case csType:
            SendPasvOrPort(csPasv);
            break;
        case csPasv:
            HandlePasvReply(line);
            break;
        case csPort:
            if (line[0] == '2') {
                // In passive mode this state only waits for the data connection.
                if (!UsePasv) SendRestOrTransfer();
            } else if (line[0] == '4' || line[0] == '5') {
                DataConnectionFailed(false);
            }
            break;
        case csRest:
            if (line[0] == '5') {
                ResumePos = 0;
                if (pendingOperation_ == poDownload) PrepareDownloadFile(false);
            }
            SendTransferCommand();
            break;
        case csTransfer:
            HandleTransferReply(line);
            break;
        case csIdle:
            CommandState = csNothing;
            if (deferred_.present) {
                DeferredCommand next = deferred_;
                SendCommand(next.text, next.code);
            }
            break;
        default:
            HandleCommandReply(line);
            break;
    }
}

// ---- connection set-up --------------------------------------------------------------------------

void TFTPclient::Connect() {
    connectAttempt_ = 0;
    ResumeSupported = false;
    OpenSession();
}

void TFTPclient::OpenSession() {
    success_ = true;
    loggedIn_ = false;
    isWarFtpd_ = false;
    fatalError_ = false;
    inMultiline_ = false;
    portWorks_ = true;
    pasvWorks_ = true;
    lastDirectory_.clear();
    ++connectAttempt_;
    retryTimer_ = 0;
    Host = FtpServer;
    if (FirewallType == fwSocks) {
        SocksTargetHost = SocksHost;
        TCustomQuillSocket::SocksPort = SocksPort;
        SocksVersion = 1;
    } else {
        SocksVersion = 0;
    }
    if (FirewallType != fwNone)
        RaiseInfo(fiConnectingProxy, "");
    else
        RaiseInfo(fiConnecting, Host);
    TCustomQuillSocket::Connect();
}

void TFTPclient::ControlConnected() {
    if (loggedIn_) return;
    CommandState = (FirewallType == fwSite || FirewallType == fwSiteUserHost) ? csFirewallGreeting
                                                                              : csGreeting;
    RaiseInfo(fiConnected, Host);
    localHost_ = LocalAddress();
    StartTimeout();
}

void TFTPclient::ControlClosed() {
    std::int32_t state = CommandState;
    Disconnect();
    if (loggedIn_) {
        RaiseInfo(fiDisconnected, "断开");
        if (OnFtpQuit) OnFtpQuit();
        return;
    }
    if (state == csGreeting) RaiseInfo(fiServerClosed, "从服务器断开.");
    // A close in the middle of the login would otherwise leave the caller waiting for ever.
    if (state != csNothing) ControlTimeout();
}

void TFTPclient::ControlTimeout() {
    CommandState = csNothing;
    if (!RetryPending()) ConnectionFailed(false);
}

void TFTPclient::ControlSocketError(const std::string&, int code) {
    RaiseError(feSocketError, SocketErrorText(code));
    if (OnFtpQuit) OnFtpQuit();
}

void TFTPclient::ConnectionFailed(bool sendQuit) {
    if (sendQuit && Connected()) WriteCommand("QUIT");
    Disconnect();
    StopRetryTimer();
    if (connectAttempt_ < Retry) {
        RaiseInfo(fiRetryWait, RetryDelay > 0 ? " 正等待重试..." : "");
        ScheduleRetry();
    } else {
        RaiseInfo(fiConnectFailed, "");
        PostCompletion();
    }
}

void TFTPclient::FailLoginStep() {
    // Set first: replies drained while closing must not be taken for this attempt's answers.
    CommandState = csNothing;
    if (!RetryPending()) ConnectionFailed(true);
}

void TFTPclient::ScheduleRetry() {
    Disconnect();
    std::uint32_t delay = static_cast<std::uint32_t>(RetryDelay > 0 ? RetryDelay : 0) * 1000 + 100;
    retryTimer_ = loop().SingleShot(delay, [this] {
        retryTimer_ = 0;
        try {
            OpenSession();
        } catch (...) {
            ReportException("TFTPclient retry", std::current_exception());
        }
    });
}

void TFTPclient::StopRetryTimer() {
    if (retryTimer_ != 0) loop().KillTimer(retryTimer_);
    retryTimer_ = 0;
}

void TFTPclient::CloseSession() {
    StopRetryTimer();
    dataSocket_.Disconnect();
    listenSocket_.Disconnect();
    RaiseInfo(fiSessionClosed, "");
    Disconnect();
}

// ---- session log --------------------------------------------------------------------------------

void TFTPclient::WriteLog(const std::string& line) {
    if (!LogSession || LogFile.empty()) return;
    std::string record;
    if (LogTimestamps) {
        std::time_t now = std::time(nullptr);
        std::tm parts{};
        localtime_r(&now, &parts);
        char stamp[16];
        std::strftime(stamp, sizeof stamp, "%H:%M:%S", &parts);
        record = std::string("[") + stamp + "] ";
    }
    record += line;
    record += "\r\n";
    int fd = open(LogFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    (void)!write(fd, record.data(), record.size());
    close(fd);
}

}  // namespace quillon
