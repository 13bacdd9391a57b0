/*
 * Queues one remote file or folder named by a path. A relative path is resolved against the
 * current remote directory and split into a folder and a name. A child change-directory operation
 * runs first unless the pane already shows that folder. The row whose caption matches the name is
 * then selected and queued as if picked by hand. A path with no usable name, or a row not found,
 * ends the operation with a failure.
 */
#include "session/QueueRemotePathOperation.h"

#include <memory>

#include "session/ChangeDirOperation.h"
#include "session/MainForm.h"

namespace quillon {

TQueueRemotePathOperation::TQueueRemotePathOperation(TfrmMain& main, std::string path)
    : main_(main), path_(std::move(path)) {}

void TQueueRemotePathOperation::Start() {
    // Trailing slashes are trimmed down to a lone "/". For example, "/pub/docs/" gives folder
    // "/pub/" and name "docs", while "/" alone leaves the name empty.
    std::string full = !path_.empty() && path_[0] == '/' ? path_ : main_.remoteDirectory_ + path_;
    while (full.size() > 1 && full.back() == '/') full.pop_back();
    const size_t slash = full.find_last_of('/');
    folder_ = full.substr(0, slash + 1);
    name_ = full.substr(slash + 1);
    if (name_.empty() || name_ == "." || name_ == "..") {
        End(TOperationResult::Failure("no such file or folder on the server: " + path_));
        return;
    }
    if (folder_ == main_.remoteDirectory_) {
        QueueRow();
        return;
    }
    StartChild(std::make_unique<TChangeDirOperation>(main_, TDirectoryMove::To, folder_));
}

void TQueueRemotePathOperation::ChildEnded(TOperation&, const TOperationResult& result) {
    // Only cancellation ends the operation here. A failed directory change still reaches QueueRow,
    // whose directory check turns it into the failure.
    if (result.outcome == TOutcome::Cancelled) {
        End(result);
        return;
    }
    QueueRow();
}

void TQueueRemotePathOperation::QueueRow() {
    TfrmMain& m = main_;
    std::vector<size_t> rows;
    // The search stops at the first row whose caption matches.
    for (size_t i = 0; i < m.panes_.RemoteView.Count() && rows.empty(); ++i)
        if (m.panes_.RemoteView.Row(i).Caption == name_) rows.push_back(i);
    // A folder that could not be entered or listed shows other rows: the path names nothing here.
    if (m.remoteDirectory_ != folder_ || rows.empty()) {
        End(TOperationResult::Failure("no such file or folder on the server: " + path_));
        return;
    }
    m.SelectPaneRows(true, rows);
    m.AddSelectionToQueue(true);
    End(TOperationResult::Success());
}

}  // namespace quillon
