/*
 * Runs the browse window's own TFTPclient: the constructor routes the client's callbacks to member
 * handlers, Open copies the main session's server, login and directory and connects, and each
 * login or directory change leads to a new listing into the pane's rows. busy_ and loggedIn_ gate
 * every user action, while quitting_ and disconnectReported_ keep a failure or lost connection to
 * one message. Anything that may show a dialog or end the session goes through Post, which runs
 * the call later on the event loop and drops it once the session is gone.
 */
#include "session/BrowseSession.h"

#include "platform/Paths.h"
#include "session/MainForm.h"
#include "session/StatusTexts.h"

namespace quillon {

TBrowseSession::TBrowseSession(EventLoop& loop, TfrmMain& main, const Settings& settings,
                               TBrowseListener& listener, std::string temporaryDirectory)
    : loop_(loop),
      main_(main),
      settings_(settings),
      listener_(listener),
      fetched_(std::move(temporaryDirectory)),
      client_(loop) {
    client_.OnFtpInfo = [this](FtpInfo info, const std::string& addinfo) { Info(info, addinfo); };
    client_.OnFtpError = [this](FtpError error, const std::string& addinfo) {
        Error(error, addinfo);
    };
    client_.OnLoggedIn = [this] { LoggedInEvent(); };
    client_.OnListingDone = [this] { ListingDone(); };
    // Every directory change, whether it succeeded or not, is followed by a new listing.
    client_.OnDirectoryChanged = [this] { List(); };
    client_.OnFileReceived = [this] { FileReceived(); };
    client_.OnFtpQuit = [this] { Quit(); };
    // The lines become rows as they come; the window shows no raw listing.
    client_.KeepListing = false;
    view_.Columns = {"名称", "大小", "日期", "属性"};
}

TBrowseSession::~TBrowseSession() {
    *alive_ = false;
    // The info, error and quit handlers are cleared before QUIT and CloseSession so the shutdown
    // does not call back into Info, Error or Quit.
    client_.OnFtpInfo = nullptr;
    client_.OnFtpError = nullptr;
    client_.OnFtpQuit = nullptr;
    if (client_.Connected()) client_.WriteCommand("QUIT");
    client_.CloseSession();
    // Only the most recently viewed file is removed; each view overwrites viewedFile_.
    if (!viewedFile_.empty()) std::remove(viewedFile_.c_str());
}

void TBrowseSession::Configure() {
    const TFTPclient& main = main_.Engine();
    // Only a SOCKS proxy carries over. The other firewall schemes log in through the firewall
    // with a rewritten user name; the browse connection goes straight to the server instead of
    // logging in at the firewall as a plain user, which would reach some other host or none.
    const bool socks = settings_.enableProxy && main.FirewallType == fwSocks;
    const bool firewall = main.FirewallType != fwNone;
    client_.FirewallType = socks ? fwSocks : fwNone;
    // Example: with a non-SOCKS firewall scheme the browse client connects straight to SocksHost
    // and SocksPort with no firewall; with SOCKS and the proxy enabled it uses the main server and
    // port through SOCKS.
    client_.FtpServer = firewall && !socks ? main.SocksHost : main.FtpServer;
    client_.Port = firewall && !socks ? static_cast<std::uint16_t>(main.SocksPort) : main.Port;
    client_.SocksHost = main.SocksHost;
    client_.SocksPort = main.SocksPort;
    client_.ProxyHost = main.ProxyHost;
    client_.ProxyPort = main.ProxyPort;
    client_.UserName = main.UserName;
    client_.UserPassword = main.UserPassword;
    client_.UserAccount = main.UserAccount;
    client_.CustomIP = settings_.customIP;
    client_.UsePasv = settings_.usePasv;
    client_.AutoSwitchDataMode = settings_.alternateMode;
    client_.Timeout = settings_.delay;
    client_.Retry = 1;
    client_.ServerDetect = true;
    client_.ShowHiddenFiles = main.ShowHiddenFiles;
    // The browse connection starts in whatever remote directory the main session shows at the
    // moment Open is called.
    client_.InitialDirectory = main_.RemoteDirectory();
    rules_.ShowLinks = main_.Panes().RemoteRules.ShowLinks;
    rules_.ResolveFile = main_.Panes().RemoteRules.ResolveFile;
}

void TBrowseSession::Open() {
    Configure();
    SetBusy("连接到服务器");
    client_.Connect();
}

std::string TBrowseSession::Title() const {
    return "浏览 " + main_.ConnectionLabel();
}

void TBrowseSession::SetBusy(const std::string& status) {
    busy_ = true;
    listener_.StatusChanged(status);
}

void TBrowseSession::Post(std::function<void()> call) {
    // The weak pointer fails to lock, or the flag is false, after destruction, so a late call
    // never reaches a destroyed session.
    loop_.Post([alive = std::weak_ptr<bool>(alive_), call = std::move(call)] {
        if (auto flag = alive.lock(); flag && *flag) call();
    });
}

void TBrowseSession::ConsoleLine(const std::string& text, int colour) {
    // The line is stored at once; only the listener's notice is deferred to the loop.
    console_.AddLine(EscapeAmpersands(text), LogTColor(colour));
    Post([this] { listener_.ConsoleLineAdded(); });
}

void TBrowseSession::Info(FtpInfo info, const std::string& addinfo) {
    switch (info) {
        case fiListingLine:
            pane_.AddListingLine(client_.ServerType, addinfo, rules_);
            break;
        case fiReply:
        case fiCommand: {
            // The engine masks PASS itself; this holds whatever way a password line comes.
            const bool password = addinfo.compare(0, 4, "PASS") == 0;
            const std::string line = password ? "PASS xxxxxx" : addinfo;
            const int colour = info == fiCommand ? lcCommand : lcReply;
            ConsoleLine(line, colour);
            break;
        }
        case fiConnectFailed:
            // The connect cycle has ended without a login: as any other error of the session.
            Failed(addinfo);
            break;
        case fiConnected:
            Post([this] { listener_.StatusChanged("连接到服务器"); });
            break;
        case fiDisconnected:
            // Reported only for a connection that had logged in and was not closed by the user;
            // the flag then keeps Failed from showing a second message.
            if (loggedIn_ && !quitting_) {
                loggedIn_ = false;
                disconnectReported_ = true;
                Post([this] { listener_.ShowError("服务器断开."); });
            }
            break;
        default:
            break;
    }
}

void TBrowseSession::Error(FtpError, const std::string& addinfo) {
    Failed(addinfo);
}

void TBrowseSession::Failed(const std::string& addinfo) {
    // After CloseSession, errors caused by the shutdown are ignored.
    if (quitting_) return;
    if (!addinfo.empty()) ConsoleLine(addinfo, lcError);
    loggedIn_ = false;
    busy_ = false;
    // A connection lost after the login has been reported as such: one message is enough.
    const bool reported = disconnectReported_;
    disconnectReported_ = true;
    // The client is closed from the loop rather than inside its own error callback, and the error
    // box is skipped when a disconnect was already shown.
    Post([this, reported] {
        if (!reported) listener_.ShowError("无法浏览服务器");
        client_.CloseSession();
        listener_.StatusChanged("");
    });
}

void TBrowseSession::LoggedInEvent() {
    loggedIn_ = true;
    // Cleared so a failure after a new login is reported again.
    disconnectReported_ = false;
    listener_.StatusChanged("登录");
    List();
}

void TBrowseSession::List() {
    SetBusy("列表");
    pane_.BeginListing(client_.InitialDirectory, false);
    // Sent before the request so the window redraws the pane as BeginListing left it while rows
    // arrive.
    listener_.RowsChanged();
    client_.List();
}

void TBrowseSession::ListingDone() {
    std::string directory = client_.InitialDirectory;
    // The client's success flag lets the pane treat a failed listing differently from a finished
    // one.
    pane_.FinishListing(directory, false, client_.Success());
    RebuildRemotePathBox(pane_.PathBox, pane_.CurrentPath);
    busy_ = false;
    listener_.RowsChanged();
    listener_.StatusChanged("就绪");
}

bool TBrowseSession::RowUsable(long row) const {
    // Example: with 10 rows, 0 to 9 are usable and -1 or 10 are not; the sign is checked before
    // the cast to size_t.
    return !busy_ && loggedIn_ && row >= 0 && static_cast<std::size_t>(row) < view_.Count();
}

void TBrowseSession::DoubleClick(long row) {
    if (!RowUsable(row)) return;
    const TPaneRow& item = view_.Row(static_cast<std::size_t>(row));
    // A file row is queued for download on double click, not viewed.
    if (item.ImageIndex == kImageFile) return QueueRows({static_cast<std::size_t>(row)});
    ChangeDir(item.ImageIndex == kImageParent ? ParentOfPath(pane_.CurrentPath)
                                              : pane_.CurrentPath + item.Caption);
}

void TBrowseSession::ChangeDir(const std::string& path) {
    if (busy_ || !loggedIn_ || path.empty()) return;
    SetBusy("更改目录");
    client_.ChangeDir(path);
}

void TBrowseSession::QueueRows(const std::vector<std::size_t>& rows) {
    std::vector<TPaneRowData> data;
    for (std::size_t index : rows) {
        // Indices past the end are skipped, so the rest of the selection is still queued.
        if (index >= view_.Count()) continue;
        const TPaneRow& row = view_.Row(index);
        // The last field is true only for file rows, so folders and links are marked as non-files
        // for the queue.
        data.push_back({row.Caption, row.SizeText, row.ImageIndex == kImageFile});
    }
    main_.QueueBrowsedRows(data, pane_.CurrentPath);
}

void TBrowseSession::ViewRow(long row) {
    if (!RowUsable(row)) return;
    const TPaneRow& item = view_.Row(static_cast<std::size_t>(row));
    if (item.ImageIndex != kImageFile) return;
    std::string error;
    // PlaceFor returns an empty path on failure and fills error with the reason.
    const std::string local = fetched_.PlaceFor(item.Caption, error);
    if (local.empty()) return listener_.ShowError("无法建立临时文件夹: " + error);
    SetBusy("查看: " + item.Caption);
    // As the server holds it: a text mode transfer would give a Unix text file CR LF line ends
    // here, and would damage anything that is not text.
    client_.TransferMode = BinaryTransfer;
    client_.LocalFile = local;
    client_.RemoteFile = pane_.CurrentPath + item.Caption;
    client_.GetFile(false, false, 0);
}

void TBrowseSession::FileReceived() {
    busy_ = false;
    listener_.StatusChanged("就绪");
    if (!client_.Success()) return;
    // Remembered so the destructor can remove the file later.
    viewedFile_ = client_.LocalFile;
    listener_.ViewFile(viewedFile_);
}

void TBrowseSession::CloseSession() {
    // Set first, so the disconnect and errors caused by this close are neither reported nor
    // treated as failures.
    quitting_ = true;
    loggedIn_ = false;
    if (client_.Connected()) client_.WriteCommand("QUIT");
    client_.CloseSession();
    busy_ = false;
}

void TBrowseSession::Quit() {
    loggedIn_ = false;
    // The server side ended the connection: the window is asked to close.
    listener_.CloseRequested();
}

void TBrowseSession::ShowFetchedFile(const std::string& localFile) const {
    main_.ViewLocalFile(localFile);
}

}  // namespace quillon
