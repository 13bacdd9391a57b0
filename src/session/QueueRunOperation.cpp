#include "session/QueueRunOperation.h"

#include <memory>

#include "platform/Locale.h"
#include "platform/Paths.h"
#include "session/ChangeDirOperation.h"
#include "session/ConnectOperation.h"
#include "session/ListOperation.h"
#include "session/MainForm.h"
#include "session/StatusTexts.h"
#include "transfer/QueueTotals.h"
#include "transfer/SkipRules.h"
#include "transfer/TransferMode.h"

namespace quillon {

namespace {

bool HasRows(const TQuillListView& view) {
    for (size_t i = 0; i < view.Count(); ++i)
        if (view.Row(i).Caption != "..") return true;
    return false;
}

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
        End(Outcome());
        return;
    }
    if (m.RunEndsAwayFromBase() || uploaded_) {
        returning_ = true;
        StartChild(std::make_unique<TChangeDirOperation>(m, TDirectoryMove::To, m.remoteBase_));
        return;
    }
    End(Outcome());
}

void TRunOperation::ChildEnded(TOperation& child, const TOperationResult& result) {
    if (returning_) {
        End(Outcome());
        return;
    }
    switch (rebuild_) {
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
        case qkFolderUpload:
            if (m.SkippedFolder(entry)) {
                End(TOperationResult::Success());
                return;
            }
            m.SetState(ssSending);
            run_.NoteUpload();
            remoteFolder_ = ExcludeTrailingSlash(entry.Target.rfind("~/", 0) == 0
                                                     ? m.remoteBase_ + entry.Target.substr(2)
                                                     : entry.Target);
            m.localDirectory_ = IncludeTrailingSeparator(entry.Source);
            m.RefreshLocal();
            if (!HasRows(m.panes_.LocalView) && m.settings_.skipDir) {
                m.SkipHead("空目录", m.localDirectory_);
                End(TOperationResult::Success());
                return;
            }
            step_ = TStep::MakeFolder;
            m.FTP.MakeDir(ApplyNameCase(remoteFolder_, m.settings_.forceLowerCase));
            return;
        case qkFileUpload: {
            m.SetState(ssSending);
            run_.NoteUpload();
            const std::string folder =
                entry.Target.rfind("~/", 0) == 0 ? m.remoteBase_ : ExtractFileDir(entry.Target);
            if (folder != m.remoteDirectory_)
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
    const TQueueEntry& entry = m.queue_[0];
    if (entry.Kind == qkFolderDownload) {
        // A folder to download that cannot be entered is skipped; the run goes on.
        m.RemoveHead();
        End(TOperationResult::Success());
        return;
    }
    // The folder of a file to transfer cannot be entered: the entry fails, the run goes on.
    const std::string line = "错误: 无法进入目录, 跳过: " + entry.Source;
    m.LogLine(line, lcError);
    m.CountFailure(entry.Source);
    m.RemoveHead();
    End(TOperationResult::Failure(line));
}

void TQueueEntryOperation::ChildEnded(TOperation&, const TOperationResult& result) {
    if (result.outcome == TOutcome::Cancelled) {
        End(result);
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
            m.ExpandLocalFolder();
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
    const bool succeeded = m.FTP.Success();
    // Aborted: the entry stays queued for a later run.
    if (!(upload ? m.UploadEnded() : m.DownloadEnded())) {
        m.RefreshLocal();
        End(TOperationResult::Cancelled());
        return;
    }
    m.RemoveHead();
    if (!upload && m.settings_.receiveRefresh) m.RefreshLocal();
    End(succeeded ? TOperationResult::Success()
                  : TOperationResult::Failure(m.failedFiles_.empty() ? std::string()
                                                                     : m.failedFiles_.back()));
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
    if (!main_.DownloadEnded()) NoteCancelled();
    main_.RefreshLocal();
    Finish();
}

void TDirectDownloadOperation::Cancel() {
    if (transferring_) AbortTransfer(main_, main_.FTP);
}

}  // namespace quillon
