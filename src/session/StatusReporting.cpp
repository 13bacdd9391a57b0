// How the FTP client's info and error events become log lines, status texts and the server
// message window; the one log function; and the report of unexpected errors.
#include <fcntl.h>
#include <unistd.h>

#include <ctime>

#include "platform/DateTime.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "session/MainForm.h"
#include "session/StatusTexts.h"

namespace quillon {

void TfrmMain::LogLine(const std::string& text, int colour) {
    // Hidden lines are dropped before anything is recorded, even an error.
    if (colour == lcHidden) return;
    // The latest error text is remembered before escaping, so it holds the text as it was given.
    if (colour == lcError) entryError_ = text;
    std::string shown = EscapeAmpersands(text);
    console_.AddLine(shown, LogTColor(colour));
    ui_.LogAppended(shown, colour);
}

// Numbers that ConnectionStatusText does not know, such as 12, leave the status panel as it is.
void TfrmMain::ShowStatus(int number, std::int64_t attempt) {
    StatusText status = ConnectionStatusText(number, FTP.FtpServer, FTP.Port, attempt);
    if (status.changes) ui_.SetStatusPanel(0, status.text);
}

void TfrmMain::FTPFtpInfo(FtpInfo info, const std::string& addinfo) {
    bool disconnected = State == ssDisconnected;
    switch (info) {
        case fiConnected:
            // A connect event that arrives after the session was shown as disconnected is ignored.
            if (disconnected) return;
            if (FTP.FirewallType != fwNone) {
                LogLine("连接到代理服务器. 正等待登录主机.", lcNormal);
                ShowStatus(11);
            } else {
                LogLine("已连接.  正等待响应.", lcNormal);
                ShowStatus(3);
            }
            return;
        case fiDisconnected:
            LogLine("服务器断开.", lcNormal);
            ShowStatus(0);
            return;
        case fiHostResolved:
            LogLine("解析主机为: " + addinfo, lcNormal);
            return;
        case fiReply:
            lastReply_ = addinfo;
            // A reply starting with 4 or 5 is an FTP refusal. TransferEnded in the file operation
            // reports lastRefusal_ in preference to the latest reply.
            if (!addinfo.empty() && (addinfo[0] == '4' || addinfo[0] == '5'))
                lastRefusal_ = entryRefusal_ = addinfo;
            LogLine(addinfo, lcReply);
            return;
        case fiCommand:
            LogLine(addinfo, lcCommand);
            return;
        case fiConnectFailed: {
            // A non-empty addinfo is the server's refusal of the login, logged as an error. An
            // empty one is a failed connection attempt, logged as a normal line.
            const bool refused = !addinfo.empty();
            const std::string text = refused ? LoginRefusedText(addinfo) : "连接尝试失败.";
            LogLine(text, refused ? lcError : lcNormal);
            // A script handles the failure itself: the session is not shown as disconnected here
            // and no box appears.
            if (ScriptRunning()) return;
            ShowDisconnected(false, TOperationResult::Failure(text));
            // Said in a box too: whoever typed the password must see it was wrong, and that
            // nothing will try it again.
            if (refused)
                PostToView([this, text] {
                    ui_.ShowMessage(MessageKind::Error, text, MessageButtons::Ok);
                });
            return;
        }
        case fiListProgress:
            // Byte counts are shown only for listings: not during a transfer, after disconnecting,
            // or when no operation waits for the engine's current one.
            if (TransferInProgress() || disconnected || operations_.EngineOperationOrphaned())
                return;
            ui_.SetStatusPanel(1, std::to_string(FTP.BytesTransferred) + " 字节已接收");
            return;
        case fiTransferComplete:
            LogLine(TransferCompleteText(addinfo, FTP.BytesTransferred, FTP.ElapsedMs,
                                         settings_.showCps != 0),
                    lcNormal);
            return;
        case fiPasswordPrompt: {
            LoginPromptResult answer =
                ui_.LoginPrompt(addinfo, LoginPromptMode::Challenge, FTP.UserName);
            // A cancelled challenge prompt ends the connection instead of sending an empty answer.
            if (answer.ok)
                FTP.SendPassword(answer.password);
            else
                ShowDisconnected(false);
            return;
        }
        case fiListingLine:
            // The lines of a listing nobody waits for any more change nothing.
            if (disconnected || operations_.EngineOperationOrphaned()) return;
            panes_.Remote.AddListingLine(FTP.ServerType, addinfo, panes_.RemoteRules);
            ui_.RemoteListingLine(addinfo);
            return;
        case fiMultilineStart:
        case fiMultilineText:
            // The lines of a multi-line reply are gathered until its end, when ServerMessageStep
            // decides whether to show them.
            if (!ScriptRunning() && !TransferInProgress()) serverMessages_.push_back(addinfo);
            return;
        case fiMultilineEnd:
        case fiSystReceived:
            ServerMessageStep(info, addinfo);
            return;
        case fiSessionClosed:
            PostToView([this] { ui_.CloseServerMessages(); });
            return;
        case fiInitialDirFailed:
            // The refused start directory and the reply that refused it are kept for later
            // reporting.
            refusedStartDirectory_ = FTP.InitialDirectory;
            refusedStartReply_ = lastReply_;
            return;
        case fiServerClosed:
            LogLine(addinfo, lcError);
            return;
        case fiConnecting: {
            // The attempt number appears in the status text as "(#n)" and in the log line.
            ShowStatus(2, FTP.ConnectAttempt());
            std::string line = "连接到 " + addinfo;
            line += ", 端口 ";
            line += std::to_string(FTP.Port);
            line += " (#";
            line += std::to_string(FTP.ConnectAttempt());
            line += ") ";
            LogLine(line, lcNormal);
            return;
        }
        case fiRetryWait:
            LogLine("连接尝试失败." + addinfo, lcNormal);
            return;
        case fiConnectingProxy:
            ShowStatus(10);
            LogLine("连接到代理服务器.", lcNormal);
            return;
        case fiDataConnected:
            // A file's data; the listings a run makes on its way are not watched.
            if (TransferInProgress() &&
                (FTP.PendingOperation() == poDownload || FTP.PendingOperation() == poUpload))
                StartTransferTimer();
            return;
        case fiFileSize:
            // Size reports matter only while a transfer is in progress.
            if (TransferInProgress()) FileSizeReported(addinfo);
            return;
        case fiDataAddressReplaced:
            LogLine(addinfo, lcNormal);
            return;
        default:
            return;
    }
}

void TfrmMain::ServerMessageStep(FtpInfo info, const std::string& addinfo) {
    if (ScriptRunning() || TransferInProgress()) return;
    CommandStates state = FTP.CommandState();
    // The end of a multi-line reply is not shown during login or a data transfer, and a SYST reply
    // is not shown during a transfer.
    if (info == fiMultilineEnd && (IsLoginState(state) || state == csTransfer)) return;
    if (info == fiSystReceived && state == csTransfer) return;
    // The end of a multi-line reply follows the messageWin setting, and a SYST reply follows
    // showMessages.
    bool wanted = info == fiMultilineEnd ? settings_.messageWin : settings_.showMessages;
    if (!wanted) {
        // With the window turned off, the gathered lines are discarded so they do not appear with
        // a later message.
        serverMessages_.clear();
        return;
    }
    if (!addinfo.empty()) serverMessages_.push_back(addinfo);
    if (serverMessages_.empty()) return;
    // The window opens once the engine has finished with the reply that ended the message.
    PostToView(
        [this, directory = info == fiMultilineEnd, lines = std::exchange(serverMessages_, {})] {
            if (directory)
                ui_.ShowServerMessages("目录信息", "不显示目录信息", 0, lines);
            else
                ui_.ShowServerMessages("服务器消息", "不显示服务器消息", 1, lines);
        });
}

void TfrmMain::PostToView(std::function<void()> call) {
    // Only a weak pointer is held, so calls posted by a window that is gone by the time the loop
    // runs them are dropped.
    loop_.Post([call = std::move(call), alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) call();
    });
}

