#include "session/ClientSettings.h"
#include "session/MainForm.h"

namespace quillon {

void TfrmMain::SettingsChanged() {
    // The proxy, the no-proxy list and the session log reach the client at once; the per-session
    // values (timeouts, PASV, ...) with the next connection, which must not reuse the old ones.
    ApplySettingsToClient(settings_, FTP);
    FTP.LogSession = settings_.log;
    connectionChanged_ = true;
    panes_.RemoteRules.GetLink = settings_.getLink;
    ApplyOrdering(settings_.alphaSort);
    if (!TransferInProgress()) RefreshLocal();
    ShowRemoteAgain();
}

}  // namespace quillon
