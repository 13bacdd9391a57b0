#pragma once
// TFTPclient: the FTP protocol engine, one object per FTP session. It is itself the control
// connection (a TCustomQuillSocket reading lines) and owns a data socket and a listening socket.
// Callers set the published fields, start one operation at a time and learn the outcome from the
// events. Every command is written by SendCommand/WriteCommand and every reply line is read by
// HandleReply; what a reply means depends only on CommandState.
//
// The contract callers rely on:
// - An operation ends exactly once. Either with its completion event (OnFileReceived,
// OnListingDone,
//   ...), or, when a local file cannot be prepared before anything is sent to the server, with
//   feLocalWriteFailed / feLocalReadFailed alone: after one of those errors a completion follows
//   exactly when PendingOperation() is not poNone.
// - Completions, OnFtpQuit and every other event that may close the session, open a dialog or
//   destroy the client are posted to the event loop: they run after the engine has returned from
//   the socket event, so their handlers may do anything. Posted events of a session that has since
//   been closed or reopened are dropped. Info events (log lines) and errors stay synchronous.
// - Every wait for the server is timed: each command's reply by Timeout, a data connection by the
//   data socket's Timeout, and a transfer's final reply from the moment its data ended.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/FtpTypes.h"
#include "net/NewSocket.h"
#include "net/ServerType.h"

namespace quillon {

class TFTPclient : public TCustomQuillSocket {
  public:
    explicit TFTPclient(EventLoop& loop);
    ~TFTPclient() override;

    // ---- published properties --------------------------------------------------------------
    std::string FtpServer;
    std::string UserName;
    std::string UserPassword;
    std::string UserAccount;
    TFirewallType FirewallType = fwNone;
    std::string SocksHost;  // the real server when a firewall is used
    std::int32_t SocksPort = 0;
    std::string ProxyHost;
    std::int32_t ProxyPort = 0;
    std::string ProxyUser;
    std::string ProxyPass;
    std::vector<std::string> NoProxyHost;
    std::int32_t Retry = 0;       // connection attempts allowed, the first included
    std::int32_t RetryDelay = 0;  // seconds between attempts
    bool ServerDetect = false;
    TFTPServerType ServerType = ftpstDefault;
    std::string InitialDirectory;
    TTransferType TransferMode = BinaryTransfer;
    bool UsePasv = false;
    bool UseAppe = false;
    bool ShowHiddenFiles = false;
    std::string LocalFile;
    std::string RemoteFile;
    std::int64_t ResumePos = 0;
    bool LogSession = false;
    std::string LogFile;

    // ---- public fields ---------------------------------------------------------------------
    std::string CustomIP;
    bool LogTimestamps = false;
    std::int32_t RestProbeMode = 0;  // 0 probe after login, 1 supported, other: not supported
    bool ResumeSupported = false;
    bool AskPassword = false;
    bool AutoSwitchDataMode = false;
    std::int32_t ExpectedSize = 0;
    std::int64_t BytesTransferred = 0;
    std::uint32_t ElapsedMs = 0;
    std::uint32_t StartTick = 0;
    std::vector<std::string> Listing;
    // Off: a listing's lines only pass through fiListingLine and Listing stays empty. An owner
    // that keeps the lines itself (the panes and their cache) would otherwise hold every line of
    // a large folder twice.
    bool KeepListing = true;
    // Writes each change of CommandState to the session log as "old → new" (always on in debug
    // builds).
    bool TraceStates = false;

    // ---- read-only state -------------------------------------------------------------------
    CommandStates CommandState() const { return commandState_; }
    const std::string& LastDirectory() const { return lastDirectory_; }
    const std::string& LocalHost() const { return localHost_; }
    bool Success() const { return success_; }
    bool FatalError() const { return fatalError_; }
    std::int64_t ConnectAttempt() const { return connectAttempt_; }
    std::int64_t PacketCount() const { return op_.packetCount; }
    bool IsWarFtpd() const { return isWarFtpd_; }
    bool LoggedIn() const { return loggedIn_; }
    const std::string& SystText() const { return systText_; }
    // The description the socket layer reports about itself.
    std::string Description() const { return "POSIX sockets"; }
    TCustomQuillSocket& DataSocket() { return dataSocket_; }
    TCustomQuillSocket& ListenSocket() { return listenSocket_; }
    bool RetryPending() const { return retryTimer_ != 0; }
    bool PasvWorks() const { return pasvWorks_; }
    bool PortWorks() const { return portWorks_; }
    bool DataDone() const { return op_.dataDone; }
    bool ReplyDone() const { return op_.replyDone; }
    bool Aborting() const { return op_.aborting; }
    // The last download asked to resume and the server refused (REST or RETR): the local file was
    // kept as it was, and nothing was transferred.
    bool ResumeRefused() const { return op_.resumeRefused; }
    PendingOperations PendingOperation() const { return op_.kind; }
    // Every operation the client begins gets the next serial number; a completion names the
    // operation it ends by its serial, so a completion that arrives after another operation has
    // begun is never taken for the new one's.
    std::uint64_t OperationSerial() const { return operationSerial_; }
    // While a completion event runs: the serial of the operation it ends (0 outside one).
    std::uint64_t CompletingSerial() const { return completingSerial_; }

