// Connecting, logging in, going idle, disconnecting and aborting: the session state machine of
// the main window.
#include <cstdlib>
#include <utility>

#include "platform/Paths.h"
#include "platform/Text.h"
#include "session/ClientSettings.h"
#include "session/ConnectOperation.h"
#include "session/ListOperation.h"
#include "session/MainForm.h"
#include "session/QueueRunOperation.h"
#include "session/ReconnectOperation.h"
#include "session/StatusTexts.h"
#include "settings/StoredPassword.h"
#include "transfer/TransferMode.h"

namespace quillon {

TfrmMain::TfrmMain(EventLoop& loop, TUserInterface& ui, Settings& settings, SiteStore* sites,
                   ConnectionHistory* history, std::string dataDirectory)
    : session_(loop),
      loop_(loop),
      ui_(ui),
      settings_(settings),
      sites_(sites),
      history_(history),
      dataDirectory_(IncludeTrailingSeparator(dataDirectory)) {
    FTP.OnFtpQuit = [this] { FTPFtpQuit(); };
    FTP.OnFtpInfo = [this](FtpInfo info, const std::string& text) { FTPFtpInfo(info, text); };
    FTP.OnFtpError = [this](FtpError error, const std::string& text) { FTPFtpError(error, text); };
    // The remote pane and the listing cache hold each line already.
    FTP.KeepListing = false;
    operations_.OnEmpty = [this] { OperationsEnded(); };
    localDirectory_ = IncludeTrailingSeparator(ExistingStartDirectory(settings.path));
    RefreshLocal();
}

void TfrmMain::ApplyOrdering(bool mixed) {
    panes_.SetMixedOrder(mixed);
}

void TfrmMain::ApplySortState(int localColumn, bool localAscending, int remoteColumn,
                              bool remoteAscending) {
    panes_.LocalView.SetSortState(localColumn, localAscending);
    panes_.RemoteView.SetSortState(remoteColumn, remoteAscending);
    panes_.LocalView.Resort();
}

void TfrmMain::MarkLogLinks(bool clickable) {
    console_.URLText.Enabled = clickable;
    console_.URLText.Clickable = clickable;
}

void TfrmMain::TransferModeClicked() {
    transferModeText_ = NextTransferModeText(transferModeText_);
    // The user's choice is what the next start shows too.
    settings_.transferMode = TransferModeNumber(transferModeText_);
    if (settingsFile_) WriteTransferMode(*settingsFile_, settings_.transferMode);
    ui_.TransferModeChanged();
}

void TfrmMain::Start() {
    SetState(ssDisconnected);
    SetCompletionAction(settings_.xferOption);
    // The question needs the window on screen: it comes once the loop runs.
    if (settingsFile_) loop_.Post([this] { AskAboutInterruptedQueue(); });
}

void TfrmMain::QuickFieldEdited(TQuickField field, const std::string& text) {
    switch (field) {
        case TQuickField::User:
            Fields.user = text;
            typedFields_.user = true;
            break;
        case TQuickField::Password:
            Fields.password = text;
            typedFields_.password = true;
            break;
        case TQuickField::Port:
            Fields.port = text;
            typedFields_.port = true;
            break;
    }
    connectionChanged_ = true;
}

void TfrmMain::HistoryChosen(int index, const std::string& text) {
    // Chosen again (Enter in the box that shows it): what was typed over it since still stands.
    if (index == SelectedHistory && text == Fields.server) return;
    ServerTextEdited(text);
    SelectedHistory = index;
    // The boxes show the entry's login and port, so that what is typed over them is seen to win.
    QuickConnectFields entry = Fields;
    if (ApplyHostText(text, entry) != HostTextResult::kOk) return;
    Fields.user = entry.user;
    Fields.password = entry.password;
    Fields.port = entry.port;
}

void TfrmMain::RefreshLocal() {
    TLocalFillRules rules;
    rules.FilterMask = sessionOptions_.localFilter;
    // One menu switch filters the folders of both panes.
    rules.FilterDirectories = panes_.RemoteRules.FilterDirectories;
    rules.TransferRunning = TransferInProgress();
    rules.ForceParent = settings_.forceParent;
    TLocalFill fill = FillLocalPane(panes_.LocalView, localDirectory_,
                                    ExistingStartDirectory(settings_.path), rules);
    localDirectory_ = fill.Directory;
    panes_.LocalCounts = fill.Counts;
    ui_.LocalPaneReread();
}

TfrmMain::~TfrmMain() {
    StopTransferTimer();
    StopIdleTimer();
    StopRestartFileWrites();
    FTP.OnFtpInfo = nullptr;
    FTP.OnFtpError = nullptr;
    FTP.OnFtpQuit = nullptr;
    operations_.OnEmpty = nullptr;
    // A front end that did not end the session still must not leave it open or files behind.
    SendQuit();
    panes_.ListingCache.Flush();
}

void TfrmMain::EndSession() {
    KeepInterruptedQueue();
    // Written straight away: a keep-alive awaiting its reply or a running operation would hold
    // a queued QUIT back until after the connection is gone.
    SendQuit();
    if (State != ssDisconnected) ShowDisconnected(false);
    FTP.CloseSession();
    panes_.ListingCache.Flush();
}

void TfrmMain::btnConnectClick(TOperationDone done) {
    pendingAction_ = paNone;
    RunOperation(std::make_unique<TConnectOperation>(*this, TConnectOperation::TSettings::Prepare),
                 std::move(done));
}

void TfrmMain::QuickConnectEnter() {
    if (Fields.server.empty()) return;
    if (State != ssDisconnected) ShowDisconnected(false);
    currentSite_.clear();
    btnConnectClick();
}

void TfrmMain::ServerTextEdited(const std::string& text) {
    Fields.server = text;
    Fields.user.clear();
    Fields.password.clear();
    Fields.port = "21";
    typedFields_ = {};
    currentSite_.clear();
    SelectedHistory = -1;
    connectionChanged_ = true;
}

void TfrmMain::ApplyMenuStates(bool showLinks, bool resolveFile) {
    panes_.RemoteRules.ShowLinks = showLinks;
    panes_.RemoteRules.ResolveFile = resolveFile;
}

void TfrmMain::ToggleResolveFile() {
    panes_.RemoteRules.ResolveFile = !panes_.RemoteRules.ResolveFile;
    if (State == ssIdle && panes_.RemoteView.Count() > 0) {
        panes_.ListingCache.Drop(CurrentRemotePath());
        RefreshRemote();
    }
    ui_.StateChanged();
}

void TfrmMain::ApplySessionFilters() {
    panes_.RemoteRules.FilterMask = sessionOptions_.remoteFilter;
    panes_.RemoteRules.GetLink = settings_.getLink;
}

void TfrmMain::LoadGlobalDefaults() {
    // Settings may have changed since the last connection (the no-proxy list, the log file).
    ApplySettingsToClient(settings_, FTP);
    ApplyGlobalSettings(settings_, FTP, sessionOptions_);
    ApplySessionFilters();
    FTP.FirewallType = fwNone;
    FTP.RestProbeMode = 0;
    if (currentSite_.empty()) FTP.AskPassword = false;
}

TOperationResult TfrmMain::PrepareConnection() {
    const QuickConnectFields before = Fields;
    TOperationResult refusal = ConnectRoutineSteps();
    // The routine splits and completes the fields (a password typed into the server box moves to
    // the password field); the window must show what will be used, not what was typed.
    if (!(Fields == before)) ui_.FieldsChanged();
    return refusal;
}

TOperationResult TfrmMain::ConnectRoutineSteps() {
    if (Fields.server.empty()) return TOperationResult::Failure("错误: 没有指定主机名");
    FTP.CloseSession();
    if (!connectionChanged_) return TOperationResult::Success();
    LoadGlobalDefaults();
    panes_.ListingCache.Forget();
    linkTrail_.clear();
    if (!ScriptRunning()) {
        console_.Clear();
        ui_.ClearLog();
    }

    std::string initialDirectory;
    if (pendingAction_ == paCommandLine) {
        pendingAction_ = queue_.Empty() ? paNone : paSendQueue;
        initialDirectory = FTP.InitialDirectory;
    } else if (!currentSite_.empty() || pendingAction_ != paNone) {
        initialDirectory = FTP.InitialDirectory;
    }
    ui_.SetStatusPanel(1, "");
    FTP.UserAccount.clear();
    siteDirect_ = false;

    std::string text = Fields.server;
    if (text.find("ftp://") != std::string::npos) {
        UrlBranch(text, initialDirectory);
    } else {
        std::string host = text.substr(0, text.find(':'));
        std::string siteName = host.substr(0, host.find('/'));
        if (!siteName.empty() && sites_ && sites_->SiteExists(siteName)) {
            if (!SiteBranch(siteName)) return TOperationResult::Cancelled();
            bookmarks_.LoadBookmarks(*sites_, currentSite_);
            // Applying the site put its remote directory into the client unless a pending
            // action had already chosen where to start.
            if (pendingAction_ == paNone) initialDirectory = FTP.InitialDirectory;
        } else if (const std::string name = HostlessSiteName(text, siteName); !name.empty()) {
            const std::string refusal = "错误: 站点 \"" + name + "\" 没有指定主机名";
            LogLine(refusal, lcError);
            return TOperationResult::Failure(refusal);
        } else {
            QuickConnectFields fields = Fields;
            fields.initialDirectory = initialDirectory;
            if (ApplyHostText(text, fields) == HostTextResult::kTooLong) {
                Fields.server.clear();
                LogLine("错误: 主机名超过最大长度", lcError);
                return TOperationResult::Failure("错误: 主机名超过最大长度");
            }
            initialDirectory = fields.initialDirectory;
            fields.initialDirectory.clear();
            KeepTypedFields(fields);
            Fields = fields;
        }
    }

    if (currentSite_.empty()) {
        if (Fields.password == "********" && !typedFields_.password && SelectedHistory >= 0 &&
            history_)
            Fields.password = history_->HistoryPassword(static_cast<size_t>(SelectedHistory));
        if (Fields.user.empty()) Fields.user = "anonymous";
        if (Fields.password.empty()) Fields.password = settings_.email;
        if (Fields.port.empty()) Fields.port = "21";
    }

    keepAliveTicked_ = sessionOptions_.keepAlive;
    FTP.InitialDirectory = initialDirectory;
    FTP.UserPassword = Fields.password;
    FTP.UserName = Fields.user;
    SelectRoute(PortNumber(Fields.port));
    // Without a host the connection would wait for ever for a lookup that never starts.
    if (const char* missing = MissingHost()) {
        LogLine(missing, lcError);
        return TOperationResult::Failure(missing);
    }

    if (currentSite_.empty() && history_) {
        history_->RecordHistory(settings_.keepHistory, Fields.server, Fields.user, Fields.password,
                                Fields.port);
        // Whichever command connected (button, menu, toolbar, Enter), the server box shows it.
        ui_.HistoryChanged();
    }
    if (sessionOptions_.transferMode) {
        transferModeText_ =
            quillon::TransferModeText(static_cast<int>(*sessionOptions_.transferMode));
        ui_.TransferModeChanged();
    }
    // The path box lists the new server's directories once the login has listed one.
    panes_.Remote.PathBox = {};
    connectionChanged_ = false;
    return TOperationResult::Success();
}

std::string TfrmMain::HostlessSiteName(const std::string& text, const std::string& siteName) const {
    if (!sites_) return {};
    for (const std::string* name : {&text, &siteName})
        if (sites_->SiteWithoutHost(*name)) return *name;
    return {};
}

void TfrmMain::KeepTypedFields(QuickConnectFields& fields) const {
    // A server text that names a login or a port ("host:user:password:port", a history entry)
    // fills only the fields the user has not typed since: what was typed last is what is meant.
    if (typedFields_.user) fields.user = Fields.user;
    if (typedFields_.password) fields.password = Fields.password;
    if (typedFields_.port) fields.port = Fields.port;
}

void TfrmMain::UrlBranch(const std::string& text, std::string& initialDirectory) {
    FtpUrl url = ParseFtpUrl(text);
    Fields.user = url.fields.user;
    Fields.password = url.fields.password;
    Fields.port = url.fields.port;
    Fields.server = url.fields.server;
    if (!url.fields.initialDirectory.empty()) initialDirectory = url.fields.initialDirectory;
    if (url.namesFile) {
        pendingAction_ = paSendQueue;
        std::string name(ExtractFileName(url.filePath));
        if (auto refusal =
                queue_.Add(TQueueEntry{qkFileDownload, url.filePath, "", localDirectory_ + name}))
            LogLine(*refusal, lcError);
        ui_.QueueChanged();
    }
}

bool TfrmMain::SiteBranch(const std::string& siteName) {
    currentSite_ = siteName;
    SiteRecord site = sites_->ReadSite(siteName);
    sessionOptions_ = ApplySite(settings_, site, FTP, pendingAction_ != paNone);
    ApplySessionFilters();
    Fields.server = site.host;
    Fields.port = site.port.empty() ? "21" : site.port;
    siteDirect_ = sessionOptions_.directConnection;
    if (!sessionOptions_.localDirectory.empty()) {
        localDirectory_ = sessionOptions_.localDirectory;
        RefreshLocal();
    }
    const SiteLogin& login = sessionOptions_.login;
    if (login.prompt == LoginPrompt::None) {
        Fields.user = login.user;
        Fields.password = login.password;
        return true;
    }
    LoginPromptMode mode = login.prompt == LoginPrompt::UserOnly ? LoginPromptMode::UserOnly
                                                                 : LoginPromptMode::UserAndPassword;
    LoginPromptResult answer = ui_.LoginPrompt(siteName, mode, site.user == "?" ? "" : site.user);
    if (!answer.ok) return false;
    Fields.user = answer.user;
    Fields.password = answer.password;
    if (answer.savePassword) sites_->SaveLoginCredentials(siteName, answer.user, answer.password);
    return true;
}

void TfrmMain::SelectRoute(std::uint16_t port) {
    std::string host(Trim(Fields.server));
    if (!settings_.enableProxy || siteDirect_ || FTP.IsNoProxyHost(host)) {
        FTP.FirewallType = fwNone;
        FTP.FtpServer = host;
        FTP.Port = port;
        return;
    }
    // Mode 1 ("USER 登录") logs in with the plain user name at the firewall, which is what
    // fwUserLogin does; every other mode has its own scheme.
    static constexpr TFirewallType kModes[] = {fwUserHost, fwUserLogin,    fwSocks,
                                               fwSite,     fwSiteUserHost, fwUserHost2};
    int mode = settings_.proxyMode >= 0 && settings_.proxyMode <= 5 ? settings_.proxyMode : 0;
    FTP.FirewallType = kModes[mode];
    FTP.SocksHost = host;
    FTP.SocksPort = port;
    FTP.Port = static_cast<std::uint16_t>(settings_.proxyPort);
    FTP.ProxyPort = settings_.proxyPort;
    FTP.FtpServer = std::string(Trim(settings_.proxyHost));
}

const char* TfrmMain::MissingHost() const {
    if (Trim(Fields.server).empty()) return "错误: 没有指定主机名";
    if (FTP.FirewallType != fwNone &&
        (FTP.FtpServer.empty() || settings_.proxyPort <= 0 || settings_.proxyPort > 65535))
        return "错误: 没有指定代理服务器的主机名或端口";
    return nullptr;
}

void TfrmMain::StartConnection() {
    refusedStartDirectory_.clear();
    refusedStartReply_.clear();
    SetState(ssConnecting);
    StopIdleTimer();
    serverMessages_.clear();
    FTP.Connect();
}

void TfrmMain::LoggedIn() {
    SetState(ssLoggedIn);
    if (FTP.FirewallType != fwNone)
        displayName_ = FTP.SocksHost;
    else if (currentSite_.empty())
        displayName_ = FTP.FtpServer;
    if (!currentSite_.empty()) {
        displayName_ = currentSite_;
        if (sites_) sites_->RecordLogin(currentSite_);
    }
    ui_.SetCaption(std::string(kProgramTitle) + " - " + displayName_);
    ui_.SetApplicationTitle(displayName_);
    if (settings_.connectSound != 0) ui_.PlaySound(settings_.connectSound, settings_.connectWav);
    // Known from here on, even when the pane is not listed at once.
    remoteDirectory_ = CurrentRemotePath();
    // "<主目录>" of the bookmark menu goes back to where the session started.
    bookmarks_.SetHomeDirectory(remoteDirectory_);
}

void TfrmMain::RefreshRemote() {
    ListRemote(false);
}

void TfrmMain::ListRemote(bool always) {
    RunOperation(std::make_unique<TListOperation>(
        *this, always ? TListOperation::TMode::Always : TListOperation::TMode::AsSettingsSay));
}

void TfrmMain::OperationsEnded() {
    // Every command leaves a connected session idle, a login without a listing included.
    if (Connected() || State == ssLoggedIn) EnterIdle();
}

void TfrmMain::EnterIdle() {
    // Failed files of the last run stay in sight until the next run starts.
    ui_.SetStatusPanel(1, runFailures_ > 0 ? FailuresText() : std::string());
    SetState(ssIdle);
    ShowStatus(13);
    StartIdleTimer();
}

void TfrmMain::ShowDisconnected(bool clearRemote, const TOperationResult& why) {
    CloseConnection(clearRemote);
    // Whatever ran in the session is over; whoever started it hears so.
    operations_.Abandon(why);
}

void TfrmMain::CloseConnection(bool clearRemote) {
    if (TransferInProgress()) RefreshLocal();
    HideTransferDisplay();
    SetState(ssDisconnected);
    StopIdleTimer();
    panes_.ListingCache.Flush();
    ui_.SetCaption(kProgramTitle);
    ui_.SetApplicationTitle(kProgramTitle);
    FTP.CloseSession();
    ShowStatus(0);
    if (clearRemote && panes_.RemoteView.Count() > 0) panes_.Remote.Clear();
    ui_.SetStatusPanel(1, "");
    remoteDirectory_.clear();
    // The path box named the server's directories; without a session it names none.
    panes_.Remote.PathBox = {};
    ui_.RemotePaneCleared();
    keepAliveTicked_ = false;
}

void TfrmMain::Disconnect() {
    if (Connected()) SendQuit();
    LogLine("从服务器断开.", lcNormal);
    ShowDisconnected(true);
}

void TfrmMain::Reconnect(TOperationDone done) {
    ShowDisconnected(false);
    RunOperation(std::make_unique<TConnectOperation>(*this, TConnectOperation::TSettings::AsBefore),
                 std::move(done));
}

void TfrmMain::Abort() {
    switch (State) {
        case ssRestartPending:
            LogLine("重新连接中断", lcNormal);
            ShowDisconnected(false, TOperationResult::Cancelled());
            return;
        case ssDisconnected:
            return;
        case ssConnecting:
        case ssLoggedIn:
            ShowDisconnected(false, TOperationResult::Cancelled());
            return;
        default:
            break;
    }
    LogLine("中断操作", lcNormal);
    if (operations_.Busy()) {
        // The innermost operation stops; each one above it hears how its child ended.
        operations_.Cancel();
    } else if (State == ssDeletingTree) {
        ui_.SetStatusPanel(0, "Aborting");
    } else if (State == ssIdle) {
        FTP.SendRawCommand("ABOR");
    }
}

bool TfrmMain::CloseQuery() {
    const char* question = nullptr;
    if (TransferInProgress() && settings_.exitWarn)
        question = "一个传输正在进行.  你确定要退出吗?";
    else if (settings_.confirmQueue && !queue_.Empty())
        question = "仍有文件在传输队列中.  你确定要退出吗?";
    if (!question) return true;
    return ui_.ShowMessage(MessageKind::Confirmation, question, MessageButtons::YesNo) ==
           DialogResult::Yes;
}

void TfrmMain::SendQuit() {
    if (FTP.Connected() && !FTP.Connecting) FTP.WriteCommand("QUIT");
}

void TfrmMain::FTPFtpQuit() {
    if (!FTP.FatalError()) {
        ShowDisconnected(false);
        return;
    }
    // A data connection broke off before the session ended: the line may be back in a moment, so
    // the session connects again by itself, and a run it interrupted goes on after the login.
    if (TRunOperation* run = operations_.Find<TRunOperation>();
        run && sessionOptions_.restoreTransfers) {
        run->ConnectionLost();
        return;
    }
    operations_.Abandon(TOperationResult::Failure("服务器断开."));
    RunOperation(std::make_unique<TReconnectOperation>(*this));
}

void TfrmMain::EnterRestartPending(bool waitForRedialler) {
    SetState(ssRestartPending);
    StopIdleTimer();
    FTP.CloseSession();
    ui_.SetApplicationTitle(kProgramTitle);
    HideTransferDisplay();
    ShowStatus(14);
    const int waiting = waitForRedialler ? 15 : 16;
    ShowStatus(waiting);
    // The status bar changes again soon; the log keeps why the session went quiet.
    LogLine(ConnectionStatusText(waiting).text, lcNormal);
}

}  // namespace quillon
