// Connecting from the sites menu, and keeping the current folders in the current site.
#include "session/MainForm.h"

namespace quillon {

std::vector<TSitesMenuGroup> TfrmMain::SitesMenu() {
    if (!sites_) return {};
    return BuildSitesMenu(*sites_);
}

void TfrmMain::ConnectToMenuSite(const std::string& caption, int groupPosition) {
    if (State != ssDisconnected && State != ssStarting) {
        if (TransferInProgress()) {
            ui_.ShowMessage(MessageKind::Error,
                            "一个文件传输正在进行. 你必须在登录其他服务器前停止这项传输.",
                            MessageButtons::Ok);
            return;
        }
        ShowDisconnected(false);
    }
    Fields.server = SiteNameFromMenuCaption(caption);
    ConnectionChanged = true;
    SelectedHistory = -1;
    SiteGroupPosition = groupPosition;
    CurrentSite.clear();
    FTP.InitialDirectory.clear();
    ui_.FieldsChanged();
    btnConnectClick();
}

void TfrmMain::SaveLocalDirectory() {
    if (sites_ && !CurrentSite.empty())
        sites_->Sites().WriteString(CurrentSite, "LocalDir", LocalDirectory);
}

void TfrmMain::SaveRemoteDirectory() {
    if (sites_ && !CurrentSite.empty())
        sites_->Sites().WriteString(CurrentSite, "RemoteDir", RemoteDirectory);
}

}  // namespace quillon