void TfrmMain::LogQueueLines(const TQueueLog& lines) {
    // Each queue line keeps its error flag as the error colour in the log.
    for (const TQueueLogLine& line : lines) LogLine(line.Text, line.IsError ? lcError : lcNormal);
}

void TfrmMain::FTPFtpError(FtpError error, const std::string& addinfo) {
    switch (error) {
        case feSocketError:
            LogLine("错误: " + addinfo, lcError);
            return;
        case feDataConnectFailed:
            LogLine("错误: 无法创建数据连接.", lcError);
            return;
        case feLocalWriteFailed:
            LogLine("错误: 无法写入到本地文件 (" + addinfo + ").", lcError);
            // Without a completion to follow, the operation that asked hears of the end from here,
            // off the engine's stack.
            if (FTP.PendingOperation() == poNone) PostLocalFileEnd(TEngineEvent::FileReceived);
            return;
        case feLocalReadFailed:
            LogLine("错误:无法打开本地文件来读取 (" + addinfo + ").", lcError);
            if (FTP.PendingOperation() == poNone) PostLocalFileEnd(TEngineEvent::FileStored);
            return;
        case feDataAbort:
            // The script hears of it with the transfer's end, which follows.
            LogLine("错误: 连接失败. 脚本中断.", lcError);
            return;
    }
}

void TfrmMain::PostLocalFileEnd(TEngineEvent event) {
    // The serial is captured now, so the event goes to the operation that began the failed
    // transfer even if the engine has started another by the time the loop runs it.
    PostToView(
        [this, event, serial = FTP.OperationSerial()] { operations_.Deliver(event, serial); });
}

// Writes an error log file and then tells the user where it is.
void TfrmMain::AppException(const std::string& where, const std::string& message) {
    std::string report = "生成日志文件: ";
    report += FormatDateTime(SystemClock().Now());
    // Six lines, in the order support reads them; where the error was caught is not one of them.
    (void)where;
    // The report lines are separated by CR LF.
    report += "\r\nE = ";
    report += message;
    report += "\r\nV = 2.7.6.613\r\nCS = ";
    // The report records the connection as 1 or 0, the session state as its number, and the
    // server's system text.
    report += FTP.Connected() ? "1" : "0";
    report += "\r\nLC = ";
    report += std::to_string(static_cast<int>(State));
    report += "\r\nST = ";
    report += FTP.SystText();
    report += "\r\n";
    std::string error;
    // The file is written with mode 0600, readable and writable only by its owner.
    WriteFileAtomically(ErrorLogPath(), report, 0600, true, error);
    std::string text = "一内部错误发生.文件: \"";
    text += ErrorLogPath();
    text += "\" 已经创建关于这个错误的信息.请发送这个文件到:";
    text += kSupportAddress;
    text += ", 连同错误发生之前你做了什么的详细描述.感谢您!";
    ui_.ShowMessage(MessageKind::Error, text, MessageButtons::Ok);
}

}  // namespace quillon
