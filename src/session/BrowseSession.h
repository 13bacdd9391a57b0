#pragma once
// The browse window's session: a second, independent FTP connection to the server the main session
// uses, starting in the main session's remote directory, for looking around while the main
// session is busy. Files found there go into the main session's queue. Its failures are its own:
// the main session never hears of them.
#include <string>
#include <vector>

#include "listing/Parser.h"
#include "net/Ftp.h"
#include "platform/EventLoop.h"
#include "platform/PrivateFolder.h"
#include "settings/Settings.h"
#include "ui/ConsoleStore.h"
#include "ui/ListingCache.h"
#include "ui/PaneModel.h"
#include "ui/RemotePane.h"

namespace quillon {

class TfrmMain;

// What the browse session tells its window. Every call comes from the event loop, never from
// inside the engine's handling of a reply, so the window may show a message box or close.
class TBrowseListener {
  public:
    virtual ~TBrowseListener() = default;
    virtual void StatusChanged(const std::string& text) = 0;
    // A line was added to Console().
    virtual void ConsoleLineAdded() = 0;
    // The rows or the path box changed.
    virtual void RowsChanged() = 0;
    virtual void ShowError(const std::string& text) = 0;
    // The connection has ended: the window goes.
    virtual void CloseRequested() = 0;
    // A file fetched for viewing is in localFile.
    virtual void ViewFile(const std::string& localFile) = 0;
};

class TBrowseSession {
  public:
    // main and settings outlive the session; fetched files go to a private folder under
    // temporaryDirectory (empty: the usual place, see TPrivateFolder).
    TBrowseSession(EventLoop& loop, TfrmMain& main, const Settings& settings,
                   TBrowseListener& listener, std::string temporaryDirectory);
    // A connection still open is told QUIT.
    ~TBrowseSession();
    TBrowseSession(const TBrowseSession&) = delete;
    TBrowseSession& operator=(const TBrowseSession&) = delete;

    // Takes the main session's server, login and directory and connects.
    void Open();
    // "浏览" and the main window's connection label.
    std::string Title() const;

    const TQuillListView& Rows() const { return view_; }
    const std::vector<std::string>& PathItems() const { return pane_.PathBox.Items; }
    const std::string& CurrentPath() const { return pane_.CurrentPath; }
    bool Busy() const { return busy_; }
    bool LoggedIn() const { return loggedIn_; }
    const TFTPclient& Client() const { return client_; }
    // Shows a fetched file as the main window's view does: the viewer of the settings, else the
    // desktop's application for it.
    void ShowFetchedFile(const std::string& localFile) const;
    // The window's log of commands and replies.
    TConsoleStore& Console() { return console_; }

    // A file row goes to the main queue, ".." changes to the parent, a folder into it. Nothing
    // while busy or for a row out of range.
    void DoubleClick(long row);
    // Changes to path (the path box, the change-directory prompt); nothing while busy.
    void ChangeDir(const std::string& path);
    // The rows go to the main session's queue as downloads.
    void QueueRows(const std::vector<std::size_t>& rows);
    // Downloads the file row into the temporary directory and hands it to the window to show.
    void ViewRow(long row);
    // The close command: the connection ends (QUIT when still connected).
    void CloseSession();

  private:
    void Configure();
    void List();
    void Info(FtpInfo info, const std::string& addinfo);
    void Error(FtpError error, const std::string& addinfo);
    // The session failed (an error, a connection that could not be made): said once, and closed.
    void Failed(const std::string& addinfo);
    void LoggedInEvent();
    void ListingDone();
    void FileReceived();
    void Quit();
    void SetBusy(const std::string& status);
    void Post(std::function<void()> call);
    void ConsoleLine(const std::string& text, int colour);
    bool RowUsable(long row) const;

    EventLoop& loop_;
    TfrmMain& main_;
    const Settings& settings_;
    TBrowseListener& listener_;
    TPrivateFolder fetched_;
    TFTPclient client_;
    TQuillListView view_;
    TListingCache cache_;
    TListingParser parser_;
    TRemotePane pane_{view_, cache_, parser_};
    TRemoteRowRules rules_;
    TConsoleStore console_;
    bool loggedIn_ = false;
    bool busy_ = false;
    bool quitting_ = false;
    // The end of the connection has been told to the user.
    bool disconnectReported_ = false;
    std::string viewedFile_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillon
