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
    // On this system a name may hold every byte but "/" and NUL: ":", "?", "*", quotes, "<",
    // ">", "|" and the backslash stay as the server names them, so two remote names never become
    // one local name here. A NUL (which would cut the name short) becomes "_".
    std::string result = fileName;
    const size_t slash = result.rfind('/');
    for (size_t i = slash == std::string::npos ? 0 : slash + 1; i < result.size(); ++i)
        if (result[i] == '\0') result[i] = '_';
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
    const std::int64_t packets = op_.packetCount;
    BeginOperation(poDownload);
    // The one value a download carries over: the packet count stays until its data connection
    // starts a new one, so the stall check of a running batch never sees it fall between files.
    op_.packetCount = packets;
    op_.fromScript = fromScript;
    ResumePos = 0;
    ExpectedSize = 0;
    LocalFile = SafeLocalName(LocalFile);
    // An offset means nothing in a text transfer, whose line ends the two sides count apart: the
    // file comes whole, as a text upload goes whole.
    if (TransferMode == AsciiTransfer) resume = false;
    if (!PrepareDownloadFile(resume)) {
        // Nothing was sent: the error event alone ends the operation.
        op_.kind = poNone;
        success_ = false;
        RaiseError(feLocalWriteFailed, LocalFile);
        return;
    }
    if (TransferMode != AsciiTransfer) ExpectedSize = expectedSize;
    SendType(TransferMode == AsciiTransfer ? "TYPE A" : "TYPE I");
}

void TFTPclient::SendType(const char* command) {
    // The server keeps the type for the whole session: asking again for the type in force only
    // costs a round trip per file.
    if (typeInForce_ == command) {
        SendPasvOrPort(csPasv);
        return;
    }
    typeAsked_ = command;
    SendCommand(command, csType);
}

void TFTPclient::PutFile(bool fromScript) {
    BeginOperation(poUpload);
    op_.fromScript = fromScript;
    if (TransferMode == AsciiTransfer) ResumePos = 0;
    if (!CanOpenFile(LocalFile, 0)) {
        op_.kind = poNone;
        success_ = false;
        RaiseError(feLocalReadFailed, LocalFile);
        return;
    }
    SendType(TransferMode == AsciiTransfer ? "TYPE A" : "TYPE I");
}

void TFTPclient::List() {
    BeginOperation(poListing);
    ResumePos = 0;
    SendType("TYPE A");
}

// ---- data connection set-up ---------------------------------------------------------------------

void TFTPclient::SendPasvOrPort(CommandStates code) {
    // A new data connection: nothing of an earlier attempt (a switch of modes, the plain LIST
    // after a refused "LIST -al") may count for this one.
    op_.dataDone = false;
    op_.replyDone = false;
    op_.dataConnected = false;
    op_.uploadWaitsForCommand = false;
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
                csPort);
}

void TFTPclient::HandlePasvReply(const std::string& line) {
    if (line[0] == '2') {
        if (auto text = PasvParenthesised(line)) ParsePasvReply(*text, csPort);
    } else if (line[0] == '4' || line[0] == '5') {
        DataConnectionFailed(false);
    }
}