    // ---- events ----------------------------------------------------------------------------
    std::function<void(FtpInfo info, const std::string& addinfo)> OnFtpInfo;
    std::function<void(FtpError error, const std::string& addinfo)> OnFtpError;
    std::function<void()> OnLoggedIn;
    std::function<void()> OnDirectoryChanged;
    std::function<void()> OnDirectoryCreated;
    std::function<void()> OnDirectoryDeleted;
    std::function<void()> OnFileDeleted;
    std::function<void()> OnFileReceived;
    std::function<void()> OnFileStored;
    std::function<void()> OnListingDone;
    std::function<void()> OnFileRenamed;
    std::function<void()> OnFtpQuit;
    std::function<void()> OnFileCHMOD;
    std::function<void()> OnRawCommand;
    // An operation begins (called on the caller's stack, before anything is sent), with its
    // serial: whoever started it can be told its completion apart from any other.
    std::function<void(std::uint64_t serial)> OnOperationBegun;

    // ---- operations ------------------------------------------------------------------------
    // Starts a connect cycle of up to Retry attempts; ends with OnLoggedIn, fiConnectFailed or
    // OnFtpQuit. A 5xx reply to USER, PASS or ACCT is final: no further attempt is made, and
    // fiConnectFailed carries that reply.
    void Connect() override;
    // Closes everything at once.
    void CloseSession();
    // Answers fiPasswordPrompt.
    void SendPassword(const std::string& password);
    // True when host is on NoProxyHost; a match also sets FirewallType to fwNone.
    bool IsNoProxyHost(const std::string& host);

    // A keep-alive command; while its reply is awaited the next command is held back.
    void SendIdleCommand(const std::string& text) { SendCommand(text, csIdle); }

    // The one routine that sends commands: holds it back while an idle command awaits its reply.
    // A text holding CR, LF or NUL is refused (feSocketError), so nothing can be smuggled onto
    // the control connection as a second command.
    void SendCommand(const std::string& text, CommandStates code);
    // Writes a command line without touching CommandState; PASS is shown and logged masked.
    // Returns false when the text was refused.
    bool WriteCommand(const std::string& text);
    // Every line of the control connection goes through here.
    void HandleReply(const std::string& line);

    // Appends a record to the session log when LogSession is on; failures are swallowed.
    void WriteLog(const std::string& line);

    // ---- transfers -------------------------------------------------------------------------
    // Downloads RemoteFile into LocalFile (resuming from the local size with resume); ends with
    // OnFileReceived. fromScript: never switch data modes, report a failed data connection as
    // feDataAbort.
    void GetFile(bool resume, bool fromScript, std::int32_t expectedSize);
    // Uploads LocalFile as RemoteFile from ResumePos; ends with OnFileStored.
    void PutFile(bool fromScript);
    // Lists the current remote directory into Listing (see KeepListing); ends with OnListingDone.
    void List();
    // Ends the operation in progress, at whatever point it is, with one completion (Success
    // false). A transfer whose command has been sent is stopped at the server with ABOR; before
    // that, the reply already asked for is awaited and then the operation ends. A single command
    // (CWD, MKD, ...) ends at once; its late reply is dropped and holds back the next command.
    void Abort();
    // The same, ABOR preceded by the Telnet interrupt and an urgent data mark for servers that
    // only read the control connection between blocks.
    void AbortUrgent();
    static std::int64_t LocalFileSize(const std::string& fileName);
    // fileName with a NUL in its last component replaced by "_" (every other byte but "/" may be
    // part of a local name).
    static std::string SafeLocalName(const std::string& fileName);

    // ---- single commands -------------------------------------------------------------------
    void ChangeDir(const std::string& dir);
    void ChangeDirUp();
    void MakeDir(const std::string& dir);
    void RemoveDir(const std::string& dir);
    void DeleteFile(const std::string& fileName);
    void RenameFile(const std::string& oldName, const std::string& newName);
    void Chmod(const std::string& fileName, const std::string& mode);
    void SendRawCommand(const std::string& text);
    void Quit();

  protected:
    void RaiseInfo(FtpInfo info, const std::string& addinfo);
    void RaiseError(FtpError error, const std::string& addinfo);
    // Ends the current operation with its completion event; a second call for the same operation
    // does nothing.
    void PostCompletion();
    void ConnectionFailed(bool sendQuit);
    // A refused login step; a 5xx reply to USER, PASS or ACCT ends the connect cycle at once.
    void FailLoginStep(const std::string& reply = std::string());
    // fiConnectFailed, with the refusing reply when the server refused the login.
    void EndConnectCycle(const std::string& refusal);
    // The connection closed or timed out before the login: the next attempt, or the end.
    void LoginAttemptLost();
    // The one door for CommandState.
    void SetCommandState(CommandStates state);

