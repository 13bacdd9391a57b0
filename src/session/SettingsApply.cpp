#include "session/ClientSettings.h"
#include "session/MainForm.h"

namespace quillon {

void TfrmMain::SettingsChanged() {
    // The proxy, the no-proxy list and the session log reach the client at once.
    ApplySettingsToClient(settings_, FTP);
    FTP.LogSession = settings_.log;
    // A quick connection runs on the settings alone, so it takes the data connection and timeout
    // choices for its next command; a site's options stand over them until the next connection.
    if (currentSite_.empty()) {
        FTP.UsePasv = settings_.usePasv;
        FTP.AutoSwitchDataMode = settings_.alternateMode;
        FTP.UseAppe = settings_.useAppe;
        FTP.Timeout = settings_.delay;
        FTP.ShowHiddenFiles = settings_.showHidden;
    }
    // The next connection starts from the new defaults, even to the same server.
    connectionChanged_ = true;
    panes_.RemoteRules.GetLink = settings_.getLink;
    ApplyOrdering(settings_.alphaSort);
    // What follows a run is the preferences' choice again, whatever the menu chose meanwhile.
    SetCompletionAction(settings_.xferOption);
    if (!TransferInProgress()) RefreshLocal();
    ShowRemoteAgain();
}

}  // namespace quillon
