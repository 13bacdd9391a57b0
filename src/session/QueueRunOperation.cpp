#include "session/QueueRunOperation.h"

#include <sys/stat.h>

#include <memory>

#include "platform/Locale.h"
#include "platform/Paths.h"
#include "session/ChangeDirOperation.h"
#include "session/ConnectOperation.h"
#include "session/ListOperation.h"
#include "session/MainForm.h"
#include "session/ReconnectOperation.h"
#include "session/StatusTexts.h"
#include "transfer/QueueTotals.h"
#include "transfer/SkipRules.h"
#include "transfer/TransferMode.h"
#include "ui/LocalPane.h"

namespace quillon {

namespace {

// A transfer in progress is stopped at the server; some servers only hear a plain ABOR.
void AbortTransfer(TfrmMain& main, TFTPclient& engine) {
    main.SetState(ssAborting);
    if (engine.IsWarFtpd())
        engine.Abort();
    else
        engine.AbortUrgent();
}

}  // namespace

// ---- the end of every run -----------------------------------------------------------------------

void TRunOperation::Finish() {
    TfrmMain& m = main_;
    m.SetState(ssRefreshing);
    m.CloseRun();
    if (!m.Connected()) {
        EndRun();
        return;
    }
    if (m.RunEndsAwayFromBase()) {
        returning_ = true;
        StartChild(std::make_unique<TChangeDirOperation>(m, TDirectoryMove::To, m.remoteBase_));
        return;
    }
    // Back in its folder already, the run shows it again as the server lists it: with what it put
    // there, and with what listings made during the run leave out (links, ".."). A CWD to where
    // the session is would wait behind the server closing the last file (seconds for a large one)
    // and tell nothing new.
    if (uploaded_ || m.panes_.RemoteRules.TransferRunning) {
        returning_ = true;
        StartChild(std::make_unique<TListOperation>(m, TListOperation::TMode::AsSettingsSay));
        return;
    }
    EndRun();
}

void TRunOperation::EndRun() {
    TOperationResult outcome = Outcome();
    const bool completed = outcome.outcome != TOutcome::Cancelled;
    End(std::move(outcome));
    // An aborted run leaves the user in charge: the session stays as it is.
    if (completed && HasCompletionAction()) main_.QueueRunCompleted();
}

void TRunOperation::ChildEnded(TOperation& child, const TOperationResult& result) {
    if (returning_) {
        EndRun();
        return;
    }
    switch (rebuild_) {
        case TRebuild::Wait:
            if (!result.Ok()) {
                End(result);
                return;
            }
            rebuild_ = TRebuild::Login;
            StartChild(std::make_unique<TLoginOperation>(main_));
            return;
        case TRebuild::Login:
            if (!result.Ok()) {
                End(result);
                return;
            }
            // The pane knows the server's files again before anything is compared with them.
            rebuild_ = TRebuild::List;
            StartChild(
                std::make_unique<TListOperation>(main_, TListOperation::TMode::AsSettingsSay));
            return;
        case TRebuild::List:
            rebuild_ = TRebuild::None;
            if (endAfterRebuild_)
                Finish();
            else
                Resume();
            return;
        case TRebuild::None:
            if (connectionLost_) {
                WaitAndReconnect(main_.FileOutsideQueue() || main_.queue_.Empty());
                return;
            }
            EntryEnded(child, result);
            return;
    }
}

void TRunOperation::RebuildConnection(bool thenEnd) {
    TfrmMain& m = main_;
    AbandonChild();
    rebuild_ = TRebuild::Login;
    endAfterRebuild_ = thenEnd;
    if (m.Connected()) m.SendQuit();
    m.LogLine("从服务器断开.", lcNormal);
    m.CloseConnection(true);
    StartChild(std::make_unique<TLoginOperation>(m));
}

void TRunOperation::ConnectionLost() {
    if (rebuild_ == TRebuild::Wait) return;
    TfrmMain& m = main_;
    bool thenEnd = connectionLost_ && (m.FileOutsideQueue() || m.queue_.Empty());
    // The transfer broke off with no completion (the server closed the connection first).
    const PendingOperations pending = m.FTP.PendingOperation();
    if ((pending == poDownload || pending == poUpload) && !m.FTP.LocalFile.empty() &&
        !ReconnectAllowed(m.FTP.LocalFile))
        thenEnd = m.GiveUpFileInProgress("传输中断 " + std::to_string(kReconnectsPerFile) +
                                         " 次后放弃文件: " + m.FTP.RemoteFile);
    WaitAndReconnect(thenEnd);
}

void TRunOperation::WaitAndReconnect(bool thenEnd) {
    TfrmMain& m = main_;
    AbandonChild();
    connectionLost_ = false;
    rebuild_ = TRebuild::Wait;
    endAfterRebuild_ = thenEnd;
    m.pendingAction_ = paResumeQueue;
    StartChild(std::make_unique<TReconnectWaitOperation>(m));
}

TOperationResult TRunOperation::Outcome() const {
    if (cancelled_) return TOperationResult::Cancelled();
    if (main_.runFailures_ > 0) return TOperationResult::Failure(main_.FailuresText());
    return TOperationResult::Success();
}

// ---- the queue run ------------------------------------------------------------------------------

void TQueueRunOperation::Start() {
    main_.StartRun(resumed_);
    Step();
}

void TQueueRunOperation::Resume() {
    // The file the connection was lost in is resumed where it stopped, without asking.
    resumed_ = true;
    main_.ShowTransferDisplay();
    Step();
}

void TQueueRunOperation::Step() {
    TfrmMain& m = main_;
    if (m.queue_.Empty() || m.haltRequested_) {
        m.haltRequested_ = false;
        Finish();
        return;
    }
    m.ResetFileProgress();
    m.ui_.SetApplicationTitle(kQueueWaitingTitle);
    m.ui_.QueueChanged();
    m.KeepRestartFileCurrent();
    StartChild(std::make_unique<TQueueEntryOperation>(m, *this, resumed_));
}

void TQueueRunOperation::EntryEnded(TOperation& child, const TOperationResult& result) {
    // Only the file the interruption caught is resumed without asking.
    if (static_cast<TQueueEntryOperation&>(child).TransferStarted()) resumed_ = false;
    if (result.outcome == TOutcome::Cancelled) {
        NoteCancelled();
        Finish();
        return;
    }
    Step();
}

// ---- one entry ----------------------------------------------------------------------------------

void TQueueEntryOperation::Start() {
    TfrmMain& m = main_;
    const TQueueEntry& entry = m.queue_[0];
    m.EntryStarting();
    switch (entry.Kind) {
        case qkFolderDownload:
            if (m.SkippedFolder(entry)) {
                End(TOperationResult::Success());
                return;
            }
            m.SetState(ssReceiving);
            EnterFolder(entry.Source);
            return;
        case qkFileDownload:
            m.SetState(ssReceiving);
            if (ExtractFileDir(entry.Source) != m.remoteDirectory_)
                EnterFolder(ExtractFileDir(entry.Source));
            else
                StartTransfer();
            return;
        case qkFolderUpload: {
            if (m.SkippedFolder(entry)) {
                End(TOperationResult::Success());
                return;
            }
            m.SetState(ssSending);
            run_.NoteUpload();
            const std::string source = IncludeTrailingSeparator(entry.Source);
            struct stat folder {};
            if (!DirectoryReadable(source) || ::stat(source.c_str(), &folder) != 0) {
                // Never another folder in its place: the entry fails.
                Fail("错误: 无法读取本地目录, 跳过: " + source, source);
                return;
            }
            if (!run_.FirstUploadOf(folder.st_dev, folder.st_ino)) {
                m.SkipHead("目录 (链接指向已上传的目录)", source);
                End(TOperationResult::Success());
                return;
            }
            localRows_ = m.LocalFolderRows(source);
            m.localDirectory_ = source;
            m.RefreshLocal();
            if (localRows_.empty() && m.settings_.skipDir) {
                m.SkipHead("空目录", source);
                End(TOperationResult::Success());
                return;
            }
            // The name the folder is made under is the one entered: the case rule applies to the
            // new folder's own name once, here.
            const std::string target = ExcludeTrailingSlash(
                entry.Target.rfind("~/", 0) == 0 ? m.remoteBase_ + entry.Target.substr(2)
                                                 : entry.Target);
            remoteFolder_ =
                IncludeTrailingSeparator(ExtractFileDir(target)) +
                ApplyNameCase(std::string(ExtractFileName(target)), m.settings_.forceLowerCase);
            step_ = TStep::MakeFolder;
            m.FTP.MakeDir(remoteFolder_);
            return;
        }
        case qkFileUpload: {
            m.SetState(ssSending);
            run_.NoteUpload();
            const std::string folder =
                entry.Target.rfind("~/", 0) == 0 ? m.remoteBase_ : ExtractFileDir(entry.Target);
            // The duplicate rule compares with the folder's listing: a folder the pane does not
            // hold whole (automatic listing is off) is listed first.
            if (folder != m.remoteDirectory_ || !m.panes_.Remote.Listed())
                EnterFolder(folder);
            else
                StartTransfer();
            return;
        }
    }
}

void TQueueEntryOperation::EnterFolder(const std::string& folder) {
    step_ = TStep::EnterFolder;
    main_.FTP.ChangeDir(folder);
}

void TQueueEntryOperation::EngineEvent(TEngineEvent event) {
    switch (event) {
        case TEngineEvent::DirectoryCreated:
            // A refused MKD may mean the folder exists; entering it tells.
            if (step_ == TStep::MakeFolder) EnterFolder(remoteFolder_);
            return;
        case TEngineEvent::DirectoryChanged:
            if (step_ == TStep::EnterFolder) FolderEntered(main_.FTP.Success());
            return;
        case TEngineEvent::FileReceived:
        case TEngineEvent::FileStored:
            if (step_ == TStep::Transfer) TransferEnded(event == TEngineEvent::FileStored);
            return;
        default:
            return;
    }
}

void TQueueEntryOperation::FolderEntered(bool entered) {
    TfrmMain& m = main_;
    m.panes_.Remote.PathBox.InsertIfMissing(m.CurrentRemotePath());
    if (entered) {
        step_ = TStep::ListFolder;
        // Existing files are known before anything is transferred into or out of the folder.
        StartChild(std::make_unique<TListOperation>(m, TListOperation::TMode::AsSettingsSay));
        return;
    }
    // The folder cannot be entered: nothing of the entry may go anywhere else, so it fails and
    // the run goes on.
    const TQueueEntry& entry = m.queue_[0];
    const std::string folder = entry.Kind == qkFolderUpload ? remoteFolder_ : entry.Source;
    Fail("错误: 无法进入目录, 跳过: " + folder, entry.Source);
}

void TQueueEntryOperation::Fail(const std::string& line, const std::string& path) {
    TfrmMain& m = main_;
    m.LogLine(line, lcError);
    m.CountFailure(path);
    m.RemoveHead();
    End(TOperationResult::Failure(line));
}

void TQueueEntryOperation::ChildEnded(TOperation&, const TOperationResult& result) {
    if (result.outcome == TOutcome::Cancelled) {
        End(result);
        return;
    }
    // A folder whose listing failed is not known to be empty: taking it as empty would report a
    // tree as done that never came.
    if (!result.Ok() && main_.queue_[0].Kind == qkFolderDownload) {
        Fail("错误: 无法列出目录, 跳过: " + main_.queue_[0].Source, main_.queue_[0].Source);
        return;
    }
    FolderListed();
}

void TQueueEntryOperation::FolderListed() {
    TfrmMain& m = main_;
    switch (m.queue_[0].Kind) {
        case qkFolderDownload:
            m.ExpandRemoteFolder();
            End(TOperationResult::Success());
            return;
        case qkFolderUpload:
            m.ExpandLocalFolder(localRows_);
            End(TOperationResult::Success());
            return;
        case qkFileDownload:
        case qkFileUpload:
            StartTransfer();
            return;
    }
}

void TQueueEntryOperation::StartTransfer() {
    TfrmMain& m = main_;
    const bool upload = m.queue_[0].Kind == qkFileUpload;
    step_ = TStep::Transfer;
    switch (upload ? m.UploadHead(resumedBatch_) : m.DownloadHead(resumedBatch_)) {
        case TEntryStart::Started:
            transferStarted_ = true;
            // Aborted while a question was open: the transfer stops as soon as it starts.
            if (m.State == ssAborting) AbortTransfer(m, m.FTP);
            return;
        case TEntryStart::Skipped:
            End(m.State == ssAborting ? TOperationResult::Cancelled()
                                      : TOperationResult::Success());
            return;
        case TEntryStart::RunCancelled:
            End(TOperationResult::Cancelled());
            return;
    }
}

void TQueueEntryOperation::TransferEnded(bool upload) {
    TfrmMain& m = main_;
    if (!m.FTP.Success() && m.FTP.FatalError() && m.sessionOptions_.restoreTransfers) {
        // The data connection broke off: the session connects again before anything else.
        run_.NoteConnectionLost();
        if (run_.ReconnectAllowed(m.FTP.LocalFile)) {
            // The file stays at the head of the queue and is resumed after the new login.
            End(TOperationResult::Failure("服务器断开."));
            return;
        }
        m.LogLine("传输中断 " + std::to_string(TRunOperation::kReconnectsPerFile) +
                      " 次后放弃文件: " + m.FTP.RemoteFile,
                  lcError);
    }
    const TFileEnd end = m.FileEnded(upload, m.FTP.Success());
    // Aborted: the entry stays queued for a later run.
    if (end == TFileEnd::Aborted) {
        m.RefreshLocal();
        End(TOperationResult::Cancelled());
        return;
    }
    const bool succeeded = end == TFileEnd::Done;
    m.RemoveHead();
    if (!upload && m.settings_.receiveRefresh) m.RefreshLocal();
    End(succeeded ? TOperationResult::Success()
                  : TOperationResult::Failure(m.failedFiles_.empty() ? std::string()
                                                                     : m.failedFiles_.back().path));
}

void TQueueEntryOperation::Cancel() {
    if (step_ == TStep::Transfer) {
        // The transfer ends with its completion, which ends the entry. Before it starts, the
        // preparation is asking the user something; the transfer it starts is stopped at once.
        if (transferStarted_)
            AbortTransfer(main_, main_.FTP);
        else
            main_.SetState(ssAborting);
        return;
    }
    if (main_.FTP.PendingOperation() != poNone) main_.FTP.Abort();
    End(TOperationResult::Cancelled());
}

// ---- one file outside the queue -----------------------------------------------------------------

void TDirectDownloadOperation::Start() {
    TfrmMain& m = main_;
    m.SetState(ssReceiving);
    m.localDirectory_ = ExtractFileDir(localPath_);
    m.RefreshLocal();
    m.StartRun(false);
    m.currentFileSize_ = QueueSizeTextToNumber(sizeText_);
    m.ResetFileProgress();
    m.ui_.SetStatusPanel(0, (resume_ ? "续传:" : "接收:") +
                                std::string(ExtractFileName(localPath_)) + " (" + sizeText_ +
                                " 字节)");
    SetTransferModeFor(m.FTP, localPath_, m.transferModeText_, m.settings_);
    m.FTP.LocalFile = localPath_;
    m.FTP.RemoteFile = remotePath_;
    m.fileStartTime_ = FormatDateTime(SystemClock().Now());
    transferring_ = true;
    m.FTP.GetFile(resume_, m.ScriptRunning(), 0);
}

void TDirectDownloadOperation::EngineEvent(TEngineEvent event) {
    if (event != TEngineEvent::FileReceived || !transferring_) return;
    transferring_ = false;
    if (main_.FileEnded(false, main_.FTP.Success()) == TFileEnd::Aborted) NoteCancelled();
    main_.RefreshLocal();
    Finish();
}

void TDirectDownloadOperation::Cancel() {
    if (transferring_) AbortTransfer(main_, main_.FTP);
}

}  // namespace quillon