    // What one operation owns. Starting an operation replaces it in one statement, so nothing of
    // the previous operation can leak into the next.
    struct Operation {
        PendingOperations kind = poNone;
        bool dataDone = false;
        bool replyDone = false;
        bool aborting = false;
        bool dataConnected = false;
        bool dataFailed = false;  // the data connection broke off before its end
        bool uploadWaitsForCommand = false;
        bool fromScript = false;
        bool resumeRefused = false;
        bool ended = false;  // its completion has been posted
        std::int64_t packetCount = 0;
        std::string renameTo;
    };
    void BeginOperation(PendingOperations kind);
    Operation op_;
    std::uint64_t operationSerial_ = 0;
    std::uint64_t completingSerial_ = 0;
    bool success_ = false;
    bool fatalError_ = false;
    bool loggedIn_ = false;

  private:
    struct DeferredCommand {
        std::string text;
        CommandStates code = csNothing;
        bool present = false;
    };

    void OpenSession();
    // Runs fn from the event loop unless the session has been closed or reopened by then.
    void PostForSession(std::function<void()> fn, const char* where);
    // Drops everything posted for the current session and the operation in progress.
    void ForgetSession();
    void RaiseQuit();
    void ReplyTimeout();
    // Fails the connection because the server misbehaved beyond repair.
    void DropHostileServer(const std::string& message);
    bool MultilineTooLong(const std::string& line);
    void ScheduleRetry();
    void StopRetryTimer();
    void ControlConnected();
    void ControlClosed();
    void ControlTimeout();
    void ControlSocketError(const std::string& message, int code);
    void Completed(PendingOperations operation, std::uint64_t serial);
    void DispatchReply(const std::string& line);

    // Login (state machine from the greeting to OnLoggedIn).
    void HandleLoginReply(const std::string& line);
    void SendUserCommand();
    void HandleSystReply(const std::string& line);
    void GoInitialDirectory();
    void HandlePwdReply(const std::string& line);

    // Data connections and transfers.
    bool PrepareDownloadFile(bool resume);
    void SendPasvOrPort(CommandStates code);
    void HandlePasvReply(const std::string& line);
    void ParsePasvReply(const std::string& text, CommandStates nextState);
    void SetupDataSocket();
    void DataConnected();
    void SendRestOrTransfer();
    void SendTransferCommand();
    void HandleTransferReply(const std::string& line);
    void TransferReplyDone();
    void EndTransfer();
    // A download that was to resume ends failed, its local file untouched.
    void ResumeRefusedEnd();
    void DataClosed();
    void DataConnectionFailed(bool afterReply);
    void DataTimeout();
    void DataSocketError(int code);
    void DataProgress(std::int32_t count);
    void ListingLine(const std::string& line);
    void StartUploadData();
    void EndUploadData();
    void LocalWriteFailed();
    void StopAtServer(bool urgent);
    void HandleAbortReply(const std::string& line);
    bool AbortBeforeTransferCommand(const std::string& line);

    // Single commands.
    void HandleCommandReply(const std::string& line);

    TCustomQuillSocket dataSocket_;
    TCustomQuillSocket listenSocket_;
    std::string lastDirectory_;
    std::string localHost_;
    std::int64_t connectAttempt_ = 0;
    CommandStates commandState_ = csNothing;
    bool isWarFtpd_ = false;
    bool restProbedBinary_ = false;
    // The TYPE command the server accepted last in this session (empty: not known), and the one
    // awaiting its reply.
    std::string typeInForce_;
    std::string typeAsked_;
    void SendType(const char* command);
    bool inMultiline_ = false;
    std::string multilineCode_;
    size_t multilineLines_ = 0;
    size_t multilineBytes_ = 0;
    bool pasvWorks_ = true;
    bool portWorks_ = true;
    std::string systText_;
    DeferredCommand deferred_;
    EventLoop::TimerId retryTimer_ = 0;
    // Posted calls carry the session they belong to; closing or reopening the session, or
    // destroying the client, moves on and they fall through. This is the engine's one lifetime
    // check: no handler needs its own.
    std::uint64_t session_ = 0;
    std::shared_ptr<std::uint64_t> sessionToken_ = std::make_shared<std::uint64_t>(0);
};

// A multi-line reply longer than this is a server flooding the client.
inline constexpr size_t kMaxReplyLines = 1000;
inline constexpr size_t kMaxReplyBytes = 1 << 20;

// The name of a command state, for traces.
const char* CommandStateName(CommandStates state);
// The states of the login, from the greeting to the password and account.
bool IsLoginState(CommandStates state);
// The states of a firewall's own login before the server's.
bool IsFirewallLoginState(CommandStates state);

// The text between the first and the second double quote of a PWD reply (looking at most 999
// characters past the first); empty when the reply holds fewer than two.
std::string PathFromPwdReply(const std::string& reply);

}  // namespace quillon
