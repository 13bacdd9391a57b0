// Connecting from the sites menu, and keeping the current folders in the current site.
#include "platform/PasswordScramble.h"
#include "platform/Text.h"
#include "session/MainForm.h"
#include "session/StatusTexts.h"
#include "sites/SiteNames.h"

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
    Fields.server = UnescapeAmpersands(caption);
    connectionChanged_ = true;
    SelectedHistory = -1;
    typedFields_ = {};
    siteGroupPosition_ = groupPosition;
    currentSite_.clear();
    FTP.InitialDirectory.clear();
    ui_.FieldsChanged();
    btnConnectClick();
}

bool TfrmMain::CanAddCurrentSite() const {
    return sites_ && State != ssDisconnected && State != ssStarting && currentSite_.empty() &&
           !Fields.server.empty();
}

bool TfrmMain::AddCurrentSite(const std::string& group, const std::string& typedName,
                              std::string& error) {
    error.clear();
    if (!CanAddCurrentSite()) return false;
    const std::string name(Trim(typedName));
    if (auto refusal = NewSiteNameError(*sites_, name)) {
        error = *refusal;
        return false;
    }
    SiteRecord site;
    site.host = Fields.server;
    site.port = Fields.port;
    if (!Fields.user.empty() && Fields.user != "anonymous") {
        site.user = Fields.user;
        site.pass = ScramblePassword(Fields.password);
    }
    if (!sites_->AddConnectionSite(group, name, site)) {
        // Kept in memory it would be lost with the program; the user may try again.
        error = "无法保存站点 \"" + name + "\": " + sites_->Sites().LastError();
        LogLine(error, lcError);
        return false;
    }
    currentSite_ = name;
    ui_.SetApplicationTitle(name);
    ui_.StateChanged();
    return true;
}

void TfrmMain::SaveLocalDirectory() {
    if (sites_ && !currentSite_.empty())
        sites_->WriteSiteDirectory(currentSite_, "LocalDir", localDirectory_);
}

void TfrmMain::SaveRemoteDirectory() {
    if (sites_ && !currentSite_.empty())
        sites_->WriteSiteDirectory(currentSite_, "RemoteDir", remoteDirectory_);
}

}  // namespace quillon
