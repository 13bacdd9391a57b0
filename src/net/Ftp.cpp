#include "net/Ftp.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>

#include "net/ServerDetection.h"
#include "net/SocketErrorText.h"
#include "platform/ExceptionReporter.h"
#include "platform/SocketErrors.h"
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
    *sessionToken_ = ~std::uint64_t{0};
    StopRetryTimer();
}

// ---- events -------------------------------------------------------------------------------------

void TFTPclient::RaiseInfo(FtpInfo info, const std::string& addinfo) {
    if (OnFtpInfo) OnFtpInfo(info, addinfo);
}

void TFTPclient::RaiseError(FtpError error, const std::string& addinfo) {
    if (OnFtpError) OnFtpError(error, addinfo);
}

void TFTPclient::PostForSession(std::function<void()> fn, const char* where) {
    std::weak_ptr<std::uint64_t> token = sessionToken_;
    std::uint64_t session = session_;
    loop().Post([token, session, fn = std::move(fn), where] {
        auto current = token.lock();
        if (!current || *current != session) return;
        try {
            fn();
        } catch (...) {
            ReportException(where, std::current_exception());
        }
    });
}

void TFTPclient::ForgetSession() {
    typeInForce_.clear();
    *sessionToken_ = ++session_;
    op_ = Operation{};
}

void TFTPclient::BeginOperation(PendingOperations kind) {
    op_ = Operation{};
    op_.kind = kind;
    success_ = true;
    // Counted per operation: a transfer that fails before its data flows reports none, not the
    // bytes of the one before.
    BytesTransferred = 0;
    ++operationSerial_;
    if (OnOperationBegun) OnOperationBegun(operationSerial_);
}

void TFTPclient::PostCompletion() {
    if (op_.ended) return;
    op_.ended = true;
    if (op_.aborting) {
        success_ = false;
        op_.aborting = false;
    }
    StopTimeout();
    // The kind and serial are taken now: by the time the call runs, another operation may have
    // begun (a single command's completion after an abort), and it must not end that one.
    PostForSession([this, kind = op_.kind, serial = operationSerial_] { Completed(kind, serial); },
                   "TFTPclient completion");
}

void TFTPclient::RaiseQuit() {
    PostForSession(
        [this] {
            if (OnFtpQuit) OnFtpQuit();
        },
        "TFTPclient quit");
}

void TFTPclient::Completed(PendingOperations operation, std::uint64_t serial) {
    if (serial == operationSerial_) op_.kind = poNone;
    completingSerial_ = serial;
    struct ClearCompleting {
        std::uint64_t& serial;
        ~ClearCompleting() { serial = 0; }
    } clear{completingSerial_};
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
        case poChmod:
            raise(OnFileCHMOD);
            break;
        case poRaw:
            raise(OnRawCommand);
            break;
        case poDownload:
        case poUpload:
        case poListing:
            // A stale completion leaves the data connection of the operation now running alone.
            if (serial == operationSerial_) dataSocket_.Disconnect();
            if (success_) RaiseInfo(fiTransferComplete, "传输完成:");
            raise(operation == poDownload ? OnFileReceived
                  : operation == poUpload ? OnFileStored
                                          : OnListingDone);
            break;
    }
}

// ---- command state ------------------------------------------------------------------------------

const char* CommandStateName(CommandStates state) {
    switch (state) {
        case csGreeting:
            return "greeting";
        case csUser:
            return "USER";
        case csPass:
            return "PASS";
        case csAcct:
            return "ACCT";
        case csSyst:
            return "SYST";
        case csInitialCwd:
            return "initial CWD";
        case csPwd:
            return "PWD";
        case csType:
            return "TYPE";
        case csPasv:
            return "PASV";
        case csPort:
            return "PORT";
        case csRest:
            return "REST";
        case csTransfer:
            return "transfer";
        case csRnfr:
            return "RNFR";
        case csRnto:
            return "RNTO";
        case csCwd:
            return "CWD";
        case csMkdRmd:
            return "MKD/RMD";
        case csDele:
            return "DELE";
        case csQuit:
            return "QUIT";
        case csChmod:
            return "SITE CHMOD";
        case csRaw:
            return "raw";
        case csRestProbe:
            return "REST probe";
        case csRestReset:
            return "REST reset";
        case csRestProbeType:
            return "REST probe TYPE";
        case csFirewallGreeting:
            return "firewall greeting";
        case csFirewallUser:
            return "firewall USER";
        case csFirewallPass:
            return "firewall PASS";
        case csIdle:
            return "idle";
        case csNothing:
            return "nothing";
    }
    return "?";
}

