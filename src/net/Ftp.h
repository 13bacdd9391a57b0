#pragma once
// TFTPclient: the FTP protocol engine, one object per FTP session. It is itself the control
// connection (a TCustomQuillSocket reading lines) and owns a data socket and a listening socket.
// Callers set the published fields, start one operation at a time and learn the outcome from the
// events. Every command is written by SendCommand/WriteCommand and every reply line is read by
// HandleReply; what a reply means depends only on CommandState. Operations finish with a
// completion that is posted to the event loop, so completion events run after the reply handler
// has returned and may start the next operation at once.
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
    std::int32_t CommandState = csNothing;

    // ---- read-only state -------------------------------------------------------------------
    const std::string& LastDirectory() const { return lastDirectory_; }
    const std::string& LocalHost() const { return localHost_; }
    bool Success() const { return success_; }
    bool FatalError() const { return fatalError_; }
    std::int64_t ConnectAttempt() const { return connectAttempt_; }
    std::int64_t PacketCount() const { return packetCount_; }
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
    bool DataDone() const { return dataDone_; }
    bool ReplyDone() const { return replyDone_; }
    bool Aborting() const { return aborting_; }
    PendingOperations PendingOperation() const { return pendingOperation_; }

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

    // ---- operations ------------------------------------------------------------------------
    // Starts a connect cycle of up to Retry attempts; ends with OnLoggedIn, fiConnectFailed or
    // OnFtpQuit.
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
    void SendCommand(const std::string& text, std::int32_t code);
    // Writes a command line without touching CommandState; PASS is shown and logged masked.
    void WriteCommand(const std::string& text);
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
    // Lists the current remote directory into Listing; ends with OnListingDone.
    void List();
    // Stops the transfer in progress with ABOR.
    void Abort();
    // The same, preceded by the Telnet interrupt and an urgent data mark for servers that only
    // read the control connection between blocks.
    void AbortUrgent();
    static std::int64_t LocalFileSize(const std::string& fileName);
    // fileName with ? " * : < > | in its last component replaced by "_".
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
    void PostCompletion();
    void ConnectionFailed(bool sendQuit);
    void FailLoginStep();

    PendingOperations pendingOperation_ = poNone;
    bool success_ = false;
    bool fatalError_ = false;
    bool loggedIn_ = false;

  private:
    struct DeferredCommand {
        std::string text;
        std::int32_t code = 0;
        bool present = false;
    };

    void OpenSession();
    void ScheduleRetry();
    void StopRetryTimer();
    void ControlConnected();
    void ControlClosed();
    void ControlTimeout();
    void ControlSocketError(const std::string& message, int code);
    void Completed();
    void DispatchReply(const std::string& line);

    // Login (state machine from the greeting to OnLoggedIn).
    void HandleLoginReply(const std::string& line);
    void SendUserCommand();
    void HandleSystReply(const std::string& line);
    void GoInitialDirectory();
    void HandlePwdReply(const std::string& line);

    // Data connections and transfers.
    bool PrepareDownloadFile(bool resume);
    void SendPasvOrPort(std::int32_t code);
    void HandlePasvReply(const std::string& line);
    void ParsePasvReply(const std::string& text, std::int32_t nextState);
    void SetupDataSocket();
    void DataConnected();
    void SendRestOrTransfer();
    void SendTransferCommand();
    void HandleTransferReply(const std::string& line);
    void TransferReplyDone();
    void DataClosed();
    void DataConnectionFailed(bool afterReply);
    void DataTimeout();
    void DataSocketError(int code);
    void DataProgress(std::int32_t count);
    void ListingLine(const std::string& line);
    void StartUploadData();
    void EndUploadData();

    // Single commands.
    void HandleCommandReply(const std::string& line);

    TCustomQuillSocket dataSocket_;
    TCustomQuillSocket listenSocket_;
    std::string lastDirectory_;
    std::string localHost_;
    std::int64_t connectAttempt_ = 0;
    std::int64_t packetCount_ = 0;
    bool isWarFtpd_ = false;
    bool inMultiline_ = false;
    bool pasvWorks_ = true;
    bool portWorks_ = true;
    bool fromScript_ = false;
    bool aborting_ = false;
    bool dataDone_ = false;
    bool replyDone_ = false;
    bool uploadWaitsForCommand_ = false;
    std::string renameTo_;
    std::string systText_;
    DeferredCommand deferred_;
    EventLoop::TimerId retryTimer_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The text between the first and the second double quote of a PWD reply (looking at most 999
// characters past the first); empty when the reply holds fewer than two.
std::string PathFromPwdReply(const std::string& reply);

}  // namespace quillon
