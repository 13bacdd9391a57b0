// Connecting to stored sites, the commands of the sites menu that act on the current site, and
// keeping the current folders in it.
#include "platform/DataDirectory.h"
#include "platform/DesktopLauncher.h"
#include "platform/PasswordScramble.h"
#include "platform/Text.h"
#include "session/MainForm.h"
#include "session/StatusTexts.h"
#include "settings/FileTypeRegistration.h"
#include "sites/SiteNames.h"

namespace quillon {

std::vector<TSitesMenuGroup> TfrmMain::SitesMenu() {
    // Without a loaded site store the menu is empty.
    if (!sites_) return {};
    return BuildSitesMenu(*sites_);
}

void TfrmMain::ConnectToMenuSite(const std::string& caption, int groupPosition) {
    // The caption is unescaped before it is used as the site name.
    ConnectToSite(UnescapeAmpersands(caption), groupPosition);
}

void TfrmMain::ConnectToSite(const std::string& name, int groupPosition) {
    // While connected, a running transfer stops the switch with a message; otherwise the current
    // session is shown as disconnected first.
    if (State != ssDisconnected && State != ssStarting) {
        if (TransferInProgress()) {
            ui_.ShowMessage(MessageKind::Error,
                            "一个文件传输正在进行. 你必须在登录其他服务器前停止这项传输.",
                            MessageButtons::Ok);
            return;
        }
        ShowDisconnected(false);
    }
    // The site name goes into the server field. The typed fields, the history choice, the current
    // site and the start directory are reset before the connect click, so nothing from the
    // previous connection is used.
    Fields.server = name;
    connectionChanged_ = true;
    SelectedHistory = -1;
    typedFields_ = {};
    siteGroupPosition_ = groupPosition;
    currentSite_.clear();
    FTP.InitialDirectory.clear();
    ui_.FieldsChanged();
    btnConnectClick();
}

void TfrmMain::UploadToChosenSite(const std::string& site, const std::string& remoteDirectory,
                                  TOperationDone done) {
    if (State != ssDisconnected && State != ssStarting) ShowDisconnected(false);
    Fields.server = site;
    connectionChanged_ = true;
    SelectedHistory = -1;
    typedFields_ = {};
    currentSite_.clear();
    ui_.FieldsChanged();
    // A pending action keeps the start folder: the site's own "RemoteDir" does not replace it.
    FTP.InitialDirectory = remoteDirectory;
    // The weak pointer lets the callback tell whether this window still exists. The program is
    // asked to end only if the window exists, the run succeeded and the queue is empty; done is
    // called in every case.
    ConnectAndRunQueue([this, done = std::move(done),
                        alive = std::weak_ptr<bool>(alive_)](const TOperationResult& result) {
        if (!alive.expired() && result.Ok() && queue_.Empty()) ui_.ProgramEndRequested();
        if (done) done(result);
    });
}

bool TfrmMain::CurrentSiteCommandsUsable() const {
    // These commands need both a server and a current stored site; a quick connection has no site.
    return !Fields.server.empty() && !currentSite_.empty();
}

std::vector<std::string> TfrmMain::ProgramCommand() const {
    std::vector<std::string> argv{CurrentExecutablePath()};
    // Another data directory than the default is passed on, or the site would not be found.
    if (!dataDirectory_.empty() && dataDirectory_ != DefaultDataDirectory())
        argv.push_back("DATA=" + dataDirectory_);
    return argv;
}

void TfrmMain::CreateSiteShortcut() {
    if (Fields.server.empty()) return;
    // A quick connection without a site is named by its server text instead.
    const std::string name = currentSite_.empty() ? Fields.server : currentSite_;
    std::vector<std::string> argv = ProgramCommand();
    const std::string executable = argv.front();
    argv.push_back(name);
    // This is the executable's folder with its final slash, so "/usr/bin/q" gives "/usr/bin/". A
    // path with no slash gives an empty folder, since npos + 1 wraps to 0.
    const std::string folder = executable.substr(0, executable.rfind('/') + 1);
    const std::string text = DesktopLauncherText(name, argv, folder, "network-server");
    std::string error;
    // A desktop folder set on the window takes precedence over the system's folder.
    const std::string desktop = desktopDirectory_.empty() ? DesktopDirectory() : desktopDirectory_;
    // An empty path coming back means the launcher was not written, and error says why.
    if (WriteDesktopLauncher(desktop, name, text, error).empty()) {
        ui_.ShowMessage(MessageKind::Error, "无法在桌面创建快捷方式: " + error, MessageButtons::Ok);
        return;
    }
    ui_.ShowMessage(MessageKind::Information, "一个快捷方式已被创建在桌面.", MessageButtons::Ok);
}

std::vector<std::string> TfrmMain::NewWindowArguments() const {
    std::vector<std::string> argv = ProgramCommand();
    // A stored site is passed by its name. A quick connection is passed as
    // "server:user:password:port", which ApplyHostText reads back as user, password and port.
    if (!currentSite_.empty())
        argv.push_back(currentSite_);
    else if (!Fields.server.empty())
        argv.push_back(Fields.server + ":" + Fields.user + ":" + Fields.password + ":" +
                       Fields.port);
    return argv;
}

void TfrmMain::OpenNewWindow() {
    // One that cannot be started is no concern of this window.
    const std::vector<std::string> argv = NewWindowArguments();
    // A starter set on the window replaces starting a detached process.
    if (programStarter_)
        programStarter_(argv);
    else
        StartDetachedProcess(argv);
}

bool TfrmMain::CanAddCurrentSite() const {
    // A site can be added only while connected through a quick connection: there is no current
    // site yet, and there is a server to store.
    return sites_ && State != ssDisconnected && State != ssStarting && currentSite_.empty() &&
           !Fields.server.empty();
}

bool TfrmMain::AddCurrentSite(const std::string& group, const std::string& typedName,
                              std::string& error) {
    error.clear();
    if (!CanAddCurrentSite()) return false;
    // The trimmed name is checked against the store, and any refusal text is passed back to the
    // caller.
    const std::string name(Trim(typedName));
    if (auto refusal = NewSiteNameError(*sites_, name)) {
        error = *refusal;
        return false;
    }
    SiteRecord site;
    site.host = Fields.server;
    site.port = Fields.port;
    // An empty or "anonymous" user stores no login, so such a site keeps no password; any other
    // user has its password stored as ScramblePassword returns it.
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
    // From here on the connection counts as the new site, and the title and menu state follow it.
    currentSite_ = name;
    ui_.SetApplicationTitle(name);
    ui_.StateChanged();
    return true;
}

void TfrmMain::SaveLocalDirectory() {
    // Folders are written only for a current stored site; a quick connection keeps none.
    if (sites_ && !currentSite_.empty())
        sites_->WriteSiteDirectory(currentSite_, "LocalDir", localDirectory_);
}

void TfrmMain::SaveRemoteDirectory() {
    if (sites_ && !currentSite_.empty())
        sites_->WriteSiteDirectory(currentSite_, "RemoteDir", remoteDirectory_);
}

}  // namespace quillon
