/*
 * Connecting runs as a small tree of operations. The login operation asks the main window to open
 * the connection and ends with success when the engine reports the login; cancelling it closes the
 * session with a cancelled result. The connect operation prepares the settings first when asked
 * to, then starts the login as its child and, as each child ends, moves through the Login, List
 * and Run phases. phase_ tells ChildEnded which child just ended, and runAfterListing_ carries the
 * decision made after the login to the end of the listing.
 */
#include "session/ConnectOperation.h"

#include <memory>

#include "session/ListOperation.h"
#include "session/MainForm.h"
#include "session/QueueRunOperation.h"

namespace quillon {

void TLoginOperation::Start() {
    main_.StartConnection();
}

void TLoginOperation::EngineEvent(TEngineEvent event) {
    // Other engine events leave the login running; only the login itself ends it.
    if (event != TEngineEvent::LoggedIn) return;
    main_.LoggedIn();
    End(TOperationResult::Success());
}

void TLoginOperation::Cancel() {
    main_.ShowDisconnected(false, TOperationResult::Cancelled());
}

void TConnectOperation::Start() {
    if (settings_ == TSettings::Prepare) {
        main_.SetState(ssLoggedIn);
        const TOperationResult prepared = main_.PrepareConnection();
        if (!prepared.Ok()) {
            // Ended first, so the caller hears why rather than that the session closed.
            End(prepared);
            main_.ShowDisconnected(false);
            return;
        }
    }
    StartChild(std::make_unique<TLoginOperation>(main_));
}

void TConnectOperation::ChildEnded(TOperation&, const TOperationResult& result) {
    switch (phase_) {
        case TPhase::Login:
            if (result.Ok())
                AfterLogin();
            else
                End(result);
            return;
        case TPhase::List:
            // A cancelled listing ends the connect with that result, so no queue run starts after
            // the user has stopped things.
            if (runAfterListing_ && result.outcome != TOutcome::Cancelled)
                StartPendingRun();
            else
                End(result);
            return;
        case TPhase::Run:
            End(result);
            return;
    }
}

void TConnectOperation::AfterLogin() {
    TfrmMain& m = main_;
    if (m.settings_.autoSendQueue) m.pendingAction_ = paSendQueue;
    runAfterListing_ =
        (!m.queue_.Empty() && m.pendingAction_ == paResumeQueue) || m.pendingAction_ == paSendQueue;
    if (m.settings_.autoRefresh) {
        // A run starts once the first directory is listed, so that existing files are known.
        phase_ = TPhase::List;
        StartChild(std::make_unique<TListOperation>(m, TListOperation::TMode::AsSettingsSay));
    } else if (runAfterListing_) {
        StartPendingRun();
    } else {
        End(TOperationResult::Success());
    }
}

void TConnectOperation::StartPendingRun() {
    TfrmMain& m = main_;
    // The pending action has done its work once its run starts.
    const bool resumed = m.pendingAction_ == paResumeQueue;
    m.pendingAction_ = paNone;
    if (m.queue_.Empty()) {
        End(TOperationResult::Success());
        return;
    }
    phase_ = TPhase::Run;
    StartChild(std::make_unique<TQueueRunOperation>(m, resumed));
}

}  // namespace quillon