void TFTPclient::ParsePasvReply(const std::string& text, CommandStates nextState) {
    PasvAddress address;
    switch (ParsePasvText(text, address)) {
        case PasvText::kHostile:
            DropHostileServer("恶意服务器响应.  连接终止.");
            return;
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
        std::string text = "被动模式地址 " + address.host + " 与服务器地址不同, 改用 " + server;
        RaiseInfo(fiDataAddressReplaced, text);
        WriteLog(text);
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
    SetCommandState(nextState);
    dataSocket_.Connect();
}

void TFTPclient::SetupDataSocket() {
    dataSocket_.OnClose = [this] { DataClosed(); };
    dataSocket_.OnLine = nullptr;
    dataSocket_.OnTransferDone = nullptr;
    dataSocket_.OnWriteFailed = [this] { LocalWriteFailed(); };
    // Text travels with CR LF line ends; files here end their lines with LF alone.
    dataSocket_.ConvertLineEnds = TransferMode == AsciiTransfer && op_.kind != poListing;
    if (UsePasv) {
        dataSocket_.OnConnect = [this](int) { DataConnected(); };
    } else {
        dataSocket_.OnConnect = nullptr;
    }
    if (op_.kind == poListing) {
        dataSocket_.ReceiveMode = rmLines;
        dataSocket_.OnLine = [this](const std::string& line) { ListingLine(line); };
    } else {
        dataSocket_.ReceiveMode = rmStream;
        if (op_.kind == poUpload) dataSocket_.OnTransferDone = [this] { DataClosed(); };
    }
}

void TFTPclient::DataConnected() {
    BytesTransferred = 0;
    success_ = true;
    StartTick = GetTickCount();
    ElapsedMs = 0;
    op_.packetCount = 0;
    op_.dataConnected = true;
    RaiseInfo(fiDataConnected, "");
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
    if (op_.kind == poUpload) {
        if (commandState_ == csTransfer)
            StartUploadData();
        else
            op_.uploadWaitsForCommand = true;
    }
}

void TFTPclient::StartUploadData() {
    op_.uploadWaitsForCommand = false;
    if (!dataSocket_.BeginSendFile(LocalFile, ResumePos)) EndUploadData();
}

void TFTPclient::SendRestOrTransfer() {
    if (ResumePos <= 0) {
        SendTransferCommand();
    } else if (UseAppe && op_.kind == poUpload) {
        SendCommand("APPE " + RemoteFile, csTransfer);
        if (op_.uploadWaitsForCommand) StartUploadData();
    } else {
        SendCommand("REST " + std::to_string(ResumePos), csRest);
    }
}

void TFTPclient::SendTransferCommand() {
    switch (op_.kind) {
        case poDownload:
            if (!dataSocket_.BeginReceiveFile(LocalFile, ResumePos)) {
                // The file could be prepared a moment ago; it cannot be written now. The server
                // has not been asked for anything: the error event alone ends the operation.
                dataSocket_.Disconnect();
                SetCommandState(csNothing);
                op_.kind = poNone;
                success_ = false;
                RaiseError(feLocalWriteFailed, LocalFile);
                return;
            }
            SendCommand("RETR " + RemoteFile, csTransfer);
            break;
        case poUpload:
            SendCommand("STOR " + RemoteFile, csTransfer);
            if (op_.uploadWaitsForCommand && commandState_ == csTransfer) StartUploadData();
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
            if (op_.kind == poDownload) {
                if (auto size = SizeFromOpeningReply(line)) RaiseInfo(fiFileSize, *size);
            } else if (op_.kind == poUpload && UsePasv) {
                StartUploadData();
            }
            return;
        case '2':
            TransferReplyDone();
            return;
        case '4':
            DataConnectionFailed(true);
            return;
        case '5':
            if (op_.kind == poDownload && ResumePos > 0) {
                // A refused resume (the local file may be longer than the server's): the part
                // the user has is kept.
                ResumeRefusedEnd();
            } else if (op_.kind == poDownload) {
                dataSocket_.Disconnect();  // closes the receive file
                // Only the empty file this download created goes.
                quillon::DeleteFile(LocalFile);
                success_ = false;
                EndTransfer();
            } else if (op_.kind == poUpload) {
                dataSocket_.Disconnect();
                success_ = false;
                EndTransfer();
            } else if (ServerType == ftpstMVS) {
                TransferReplyDone();
            } else if (ShowHiddenFiles) {
                ShowHiddenFiles = false;
                SendPasvOrPort(csPasv);
            } else {
                success_ = false;
                EndTransfer();
            }
            return;
        default:
            return;
    }
}

void TFTPclient::ResumeRefusedEnd() {
    op_.resumeRefused = true;
    dataSocket_.Disconnect();
    listenSocket_.Disconnect();
    success_ = false;
    EndTransfer();
}

void TFTPclient::EndTransfer() {
    SetCommandState(csNothing);
    PostCompletion();
}

void TFTPclient::EndUploadData() {
    // The local file went away between the check and the upload: nothing may be reported as
    // stored, so the transfer is stopped at the server; its completion follows.
    RaiseError(feLocalReadFailed, LocalFile);
    Abort();
}

void TFTPclient::LocalWriteFailed() {
    // The disk is full or the file went away: the rest of the download has nowhere to go. The
    // transfer is stopped at the server; its completion follows.
    if (op_.kind != poDownload || op_.ended || op_.aborting) return;
    RaiseError(feLocalWriteFailed, LocalFile);
    Abort();
}

void TFTPclient::TransferReplyDone() {
    success_ = !op_.dataFailed;
    op_.replyDone = true;
    if (op_.dataDone) EndTransfer();
}

void TFTPclient::DataClosed() {
    if (op_.dataDone) return;
    if (op_.ended) {
        // The transfer is over already (its command was refused): the server closing the data
        // connection afterwards changes nothing of how it ended.
        dataSocket_.Disconnect();
        return;
    }
    op_.dataDone = true;
    if (!op_.aborting && !op_.dataFailed) success_ = true;
    dataSocket_.Disconnect();
    if (op_.kind == poListing && !dataSocket_.LineBuffer.empty()) {
        // A last listing line without its line end still belongs to the listing.
        std::string tail = std::move(dataSocket_.LineBuffer);
        dataSocket_.LineBuffer.clear();
        ListingLine(tail);
    }
    ElapsedMs = TickDiff(StartTick, GetTickCount());
    if (op_.kind == poListing) RaiseInfo(fiListingReady, "列表就绪");
    if (op_.replyDone) {
        EndTransfer();
    } else if (commandState_ == csTransfer) {
        // The data has ended; from now on a silent server is a hung one.
        StartTimeout();
    }
}

void TFTPclient::DataConnectionFailed(bool afterReply) {
    dataSocket_.Disconnect();
    if (op_.aborting || op_.ended) return;
    if (AutoSwitchDataMode) {
        if (UsePasv)
            pasvWorks_ = false;
        else
            portWorks_ = false;
        if ((pasvWorks_ || portWorks_) && !op_.fromScript) {
            UsePasv = !UsePasv;
            SendPasvOrPort(csPasv);
            return;
        }
        if (op_.fromScript) RaiseError(feDataAbort, "");
        success_ = false;
        EndTransfer();
        return;
    }
    if (!afterReply) RaiseError(feDataConnectFailed, "");
    success_ = false;
    EndTransfer();
}

void TFTPclient::DataTimeout() {
    RaiseError(feSocketError, "数据连接超时.");
    DataConnectionFailed(false);
}

void TFTPclient::DataSocketError(int code) {
    bool transferring = (op_.kind == poDownload || op_.kind == poUpload || op_.kind == poListing) &&
                        !op_.ended && !op_.aborting;
    if (transferring && !op_.dataConnected) {
        // The data connection could not be made (refused, unreachable, refused by the proxy):
        // the same as a refused PASV.
        RaiseError(feSocketError, "[数据]: " + SocketErrorText(code));
        DataConnectionFailed(false);
        return;
    }
    fatalError_ = true;
    RaiseError(feSocketError, "[数据]: " + SocketErrorText(code));
    if (!transferring || op_.dataDone) return;
    // The data broke off: whatever the final reply says, the transfer is incomplete.
    op_.dataFailed = true;
    op_.dataDone = true;
    success_ = false;
    if (op_.replyDone)
        EndTransfer();
    else if (commandState_ == csTransfer)
        StartTimeout();
}

void TFTPclient::DataProgress(std::int32_t count) {
    BytesTransferred += count;
    ++op_.packetCount;
    // Data flowing is the server at work, not a server that stopped answering.
    if (commandState_ == csTransfer) StopTimeout();
}

void TFTPclient::ListingLine(const std::string& line) {
    if (line.empty()) return;
    BytesTransferred += static_cast<std::int64_t>(line.size());
    ElapsedMs = TickDiff(StartTick, GetTickCount()) + 1;
    if (commandState_ == csTransfer) StopTimeout();
    RaiseInfo(fiListProgress, "");
    if (KeepListing) Listing.push_back(line);
    RaiseInfo(fiListingLine, line);
}

// ---- aborting -----------------------------------------------------------------------------------

void TFTPclient::Abort() {
    StopAtServer(false);
}

void TFTPclient::AbortUrgent() {
    StopAtServer(true);
}

void TFTPclient::StopAtServer(bool urgent) {
    // The login is not an operation to abort: the caller closes the session instead.
    if (op_.kind == poNone || op_.kind == poLogin || op_.ended) return;
    bool transfer = op_.kind == poDownload || op_.kind == poUpload || op_.kind == poListing;
    op_.aborting = true;
    success_ = false;
    if (!transfer) {
        // A single command cannot be stopped at the server, but nobody waits for it any more: it
        // ends now, and the reply still to come is read and dropped like a keep-alive's, with the
        // next command held back until it has come (or the reply timeout ends the session).
        if (commandState_ == csIdle)
            deferred_ = DeferredCommand{};  // the command itself was still held back
        else if (commandState_ != csNothing)
            SetCommandState(csIdle);
        PostCompletion();
        return;
    }
    if (op_.kind == poUpload)
        dataSocket_.EndSendFile(true);
    else
        dataSocket_.Disconnect();
    listenSocket_.Disconnect();
    op_.dataDone = true;
    switch (commandState_) {
        case csTransfer:
            break;
        case csType:
        case csPasv:
        case csRest:
            return;  // the reply already asked for ends the operation
        case csPort:
            if (!UsePasv) return;  // PORT's reply is still to come
            [[fallthrough]];
        default:
            // Nothing is awaited from the server.
            deferred_ = DeferredCommand{};
            if (commandState_ != csIdle) SetCommandState(csNothing);
            PostCompletion();
            return;
    }
    // The transfer command was sent: its final reply and ABOR's may come in either order.
    op_.replyDone = false;
    if (urgent) {
        static const unsigned char kInterrupt[2] = {0xFF, 0xF4};
        static const unsigned char kDataMark[2] = {0xFF, 0xF2};
        SendBuf(kInterrupt, 2, 0);
        SendBuf(kDataMark, 2, MSG_OOB);
    }
    WriteCommand("ABOR");
}

void TFTPclient::HandleAbortReply(const std::string& line) {
    if (line[0] == '1') return;
    // After ABOR the transfer's own 4xx comes first and ABOR's 2xx last; a server that had
    // already finished answers ABOR alone.
    if (commandState_ == csTransfer && line[0] == '4') return;
    dataSocket_.Disconnect();
    op_.aborting = false;
    success_ = false;
    EndTransfer();
}

}  // namespace quillon
