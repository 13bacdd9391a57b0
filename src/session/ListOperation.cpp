#include "session/ListOperation.h"

#include "session/MainForm.h"

namespace quillon {

void TListOperation::Start() {
    TfrmMain& m = main_;
    m.RemoteDirectory = m.CurrentRemotePath();
    if (mode_ == TMode::AsSettingsSay && !m.settings_.autoRefresh && !m.ScriptRunning &&
        !m.TransferInProgress()) {
        m.Remote.ShowUnlisted(m.RemoteDirectory);
        m.ui_.RemotePaneCleared();
        End(TOperationResult::Success());
        return;
    }
    const bool stateAllowsCache = m.State == ssBusy || m.State == ssReceiving || m.State == ssIdle;
    // A refresh of its own; a directory change (busy) or a transfer keeps its state.
    if (m.State == ssIdle || m.State == ssLoggedIn) m.SetState(ssRefreshing);
    m.ShowStatus(5);
    switch (ChooseRemoteRefresh(m.ListingCache.Contains(m.RemoteDirectory), stateAllowsCache)) {
        case TRemoteRefresh::ShowFromCache:
            if (m.Remote.ShowFromCache(m.RemoteDirectory, m.FTP.ServerType, m.RemoteRules,
                                       m.FTP.Listing)) {
                Finish(true);
                return;
            }
            break;  // its file has gone: the entry was dropped
        case TRemoteRefresh::DropAndList:
            m.ListingCache.Drop(m.RemoteDirectory);
            break;
        case TRemoteRefresh::ListFromServer:
            break;
    }
    m.Remote.BeginListing(m.RemoteDirectory, m.State != ssSending && m.State != ssDeletingTree);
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
    m.LastListingSucceeded = succeeded && !aborting_;
    if (aborting_)
        m.Remote.AbandonListing(m.FTP.InitialDirectory, m.TransferInProgress());
    else
        m.Remote.FinishListing(m.FTP.InitialDirectory, m.TransferInProgress(), succeeded);
    m.ui_.RemoteListingDone();
    if (aborting_)
        End(TOperationResult::Cancelled());
    else if (succeeded)
        End(TOperationResult::Success());
    else
        End(TOperationResult::Failure(m.lastReply_));
}

}  // namespace quillon