bool IsLoginState(CommandStates state) {
    return state == csGreeting || state == csUser || state == csPass || state == csAcct;
}

bool IsFirewallLoginState(CommandStates state) {
    return state == csFirewallGreeting || state == csFirewallUser || state == csFirewallPass;
}

void TFTPclient::SetCommandState(CommandStates state) {
#ifndef NDEBUG
    constexpr bool kTrace = true;
#else
    constexpr bool kTrace = false;
#endif
    if ((kTrace || TraceStates) && state != commandState_)
        WriteLog(std::string(CommandStateName(commandState_)) + " → " + CommandStateName(state));
    commandState_ = state;
}

// ---- commands and replies -----------------------------------------------------------------------

void TFTPclient::SendCommand(const std::string& text, CommandStates code) {
    deferred_ = DeferredCommand{};
    if (commandState_ == csIdle) {
        deferred_ = DeferredCommand{text, code, true};
        return;
    }
    if (WriteCommand(text)) SetCommandState(code);
}

bool TFTPclient::WriteCommand(const std::string& text) {
    if (text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
        // A name from a listing or a caller may carry a line end; sent as it is, the rest would
        // reach the server as a command of its own.
        RaiseError(feSocketError, "命令含有控制字符, 未发送.");
        if (op_.kind != poNone && op_.kind != poLogin) {
            success_ = false;
            SetCommandState(csNothing);
            PostCompletion();
        } else if (!loggedIn_ && Connected()) {
            // A user name or password that cannot be sent: the login cannot go on.
            SetCommandState(csNothing);
            if (!RetryPending()) ConnectionFailed(false);
        }
        return false;
    }
    std::string shown = text.compare(0, 4, "PASS") == 0 ? "PASS xxxxxx" : text;
    RaiseInfo(fiCommand, shown);
    WriteLog(shown);
    // Each command's reply is timed; any reply line stops the clock.
    StartTimeout();
    SendLine(text);
    return true;
}

bool TFTPclient::MultilineTooLong(const std::string& line) {
    ++multilineLines_;
    multilineBytes_ += line.size();
    return multilineLines_ > kMaxReplyLines || multilineBytes_ > kMaxReplyBytes;
}

void TFTPclient::HandleReply(const std::string& line) {
    WriteLog(line);
    RaiseInfo(fiReply, line);

    auto isCodeDigit = [](char c) { return c >= '0' && c <= '5'; };
    if (inMultiline_) {
        // Only the reply's own code followed by a blank ends it; "2024 was a good year" is text.
        if (line.size() >= 4 && line[3] == ' ' && line.compare(0, 3, multilineCode_) == 0) {
            RaiseInfo(fiMultilineEnd, line);
        } else {
            if (MultilineTooLong(line)) {
                DropHostileServer("服务器响应过长.  连接终止.");
                return;
            }
            RaiseInfo(fiMultilineText, line);
            StartTimeout();
            return;
        }
    } else if (line.size() < 3 || !isCodeDigit(line[0])) {
        return;
    }

    if (!inMultiline_ && line.size() > 3 && line[3] == '-') {
        if (!IsLoginState(commandState_) && !IsFirewallLoginState(commandState_)) loggedIn_ = true;
        if (commandState_ == csGreeting &&
            UpperCaseAscii(line).find("WAR-FTPD") != std::string::npos)
            isWarFtpd_ = true;
        inMultiline_ = true;
        multilineCode_ = line.substr(0, 3);
        multilineLines_ = 1;
        multilineBytes_ = line.size();
        RaiseInfo(fiMultilineStart, line);
        StartTimeout();
        return;
    }
    inMultiline_ = false;
    if (line.compare(0, 3, "421") == 0) {
        if (!loggedIn_ && !RetryPending()) {
            // Replies still buffered behind the 421 must not be read as answers to this attempt.
            SetCommandState(csNothing);
            ConnectionFailed(false);
        }
        return;
    }
    if (op_.aborting && !op_.ended &&
        (op_.kind == poDownload || op_.kind == poUpload || op_.kind == poListing)) {
        HandleAbortReply(line);
        return;
    }
    DispatchReply(line);
}

void TFTPclient::DropHostileServer(const std::string& message) {
    SetCommandState(csNothing);
    inMultiline_ = false;
    RaiseError(feSocketError, message);
    if (!loggedIn_) {
        if (!RetryPending()) ConnectionFailed(false);
        return;
    }
    CloseSession();
    RaiseQuit();
}

