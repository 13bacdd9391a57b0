#include "session/ListOperation.h"

#include "session/MainForm.h"

namespace quillon {

void TListOperation::Start() {
    TfrmMain& m = main_;
    m.remoteDirectory_ = m.CurrentRemotePath();
    // The rows follow the rules of the moment they are listed in, from the server or the cache
    // alike: a transfer leaves links out, the pane shown afterwards does not.
    m.panes_.RemoteRules.TransferRunning = m.TransferInProgress();
    if (mode_ == TMode::AsSettingsSay && !m.settings_.autoRefresh && !m.ScriptRunning() &&
        !m.TransferInProgress()) {
        m.panes_.Remote.ShowUnlisted(m.remoteDirectory_);
        m.ui_.RemotePaneCleared();
        End(TOperationResult::Success());
        return;
    }
    const bool stateAllowsCache = m.State == ssBusy || m.State == ssReceiving || m.State == ssIdle;
    // A refresh of its own; a directory change (busy) or a transfer keeps its state.
    if (m.State == ssIdle || m.State == ssLoggedIn) m.SetState(ssRefreshing);
    m.ShowStatus(5);
    switch (
        ChooseRemoteRefresh(m.panes_.ListingCache.Contains(m.remoteDirectory_), stateAllowsCache)) {
        case TRemoteRefresh::ShowFromCache:
            if (m.panes_.Remote.ShowFromCache(m.remoteDirectory_, m.FTP.ServerType,
                                              m.panes_.RemoteRules, m.FTP.Listing)) {
                Finish(true);
                return;
            }
            break;  // its file has gone: the entry was dropped
        case TRemoteRefresh::DropAndList:
            m.panes_.ListingCache.Drop(m.remoteDirectory_);
            break;
        case TRemoteRefresh::ListFromServer:
            break;
    }
    m.panes_.Remote.BeginListing(m.remoteDirectory_,
                                 m.State != ssSending && m.State != ssDeletingTree);
    m.ui_.RemotePaneCleared();
    m.FTP.List();
}

void TListOperation::EngineEvent(TEngineEvent event) {
    if (event == TEngineEvent::ListingDone) Finish(main_.FTP.Success());
}

void TListOperation::Cancel() {
    if (aborting_) {
        // Pressed again: the server has not ended the listing, so the session stops waiting.
        Finish(false);
        return;
    }
    // A raw ABOR would take the listing's replies for its own and the listing would never end;
    // the client's abort ends it with its completion.
    aborting_ = true;
    main_.SetState(ssAborting);
    main_.FTP.Abort();
}

void TListOperation::Finish(bool succeeded) {
    TfrmMain& m = main_;
    m.lastListingSucceeded_ = succeeded && !aborting_;
    if (aborting_)
        m.panes_.Remote.AbandonListing(m.FTP.InitialDirectory, m.TransferInProgress());
    else
        m.panes_.Remote.FinishListing(m.FTP.InitialDirectory, m.TransferInProgress(), succeeded);
    m.ui_.RemoteListingDone();
    if (aborting_)
        End(TOperationResult::Cancelled());
    else if (succeeded)
        End(TOperationResult::Success());
    else
        End(TOperationResult::Failure(m.lastReply_));
}

}  // namespace quillon
