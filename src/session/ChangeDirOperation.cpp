#include "session/ChangeDirOperation.h"

#include <memory>

#include "session/ListOperation.h"
#include "session/MainForm.h"

namespace quillon {

void TChangeDirOperation::Start() {
    TfrmMain& m = main_;
    m.BeginRemoteCommand();
    switch (move_) {
        case TDirectoryMove::Up:
            if (!m.ReturnThroughLinkTrail()) m.FTP.ChangeDirUp();
            return;
        case TDirectoryMove::IntoLink:
            m.linkTrail_.push_back({m.remoteDirectory_, ""});
            m.FTP.ChangeDir(directory_);
            return;
        case TDirectoryMove::To:
            m.FTP.ChangeDir(directory_);
            return;
    }
}

void TChangeDirOperation::EngineEvent(TEngineEvent event) {
    if (event != TEngineEvent::DirectoryChanged) return;
    TfrmMain& m = main_;
    const bool changed = m.FTP.Success();
    const std::string directory = m.CurrentRemotePath();
    m.panes_.Remote.PathBox.InsertIfMissing(directory);
    // A link the server refused to enter leaves its trail entry without a target, so ".." never
    // matches it.
    if (move_ == TDirectoryMove::IntoLink && changed && !m.linkTrail_.empty())
        m.linkTrail_.back().Target = directory;
    if (!changed) {
        End(TOperationResult::Failure(m.lastRefusal_));
        return;
    }
    StartChild(std::make_unique<TListOperation>(m, TListOperation::TMode::AsSettingsSay));
}

void TChangeDirOperation::ChildEnded(TOperation&, const TOperationResult& result) {
    End(result);
}

void TChangeDirOperation::Cancel() {
    // A single command cannot be stopped at the server: the session is free again at once and the
    // pane keeps showing where it is; the late reply is read and dropped by the client.
    if (main_.FTP.PendingOperation() != poNone) main_.FTP.Abort();
    End(TOperationResult::Cancelled());
}

}  // namespace quillon