void TFTPclient::DispatchReply(const std::string& line) {
    switch (commandState_) {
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
            // Some servers refuse REST in ASCII mode only (501/504, "parameter not accepted
            // here"), the type a session starts in: they are asked once more in binary mode.
            if ((line.rfind("501", 0) == 0 || line.rfind("504", 0) == 0) && !restProbedBinary_) {
                restProbedBinary_ = true;
                SendCommand("TYPE I", csRestProbeType);
            } else if (line[0] == '5') {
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
        case csRestProbeType:
            if (line[0] == '2') typeInForce_ = "TYPE I";
            SendCommand("REST 100", csRestProbe);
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
            // A refused TYPE leaves the server's type unknown; the next transfer asks again.
            typeInForce_ = line[0] == '2' ? typeAsked_ : std::string();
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
            if (line[0] == '5' && op_.kind == poDownload) {
                // Starting over would throw away the part the user already has: the file stays
                // as it is and the download fails.
                ResumeRefusedEnd();
                break;
            }
            // An upload that cannot be resumed goes whole: the local file is its source.
            if (line[0] == '5') ResumePos = 0;
            SendTransferCommand();
            break;
        case csTransfer:
            HandleTransferReply(line);
            break;
        case csIdle:
            SetCommandState(csNothing);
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
    ForgetSession();
    success_ = true;
    loggedIn_ = false;
    isWarFtpd_ = false;
    fatalError_ = false;
    inMultiline_ = false;
    portWorks_ = true;
    pasvWorks_ = true;
    deferred_ = DeferredCommand{};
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
    SetCommandState((FirewallType == fwSite || FirewallType == fwSiteUserHost) ? csFirewallGreeting
                                                                               : csGreeting);
    RaiseInfo(fiConnected, Host);
    localHost_ = LocalAddress();
    StartTimeout();
}

void TFTPclient::ControlClosed() {
    CommandStates state = commandState_;
    Disconnect();
    if (loggedIn_) {
        SetCommandState(csNothing);
        RaiseInfo(fiDisconnected, "断开");
        RaiseQuit();
        return;
    }
    if (state == csGreeting) RaiseInfo(fiServerClosed, "从服务器断开.");
    // A close in the middle of the login would otherwise leave the caller waiting for ever.
    if (state != csNothing) LoginAttemptLost();
}

void TFTPclient::ControlTimeout() {
    if (loggedIn_) {
        ReplyTimeout();
        return;
    }
    // Said for each attempt: a server that accepts and never answers looks like a slow one.
    RaiseError(feSocketError, SocketErrorText(kWsaTimedOut));
    LoginAttemptLost();
}

void TFTPclient::LoginAttemptLost() {
    SetCommandState(csNothing);
    if (!RetryPending()) ConnectionFailed(false);
}

void TFTPclient::ReplyTimeout() {
    // The server stopped answering a logged-in session: the session cannot go on, and waiting
    // longer would hang whatever waits for the reply.
    RaiseError(feSocketError, SocketErrorText(kWsaTimedOut));
    CloseSession();
    RaiseInfo(fiDisconnected, "断开");
    RaiseQuit();
}

void TFTPclient::ControlSocketError(const std::string&, int code) {
    SetCommandState(csNothing);
    RaiseError(feSocketError, SocketErrorText(code));
    RaiseQuit();
}

void TFTPclient::ConnectionFailed(bool sendQuit) {
    if (sendQuit && Connected()) WriteCommand("QUIT");
    Disconnect();
    StopRetryTimer();
    if (connectAttempt_ < Retry) {
        RaiseInfo(fiRetryWait, RetryDelay > 0 ? " 正等待重试..." : "");
        ScheduleRetry();
    } else {
        EndConnectCycle(std::string());
    }
}

void TFTPclient::EndConnectCycle(const std::string& refusal) {
    // The caller resets its session on this event: it runs after the engine has returned.
    PostForSession([this, refusal] { RaiseInfo(fiConnectFailed, refusal); },
                   "TFTPclient connect failed");
    // The login did not happen: its completion must not announce one.
    op_.kind = poNone;
    PostCompletion();
}

void TFTPclient::FailLoginStep(const std::string& reply) {
    // Set first: replies drained while closing must not be taken for this attempt's answers.
    SetCommandState(csNothing);
    if (RetryPending()) return;
    if (reply.empty() || reply[0] != '5') {
        ConnectionFailed(true);
        return;
    }
    // A permanent refusal of the user, password or account is the server's answer to these
    // credentials: asking again would only count more failures against an account that servers
    // lock after a few.
    if (Connected()) WriteCommand("QUIT");
    Disconnect();
    StopRetryTimer();
    EndConnectCycle(reply);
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
    ForgetSession();
    SetCommandState(csNothing);
    inMultiline_ = false;
    deferred_ = DeferredCommand{};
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
