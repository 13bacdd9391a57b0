#include "session/RemoteFileOperation.h"

#include "platform/Paths.h"
#include "session/ListOperation.h"
#include "session/MainForm.h"
#include "transfer/TransferMode.h"

namespace quillon {

namespace {

std::string NameOf(const std::string& path) {
    return std::string(ExtractFileName(path));
}

}  // namespace

void TRemoteFileOperation::Start() {
    TfrmMain& m = main_;
    const bool edit = purpose_ == TRemoteFilePurpose::Edit;
    m.SetState(edit ? ssEditing : ssViewing);
    m.StopIdleTimer();
    m.ui_.SetStatusPanel(0, (edit ? "编辑:" : "查看:") + NameOf(remotePath_));
    SetTransferModeFor(m.FTP, remotePath_, m.transferModeText_, m.settings_);
    m.FTP.LocalFile = localPath_;
    m.FTP.RemoteFile = remotePath_;
    m.FTP.GetFile(false, m.ScriptRunning(), 0);
}

void TRemoteFileOperation::EngineEvent(TEngineEvent event) {
    if (step_ == TStep::Fetching && event == TEngineEvent::FileReceived)
        return TransferEnded(false);
    if (step_ == TStep::Storing && event == TEngineEvent::FileStored) return TransferEnded(true);
}

void TRemoteFileOperation::TransferEnded(bool stored) {
    TfrmMain& m = main_;
    // Edits that did not reach the server are the user's work: they are kept.
    if (stored && (cancelled_ || !m.FTP.Success())) m.KeepUnstoredEdit(localPath_);
    if (cancelled_) return End(TOperationResult::Cancelled());
    if (!m.FTP.Success()) {
        const std::string why = m.lastRefusal_.empty() ? m.lastReply_ : m.lastRefusal_;
        return End(TOperationResult::Failure(why));
    }
    if (stored) {
        step_ = TStep::Listing;
        StartChild(std::make_unique<TListOperation>(m, TListOperation::TMode::Always));
        return;
    }
    step_ = TStep::WithUser;
    m.loop_.Post([this, alive = alive_] {
        if (*alive) Fetched();
    });
}

void TRemoteFileOperation::Fetched() {
    TfrmMain& m = main_;
    if (purpose_ == TRemoteFilePurpose::View) {
        m.ViewLocalFile(localPath_);
        return End(TOperationResult::Success());
    }
    m.ui_.SetStatusPanel(1, "");
    // The idle count starts again: the keep-alive holds the connection while the user edits.
    m.StartIdleTimer();
    const std::shared_ptr<bool> alive = alive_;
    // Taken now: the operation may be gone when the editor returns.
    const std::string edited = localPath_;
    const bool reupload = m.EditAndConfirm(edited);
    // The connection may have ended while the user edited: this operation is gone then, and what
    // the user wanted stored is kept where the program's end does not delete it.
    if (!*alive || Ended()) {
        if (reupload) m.KeepUnstoredEdit(edited);
        return;
    }
    m.StopIdleTimer();
    if (!reupload) return End(TOperationResult::Cancelled());
    Store();
}

void TRemoteFileOperation::Store() {
    TfrmMain& m = main_;
    step_ = TStep::Storing;
    m.ui_.SetStatusPanel(0, "更新:" + NameOf(remotePath_));
    m.FTP.LocalFile = localPath_;
    m.FTP.RemoteFile = remotePath_;
    m.FTP.ResumePos = 0;
    m.FTP.PutFile(m.ScriptRunning());
}

void TRemoteFileOperation::ChildEnded(TOperation&, const TOperationResult& result) {
    End(result);
}

void TRemoteFileOperation::Cancel() {
    if (step_ != TStep::Fetching && step_ != TStep::Storing)
        return End(TOperationResult::Cancelled());
    // The transfer is stopped at the server; its end, when it comes, ends this operation.
    cancelled_ = true;
    main_.FTP.AbortUrgent();
}

}  // namespace quillon
