// Data connections and transfers of TFTPclient: downloads, uploads and listings over passive or
// active data connections, restart and append, progress, aborts, and the rule that a transfer is
// complete only when both its data side and its final reply are done.
#include <sys/socket.h>

#include "net/Ftp.h"
#include "net/PasvReply.h"
#include "net/SocketErrorText.h"
#include "platform/Files.h"
#include "platform/Tick.h"

namespace quillon {

// ---- local files --------------------------------------------------------------------------------

std::int64_t TFTPclient::LocalFileSize(const std::string& fileName) {
    std::int64_t size = FileSize(fileName);
    return size < 0 ? 0 : size;
}

std::string TFTPclient::SafeLocalName(const std::string& fileName) {
    std::string result = fileName;
    size_t slash = result.find_last_of("/\\");
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    for (size_t i = start; i < result.size(); ++i) {
        switch (result[i]) {
            case '?':
            case '"':
            case '*':
            case ':':
            case '<':
            case '>':
            case '|':
                result[i] = '_';
                break;
            default:
                break;
        }
    }
    return result;
}

bool TFTPclient::PrepareDownloadFile(bool resume) {
    if (!FileExists(LocalFile)) return !DirectoryExists(LocalFile);
    ResetFileAttributes(LocalFile);
    if (resume) {
        if (!CanOpenFile(LocalFile, 1)) return false;
        ResumePos = LocalFileSize(LocalFile);
        return true;
    }
    quillon::DeleteFile(LocalFile);
    return !FileExists(LocalFile);
}

// ---- starting a transfer ------------------------------------------------------------------------

void TFTPclient::GetFile(bool resume, bool fromScript, std::int32_t expectedSize) {
    success_ = true;
    aborting_ = false;
    pendingOperation_ = poDownload;
    ResumePos = 0;
    ExpectedSize = 0;
    fromScript_ = fromScript;
    LocalFile = SafeLocalName(LocalFile);
    if (!PrepareDownloadFile(resume)) {
        success_ = false;
        RaiseError(feLocalWriteFailed, LocalFile);
        return;
    }
    dataDone_ = false;
    replyDone_ = false;
    if (TransferMode == AsciiTransfer) {
        SendCommand("TYPE A", csType);
    } else {
        ExpectedSize = expectedSize;
        SendCommand("TYPE I", csType);
    }
}

void TFTPclient::PutFile(bool fromScript) {
    pendingOperation_ = poUpload;
    success_ = true;
    packetCount_ = 0;
    dataDone_ = false;
    replyDone_ = false;
    aborting_ = false;
    uploadWaitsForCommand_ = false;
    fromScript_ = fromScript;
    if (TransferMode == AsciiTransfer) ResumePos = 0;
    if (!CanOpenFile(LocalFile, 0)) {
        success_ = false;
        RaiseError(feLocalReadFailed, LocalFile);
        return;
    }
    SendCommand(TransferMode == AsciiTransfer ? "TYPE A" : "TYPE I", csType);
}

void TFTPclient::List() {
    pendingOperation_ = poListing;
    success_ = true;
    dataDone_ = false;
    replyDone_ = false;
    aborting_ = false;
    packetCount_ = 0;
    ResumePos = 0;
    SendCommand("TYPE A", csType);
}

// ---- data connection set-up ---------------------------------------------------------------------

void TFTPclient::SendPasvOrPort(std::int32_t code) {
    if (UsePasv) {
        SendCommand("PASV", code);
        return;
    }
    listenSocket_.OnAccept = [this](int) { DataConnected(); };
    if (!listenSocket_.Connected()) {
        listenSocket_.Host = CustomIP.empty() ? LocalHost() : CustomIP;
        listenSocket_.Port = 0;
        if (!listenSocket_.Listen()) {
            // Announcing the fallback address 127,0,0,1,255,255 would only make the server fail
            // later; say at once that no data connection can be made.
            DataConnectionFailed(false);
            return;
        }
    }
    SetupDataSocket();
    // Waiting for the server to connect is timed like a passive connect.
    dataSocket_.StartTimeout();
    SendCommand("PORT " + PortArgument(listenSocket_.LocalAddress(), listenSocket_.LocalPort()),
                code + 1);
}

void TFTPclient::HandlePasvReply(const std::string& line) {
    if (line[0] == '2') {
        if (auto text = PasvParenthesised(line)) ParsePasvReply(*text, csPort);
    } else if (line[0] == '4' || line[0] == '5') {
        DataConnectionFailed(false);
    }
}

void TFTPclient::ParsePasvReply(const std::string& text, std::int32_t nextState) {
    PasvAddress address;
    switch (ParsePasvText(text, address)) {
        case PasvText::kHostile: {
            std::weak_ptr<bool> alive = alive_;
            RaiseError(feSocketError, "恶意服务器响应.  连接终止.");
            if (alive.expired()) return;
            CloseSession();
            if (OnFtpQuit) OnFtpQuit();
            return;
        }
        case PasvText::kEmpty:
            return;
        case PasvText::kInvalid:
            // Treated like a refused PASV: the session stays usable.
            DataConnectionFailed(false);
            return;
        case PasvText::kAddress:
            break;
    }
    // The data connection goes only to the server the control connection reached: a reply naming
    // another host (a private address behind NAT, or a third party) is not followed.
    const std::string& server = FirewallType == fwSocks ? SocksTargetHost : Host;
    if (address.host != server) {
        RaiseInfo(fiDataAddressReplaced,
                  "被动模式地址 " + address.host + " 与服务器地址不同, 改用 " + server);
        WriteLog("PASV address " + address.host + " replaced by " + server);
        address.host = server;
    }
    SetupDataSocket();
    if (FirewallType == fwSocks) {
        dataSocket_.Host = Host;
        dataSocket_.Port = static_cast<std::uint16_t>(ProxyPort);
        dataSocket_.SocksTargetHost = address.host;
        dataSocket_.SocksPort = address.port;
        dataSocket_.SocksVersion = 1;
    } else {
        dataSocket_.Host = address.host;
        dataSocket_.Port = static_cast<std::uint16_t>(address.port);
        dataSocket_.SocksVersion = 0;
    }
    dataSocket_.Connect();
    CommandState = nextState;
}

void TFTPclient::SetupDataSocket() {
    dataSocket_.OnClose = [this] { DataClosed(); };
    dataSocket_.OnLine = nullptr;
    dataSocket_.OnTransferDone = nullptr;
    if (UsePasv) {
        dataSocket_.OnConnect = [this](int) { DataConnected(); };
    } else {
        dataSocket_.OnConnect = nullptr;
    }
    if (pendingOperation_ == poListing) {
        dataSocket_.ReceiveMode = rmLines;
        dataSocket_.OnLine = [this](const std::string& line) { ListingLine(line); };
    } else {
        dataSocket_.ReceiveMode = rmStream;
        if (pendingOperation_ == poUpload) dataSocket_.OnTransferDone = [this] { DataClosed(); };
    }
}

void TFTPclient::DataConnected() {
    BytesTransferred = 0;
    success_ = true;
    StartTick = GetTickCount();
    ElapsedMs = 0;
    packetCount_ = 0;
    std::weak_ptr<bool> alive = alive_;
    RaiseInfo(fiDataConnected, "");
    if (alive.expired()) return;
    if (UsePasv) {
        pasvWorks_ = true;
        SendRestOrTransfer();
        return;
    }
    if (!dataSocket_.Accept(listenSocket_)) return;
    listenSocket_.Disconnect();
    SetupDataSocket();
    dataSocket_.StopTimeout();
    portWorks_ = true;
    // Some servers connect as soon as they get PORT, before the upload command: data sent then
    // would be lost, so sending waits for STOR or APPE.
    if (pendingOperation_ == poUpload) {
        if (CommandState == csTransfer)
            StartUploadData();
        else
            uploadWaitsForCommand_ = true;
    }
}

void TFTPclient::StartUploadData() {
    uploadWaitsForCommand_ = false;
    if (!dataSocket_.BeginSendFile(LocalFile, ResumePos)) EndUploadData();
}

void TFTPclient::SendRestOrTransfer() {
    if (ResumePos <= 0) {
        SendTransferCommand();
    } else if (UseAppe && pendingOperation_ == poUpload) {
        SendCommand("APPE " + RemoteFile, csTransfer);
        if (uploadWaitsForCommand_) StartUploadData();
    } else {
        SendCommand("REST " + std::to_string(ResumePos), csRest);
    }
}

void TFTPclient::SendTransferCommand() {
    switch (pendingOperation_) {
        case poDownload:
            if (!dataSocket_.BeginReceiveFile(LocalFile, ResumePos)) {
                // The file could be prepared a moment ago; it cannot be written now.
                dataSocket_.Disconnect();
                success_ = false;
                RaiseError(feLocalWriteFailed, LocalFile);
                CommandState = csNothing;
                PostCompletion();
                return;
            }
            SendCommand("RETR " + RemoteFile, csTransfer);
            break;
        case poUpload:
            SendCommand("STOR " + RemoteFile, csTransfer);
            if (uploadWaitsForCommand_) StartUploadData();
            break;
        case poListing:
            Listing.clear();
            SendCommand(ShowHiddenFiles ? "LIST -al" : "LIST", csTransfer);
            break;
        default:
            break;
    }
}

// ---- the transfer command's replies -------------------------------------------------------------

void TFTPclient::HandleTransferReply(const std::string& line) {
    switch (line[0]) {
        case '1':
            if (pendingOperation_ == poDownload) {
                if (auto size = SizeFromOpeningReply(line)) RaiseInfo(fiFileSize, *size);
            } else if (pendingOperation_ == poUpload && UsePasv) {
                StartUploadData();
            }
            return;
        case '2':
            if (aborting_) {
                DataClosed();
                aborting_ = false;
                PostCompletion();
            } else {
                TransferReplyDone();
            }
            return;
        case '4':
            DataConnectionFailed(true);
            return;
        case '5':
            if (pendingOperation_ == poDownload) {
                dataSocket_.Disconnect();  // closes the receive file
                quillon::DeleteFile(LocalFile);
                success_ = false;
                PostCompletion();
            } else if (pendingOperation_ == poUpload) {
                dataSocket_.Disconnect();
                success_ = false;
                PostCompletion();
            } else if (ServerType == ftpstMVS) {
                TransferReplyDone();
            } else if (ShowHiddenFiles) {
                ShowHiddenFiles = false;
                SendPasvOrPort(csPasv);
            } else {
                success_ = false;
                PostCompletion();
            }
            return;
        default:
            return;
    }
}

void TFTPclient::EndUploadData() {
    // The local file went away between the check and the upload: nothing may be reported as
    // stored, so the transfer is aborted.
    RaiseError(feLocalReadFailed, LocalFile);
    Abort();
}

void TFTPclient::TransferReplyDone() {
    success_ = true;
    replyDone_ = true;
    if (dataDone_) PostCompletion();
}

void TFTPclient::DataClosed() {
    if (dataDone_) return;
    dataDone_ = true;
    if (!aborting_) success_ = true;
    dataSocket_.Disconnect();
    if (pendingOperation_ == poListing && !dataSocket_.LineBuffer.empty()) {
        // A last listing line without its line end still belongs to the listing.
        std::string tail = std::move(dataSocket_.LineBuffer);
        dataSocket_.LineBuffer.clear();
        ListingLine(tail);
    }
    ElapsedMs = TickDiff(StartTick, GetTickCount());
    std::weak_ptr<bool> alive = alive_;
    if (pendingOperation_ == poListing) RaiseInfo(fiListingReady, "列表就绪");
    if (alive.expired()) return;
    if (replyDone_) PostCompletion();
}

void TFTPclient::DataConnectionFailed(bool afterReply) {
    dataSocket_.Disconnect();
    if (aborting_) return;
    if (AutoSwitchDataMode) {
        if (UsePasv)
            pasvWorks_ = false;
        else
            portWorks_ = false;
        if ((pasvWorks_ || portWorks_) && !fromScript_) {
            UsePasv = !UsePasv;
            SendPasvOrPort(csPasv);
            return;
        }
        if (fromScript_) RaiseError(feDataAbort, "");
        success_ = false;
        PostCompletion();
        return;
    }
    if (!afterReply) RaiseError(feDataConnectFailed, "");
    success_ = false;
    PostCompletion();
}

void TFTPclient::DataTimeout() {
    std::weak_ptr<bool> alive = alive_;
    RaiseError(feSocketError, "数据连接超时.");
    if (alive.expired()) return;
    DataConnectionFailed(false);
}

void TFTPclient::DataSocketError(int code) {
    fatalError_ = true;
    RaiseError(feSocketError, "[数据]: " + SocketErrorText(code));
}

void TFTPclient::DataProgress(std::int32_t count) {
    BytesTransferred += count;
    ++packetCount_;
}

void TFTPclient::ListingLine(const std::string& line) {
    if (line.empty()) return;
    BytesTransferred += static_cast<std::int64_t>(line.size());
    ElapsedMs = TickDiff(StartTick, GetTickCount()) + 1;
    std::weak_ptr<bool> alive = alive_;
    RaiseInfo(fiListProgress, "");
    if (alive.expired()) return;
    Listing.push_back(line);
    RaiseInfo(fiListingLine, line);
}

// ---- aborting -----------------------------------------------------------------------------------

void TFTPclient::Abort() {
    aborting_ = true;
    WriteCommand("ABOR");
    if (pendingOperation_ == poUpload)
        dataSocket_.EndSendFile(true);
    else
        dataSocket_.Disconnect();
    success_ = false;
    dataDone_ = true;
    if (replyDone_) PostCompletion();
}

void TFTPclient::AbortUrgent() {
    aborting_ = true;
    // Whatever the server answers, an aborted transfer is not a successful one.
    success_ = false;
    if (pendingOperation_ == poUpload) dataSocket_.EndSendFile(true);
    static const unsigned char kInterrupt[2] = {0xFF, 0xF4};
    static const unsigned char kDataMark[2] = {0xFF, 0xF2};
    SendBuf(kInterrupt, 2, 0);
    SendBuf(kDataMark, 2, MSG_OOB);
    WriteCommand("ABOR");
}

}  // namespace quillon
