// What a queue run shows while it works (the status bar's transfer display, the title with the
// estimate for the whole queue), and the watch over the file in progress: a transfer whose final
// reply never comes, or (with stall protection) one that receives nothing, is given up and the
// connection rebuilt so the queue resumes.
#include <algorithm>

#include "platform/Tick.h"
#include "session/MainForm.h"
#include "session/QueueRunOperation.h"
#include "session/StatusTexts.h"
#include "transfer/QueueTotals.h"

namespace quillon {

namespace {
constexpr std::uint32_t kTransferTimerMs = 300;
}  // namespace

void TfrmMain::ShowTransferDisplay() {
    if (transferDisplayShown_) return;
    transferDisplayShown_ = true;
    ui_.TransferDisplayChanged(true);
}

void TfrmMain::HideTransferDisplay() {
    StopTransferTimer();
    if (!transferDisplayShown_) return;
    transferDisplayShown_ = false;
    fileProgress_ = TProgressView{};
    ui_.TransferDisplayChanged(false);
}

void TfrmMain::ResetFileProgress() {
    StopTransferTimer();
    lastShownSecond_ = 0;
    sizeOutsideQueue_ = 0;
    transferWatch_.Reset();
    fileProgress_ = TProgressView{};
    if (transferDisplayShown_) ui_.FileProgressChanged(fileProgress_);
}

void TfrmMain::StartTransferTimer() {
    StopTransferTimer();
    transferTimer_ =
        loop_.SetTimer(kTransferTimerMs, [this] { TransferTimerTick(GetTickCount()); });
}

void TfrmMain::StopTransferTimer() {
    if (transferTimer_ != 0) loop_.KillTimer(std::exchange(transferTimer_, 0));
}

void TfrmMain::FileSizeReported(const std::string& sizeText) {
    // A size the run already knows (from the listing, or asked for) is trusted over the reply's,
    // and an ASCII transfer's byte count differs from the file's anyway.
    const std::int64_t reported = QueueSizeTextToNumber(sizeText);
    if (FTP.ExpectedSize > 0 || FTP.TransferMode == AsciiTransfer || currentFileSize_ >= reported)
        return;
    sizeOutsideQueue_ += reported - currentFileSize_;
    currentFileSize_ = reported;
}

void TfrmMain::TransferTimerTick(std::uint32_t now) {
    const std::uint32_t seconds = TickDiff(FTP.StartTick, now) / 1000;
    if (seconds == 0 || seconds == lastShownSecond_ || !TransferInProgress() ||
        !transferDisplayShown_)
        return;
    lastShownSecond_ = seconds;
    TWatchInput watch;
    watch.seconds = seconds;
    watch.waitingForFinalReply =
        FTP.CommandState() == csTransfer && FTP.DataDone() && !FTP.ReplyDone();
    watch.msSinceDataActivity = TickDiff(FTP.DataSocket().LastActivity, now);
    watch.hangTimeoutMs = static_cast<std::uint32_t>(std::max(settings_.hangTimeout, 0));
    watch.stallProtection = settings_.stallProtection;
    watch.packetCount = FTP.PacketCount();
    watch.packetTimeoutSeconds = static_cast<std::uint32_t>(std::max(settings_.packetTimeout, 0));
    switch (transferWatch_.Check(watch)) {
        case TWatchVerdict::FileFinished:
            LogLine("传输的最终响应没有到达; 文件视为完成, 重新连接.", lcError);
            StopTransferTimer();
            // Its data came whole: it is logged and counted like any finished file.
            FileEnded(State == ssSending, true);
            if (!FileOutsideQueue()) RemoveHead();
            // The connection still waits for a reply that is not coming and would take the next
            // command's reply for it: it is rebuilt even when nothing is left to transfer.
            RebuildRunConnection(FileOutsideQueue() || queue_.Empty());
            return;
        case TWatchVerdict::Reconnect:
            if (TRunOperation* run = operations_.Find<TRunOperation>();
                run && !run->ReconnectAllowed(FTP.LocalFile)) {
                RebuildRunConnection(GiveUpFileInProgress(
                    "传输停顿 " + std::to_string(TRunOperation::kReconnectsPerFile) +
                    " 次后放弃文件: " + FTP.RemoteFile));
                return;
            }
            LogLine("传输停顿 " + std::to_string(settings_.packetTimeout) + " 秒; 重新连接并续传.",
                    lcError);
            StopTransferTimer();
            RebuildRunConnection(false);
            return;
        case TWatchVerdict::Carry:
            break;
    }
    // The queue's totals are added up here, once a second, rather than at every file: a queue of
    // many files would otherwise cost the square of its length.
    const bool outsideQueue = FileOutsideQueue();
    const QueueTotals totals = outsideQueue ? QueueTotals{} : ComputeQueueTotals(queue_.Entries());
    TProgressInput input;
    input.seconds = seconds;
    input.bytesTransferred = FTP.BytesTransferred;
    input.resumePos = FTP.ResumePos;
    input.fileSize = currentFileSize_;
    // A file outside the queue is all there is to the run.
    input.queueBytesLeft = outsideQueue ? currentFileSize_ : totals.totalBytes + sizeOutsideQueue_;
    input.filesLeft = totals.filesLeft;
    input.showCps = settings_.showCps != 0;
    fileProgress_ = ComputeProgress(input);
    ui_.FileProgressChanged(fileProgress_);
    ui_.SetApplicationTitle(fileProgress_.title);
}

bool TfrmMain::GiveUpFileInProgress(const std::string& line) {
    LogLine(line, lcError);
    StopTransferTimer();
    FileEnded(State == ssSending, false);
    if (!FileOutsideQueue()) RemoveHead();
    return FileOutsideQueue() || queue_.Empty();
}

bool TfrmMain::FileOutsideQueue() const {
    return dynamic_cast<const TDirectDownloadOperation*>(operations_.Bottom()) != nullptr;
}

void TfrmMain::RebuildRunConnection(bool thenEnd) {
    if (TRunOperation* run = operations_.Find<TRunOperation>()) run->RebuildConnection(thenEnd);
}

}  // namespace quillon
