#pragma once
// TfrmMain: the application controller behind the main window. It owns the working FTP session
// and the session state every other part tests, turns connection requests (quick-connect fields,
// a site, a URL) into the client's settings, and turns the client's events into log lines, status
// texts and the next step. It shows nothing itself: the user-interface object draws and asks.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/Ftp.h"
#include "platform/EventLoop.h"
#include "platform/PrivateFolder.h"
#include "session/ApplySite.h"
#include "session/ChangeDirOperation.h"
#include "session/CommandTable.h"
#include "session/IdleCounter.h"
#include "session/OperationStack.h"
#include "session/RemoteFileOperation.h"
#include "session/ServerText.h"
#include "session/Session.h"
#include "session/UserInterface.h"
#include "settings/Bookmarks.h"
#include "settings/History.h"
#include "settings/Settings.h"
#include "sites/SiteStore.h"
#include "sites/SitesMenu.h"
#include "transfer/FolderExpansion.h"
#include "transfer/Queue.h"
#include "transfer/QueueBuilding.h"
#include "transfer/QueueLog.h"
#include "transfer/QueueMenuState.h"
#include "transfer/QueueSaveDialog.h"
#include "transfer/TransferMode.h"
#include "transfer/TransferProgress.h"
#include "transfer/TransferWatch.h"
#include "ui/ConsoleStore.h"
#include "ui/FileProperties.h"
#include "ui/ListingCache.h"
#include "ui/LocalPane.h"
#include "ui/Panes.h"

namespace quillon {

// The numbers are binding (they are written to error.log).
enum TSessionState : std::uint8_t {
    ssDisconnected = 0,
    ssConnecting = 2,
    ssLoggedIn = 3,
    ssIdle = 4,
    ssReceiving = 5,
    ssSending = 6,
    ssEditing = 7,
    ssViewing = 8,
    ssDeletingTree = 10,
    ssCustomCommand = 11,
    ssBusy = 12,
    ssChmod = 13,
    ssRefreshing = 14,
    ssAborting = 15,
    ssRemovingDirs = 16,
    ssRestartPending = 17,
    ssStarting = 20,
};

// The states of a session that is logged in and past its login.
bool IsConnectedState(TSessionState state);

enum TPendingAction : std::uint8_t {
    paNone = 0,
    paResumeQueue = 9,
    paSendQueue = 18,
    paCommandLine = 19
};

// A remote directory entered through a symbolic link: where the link was entered, and the
// directory it led to (empty until the server confirmed the change). ".." from the target goes
// back to the origin rather than to the target's parent.
struct TLinkTrailEntry {
    std::string Origin;
    std::string Target;
    friend bool operator==(const TLinkTrailEntry&, const TLinkTrailEntry&) = default;
};

// How the preparation of a queue entry's transfer went.
enum class TEntryStart : std::uint8_t { Started, Skipped, RunCancelled };

// How a file's transfer ended for the run.
enum class TFileEnd : std::uint8_t { Done, Failed, Aborted };

inline constexpr const char* kProgramTitle = "Quillon 2.7.6";

class TfrmMain {
    // The FTP session: the engine and its operations (declared first: everything uses it).
    TSession session_;

  public:
    // sites and history may be null (no data directory); dataDirectory ends with "/".
    TfrmMain(EventLoop& loop, TUserInterface& ui, Settings& settings, SiteStore* sites,
             ConnectionHistory* history, std::string dataDirectory);
    ~TfrmMain();
    TfrmMain(const TfrmMain&) = delete;
    TfrmMain& operator=(const TfrmMain&) = delete;

    // ---- what front ends read (they change it only through the commands below) ----------------
    // The log console's lines (the log view keeps its wrapping and scroll position there).
    TConsoleStore& Console() { return console_; }
    const TConsoleStore& Console() const { return console_; }
    // The two panes: rows, the listing cache, the row rules, the pane used last.
    const TPanes& Panes() const { return panes_; }
    const TTransferQueue& Queue() const { return queue_; }
    // The session's FTP engine: its connection, settings and the operation under way.
    const TFTPclient& Engine() const { return FTP; }
    // The session state, changed only through SetState (every change is announced to the view).
    const TSessionState& State = state_;
    const std::string& CurrentSite() const { return currentSite_; }  // empty for a quick connection
    const SessionSettings& SessionOptions() const { return sessionOptions_; }
    const std::string& LocalDirectory() const { return localDirectory_; }  // with a trailing "/"
    // With a trailing separator; empty while disconnected.
    const std::string& RemoteDirectory() const { return remoteDirectory_; }
    // The transfer-mode switch of the status bar: "自动", "ASCII" or "二进制".
    const std::string& TransferModeText() const { return transferModeText_; }
    // The quick-connect fields: server box, user, password, port.
    const QuickConnectFields& QuickFields() const { return Fields; }
    // The directory the connection was to start in when the server refused it (else empty), and
    // the server's reply.
    const std::string& RefusedStartDirectory() const { return refusedStartDirectory_; }
    const std::string& RefusedStartReply() const { return refusedStartReply_; }
    // Whether the last listing of the remote pane was complete.
    bool LastListingSucceeded() const { return lastListingSucceeded_; }
    const std::vector<TLinkTrailEntry>& LinkTrail() const { return linkTrail_; }
    // A running operation is a script's (the script runner's steps then decide, not the user).
    bool ScriptRunning() const;

    // Every state change of the controller goes through here, so the window can re-check which
    // controls are usable.
    void SetState(TSessionState state);

    bool TransferInProgress() const { return State == ssReceiving || State == ssSending; }
    // Logged in and past the login: every state from idle on, a pending restart included.
    bool Connected() const { return IsConnectedState(State); }

    // ---- operations -------------------------------------------------------------------------
    // What the front end does once it has built the controller: the session starts out
    // disconnected, and with a settings file (the desktop program) the question about a batch an
    // earlier run left unfinished follows as soon as the loop runs.
    void Start();
    // The settings file that keeps which site an interrupted batch ran against; none for
    // quillon-cli, which never asks about the desktop's batches.
    void UseSettingsFile(IniFile* file) { settingsFile_ = file; }
    // The start-up question about the restart file; Yes loads the batch and connects to its site.
    void AskAboutInterruptedQueue(TOperationDone done = {});
    // At the end of the program: the queue of a run still going is kept for the next start.
    void KeepInterruptedQueue();
    // The view's quick-connect fields were edited by the user.
    enum class TQuickField { User, Password, Port };
    void QuickFieldEdited(TQuickField field, const std::string& text);
    // A click on the transfer-mode switch: automatic, ASCII, binary, and round again.
    void TransferModeClicked();
    // An entry of the server box's history list was chosen.
    void HistoryChosen(int index, const std::string& text);
    // The connect button: no pending action, state ssLoggedIn, then the connect routine.
    void btnConnectClick(TOperationDone done = {});
    // Enter in a quick-connect field.
    void QuickConnectEnter();
    // Typing into the server box.
    void ServerTextEdited(const std::string& text);
    TOperationResult PrepareConnection();
    void StartConnection();
    void Disconnect();
    void Reconnect(TOperationDone done = {});
    void Abort();
    // The program ends: the server is told with QUIT and the listing cache's files are deleted.
    void EndSession();
    // True when the window may close (asks when a transfer runs or the queue holds entries).
    bool CloseQuery();
    void EnterIdle();
    // The session is closed; whatever ran in it ends with why.
    void ShowDisconnected(bool clearRemote,
                          const TOperationResult& why = TOperationResult::Failure("服务器断开."));
    // Closes the connection and shows the session closed, leaving the operations running (a run
    // that rebuilds its connection).
    void CloseConnection(bool clearRemote);
    // Lists the current remote directory (the refresh the panes and the login use).
    void RefreshRemote();
    // Re-reads the local pane from LocalDirectory (the settings' start directory when it is gone).
    void RefreshLocal();
    // The menu items that decide how links are shown ("ShowLinks", "ResolveFile" of the window
    // layout); they take effect with the next listing.
    void ApplyMenuStates(bool showLinks, bool resolveFile);
    // The link switch: links show (and are queued) as files, or as folders; an idle pane with
    // rows is listed again to show the change.
    void ToggleResolveFile();
    // Whether both panes mix folders and files in one alphabetical order ("AlphaSort"); the rows
    // are ordered again at once.
    void ApplyOrdering(bool mixed);
    // The sorting the window layout kept: column and direction of each pane; the local rows are
    // ordered again at once (the remote ones with their next listing).
    void ApplySortState(int localColumn, bool localAscending, int remoteColumn,
                        bool remoteAscending);
    // Whether addresses in the log are marked as links a click can follow (the window's log).
    void MarkLogLinks(bool clickable);

    // ---- an idle session kept alive, and what follows a run (KeepAlive.cpp, RunCompletion.cpp) --
    // The keep-alive switch ("反空闲"): while it is on, an idle session sends NOOP (PWD when
    // "IdleNOOP" is off) every "IdleTime" seconds. The connect routine sets it from the session's
    // setting; the end of the session turns it off.
    bool KeepAliveOn() const { return keepAliveTicked_; }
    void ToggleKeepAlive() { keepAliveTicked_ = !keepAliveTicked_; }
    // The idle timer ticks once a second while the session is idle (or a file is out for editing).
    bool IdleTimerRunning() const { return idleTimer_ != 0; }
    const TIdleCounter& IdleCounter() const { return idleCounter_; }
    // What the end of a queue run does: 0 nothing, 1 disconnect, 2 disconnect and hang up,
    // 3 disconnect and quit, 4 disconnect and end the desktop session, 5 hang up and quit.
    int CompletionAction() const { return completionAction_; }
    // Values outside 0-5 are ignored.
    void SetCompletionAction(int action);
    static constexpr int kCompletionActions = 6;
    // Text was copied to the clipboard. Copied in another program while the session is
    // disconnected, an FTP address connects to it (unless "URL" is off).
    void ClipboardTextCopied(const std::string& text, bool copiedInThisProgram);

    // ---- the queue run: files and whole trees, one entry after the other
    // ------------------------- The queue command and the pending actions after login: runs the
    // queue from its first entry.
    void StartQueueRun(TOperationDone done = {});
    // Connects with the quick-connect fields and runs the queue once logged in.
    void ConnectAndRunQueue(TOperationDone done = {});
    // The halt command: asks whether the run is to end after the file in progress.
    void HaltCommand();
    bool HaltRequested() const { return haltRequested_; }
    // Asks for a remote path and downloads it into the current local folder.
    void ManualDownload(TOperationDone done = {});
    // Files whose transfer failed in the current (or last) run, and their remote paths.
    int RunFailures() const { return runFailures_; }
    std::vector<std::string> FailedFiles() const;
    // A file (or folder) the run could not transfer: its path (remote, or local for a folder
    // upload), the server's reason (else the error logged), and its queue entry unless the entry
    // is still queued (an aborted file) or has been queued again.
    struct TFailedFile {
        std::string path;
        std::string reason;
        std::optional<TQueueEntry> entry;
    };
    const std::vector<TFailedFile>& FailedFileDetails() const { return failedFiles_; }
    std::string FailuresText() const;
    // A queue run (or a file outside the queue) is under way, including its way back to the
    // folder it started in.
    bool RunActive() const;
    // The failed files of the last run can go back into the queue: there are some, not queued
    // again yet, and no run is active.
    bool CanRequeueFailedFiles() const;
    // The failed files of the last run go to the end of the queue, in the order they failed.
    void RequeueFailedFiles();
    // A file the run left as it was because its target existed (a rule or an answer skipped it),
    // with both sizes. A text transfer changes line ends on the way, so its sizes count as equal.
    struct TSkippedFile {
        std::string remotePath, localPath;
        std::int64_t remoteSize = 0, localSize = 0;
        bool sameSize = false;
    };
    const std::vector<TSkippedFile>& SkippedExistingFiles() const { return skippedExisting_; }

    // ---- progress of a run: the status bar's transfer display and the watch over the file -----
    bool TransferDisplayShown() const { return transferDisplayShown_; }
    const TProgressView& FileProgress() const { return fileProgress_; }
    bool TransferTimerRunning() const { return transferTimer_ != 0; }
    // One tick of the transfer timer at the tick count now: the display changes once per elapsed
    // second of the file, and a hung or stalled transfer is given up.
    void TransferTimerTick(std::uint32_t now);
    // The run in progress rebuilds its connection and goes on (or ends, with thenEnd).
    void RebuildRunConnection(bool thenEnd);

    // ---- the transfer queue: a view passes its selection, then gives the command ---------------
    void QueueSelect(const std::vector<size_t>& rows);
    // The rows the view shows selected in a pane (remote, else local).
    void SelectPaneRows(bool remote, const std::vector<size_t>& rows);
    // The selected rows of a pane go to the end of the queue (downloads from the remote pane,
    // uploads from the local pane); rows a queue file could not hold are left out with a log line.
    void AddSelectionToQueue(bool remote);
    // Files and folders dropped from the desktop onto the queue become uploads.
    void QueueFilesDropped(const std::vector<std::string>& paths);
    // One entry at the end of the queue (a script's or a queue file's); an entry a queue file
    // could not hold is refused with a log line.
    void Enqueue(const TQueueEntry& entry);

    // ---- transfers from the panes (PaneTransfers.cpp) ---------------------------------------
    // Downloads (remote) or uploads the pane's selection at once, into the named folder of the
    // other pane's directory when one is given; only while the session is idle.
    void TransferSelection(bool remote, const std::string& intoFolder, TOperationDone done = {});
    // Whether rows dragged from a pane may be dropped on a pane now: onto the other pane (a
    // transfer), or onto a folder row (ontoRow) of their own pane (a move).
    bool PaneTakesRows(bool toRemote, bool fromRemote, long ontoRow = -1) const;
    // The dragged rows are the source pane's selection; ontoRow is the target pane's row under
    // the drop (-1 for none): a folder row there is where they go.
    void RowsDroppedOnPane(bool toRemote, bool fromRemote, long ontoRow);
    // Files from the desktop dropped on the remote pane: uploaded into its directory at once.
    void UploadDroppedFiles(const std::vector<std::string>& paths);
    QueueMenuState QueueMenu() const;
    void QueueDelete();
    void QueueClear();
    void QueueMoveTop();
    void QueueMoveBottom();
    // A row dragged onto another; false when the drop is not allowed.
    bool QueueDrag(size_t from, size_t onto);
    // Asks for the new target of the selected rows (or says why it cannot change now).
    void QueueEditTarget();
    // The counts and bytes of the queue, in a message.
    void QueueInformation();
    // How the save dialog opens: with the session's host data when there is a session.
    TQueueSaveDialogState QueueSaveDialogStart() const;
    // What loading a queue file did.
    struct TQueueFileLoad {
        bool read = false;       // false: nothing was loaded, the queue is as it was
        bool damaged = false;    // lines that are no entries were left out (the log says which)
        bool siteQueue = false;  // told apart by content, whatever the name
        bool connect = false;    // a site-queue file with entries and a host
        std::string problem;     // why it was not read, or not whole
    };
    // Loads a queue file (appended to the queue) or a site-queue file (replacing the queue; its
    // host data goes to the quick-connect fields, and the pending action is set when it asks to
    // connect). A site-queue file is refused, with a message, while a run is active or the session
    // is busy: it would replace the entry in transfer and the server the run goes to.
    TQueueFileLoad LoadQueueFrom(const std::string& path);
    // The load command of quillon-cli and scripts: only loads; fails with the reason when the file
    // could not be read, was refused or was not whole.
    void LoadQueueFileCommand(const std::string& path, TOperationDone done = {});
    // The window's load command and a site-queue file opened with the program: a site-queue file
    // closes any open session, connects to the file's host and runs the queue after the login;
    // once the run has emptied the queue its "HANGUP" and "QUIT" are carried out.
    void RunQueueFile(const std::string& path, TOperationDone done = {});
    // Writes the queue: a site-queue file with the host data of the session's target (connected
    // or not) when the name ends in ".qsq", else a queue file. False, with errorText, when it could
    // not be written (an old file stays whole) or there is no host for a site-queue file.
    bool SaveQueueTo(const std::string& path, std::string& errorText);

    // ---- pane navigation: row is the focused row (-1 for none) ---------------------------------
    void RemoteDoubleClick(long row);
    // Enter on a row: acts only when that row is selected.
    void RemoteEnter(long row);
    void RemoteBackspace();
    // The remote path box: changes to the chosen path.
    void RemotePathChosen(const std::string& path);
    // The parent command of the remote pane: the parent of the path the path box shows.
    void RemoteParent(TOperationDone done = {});
    void LocalDoubleClick(long row);
    void LocalEnter(long row);
    void LocalBackspace();
    void LocalParent();
    // The local path box: false (after telling the user) when the directory cannot be opened.
    bool LocalPathChosen(const std::string& path);

    // ---- viewing and editing files (ViewAndEdit.cpp) ------------------------------------------
    // Edits the chosen file of a pane (the focused file row, else the first selected one): a
    // local one where it is, a remote one fetched into the private folder and stored again when
    // the user confirms.
    void EditFile(bool remote, TOperationDone done = {});
    // Views the selected files of the local pane, or the chosen file of the remote pane.
    void ViewFiles(bool remote, TOperationDone done = {});
    // The viewer ("Viewer"), else the desktop's application, else the built-in editor.
    void ViewLocalFile(const std::string& path);
    // Where fetched files are kept until the program ends.
    const TPrivateFolder& PrivateFolder() const { return privateFolder_; }

  private:
    friend class TRemoteFileOperation;
    // An editor for the extension, else the external editor; false when none started.
    bool LaunchExternalEditor(const std::string& path);
    // The editor on path; true when the user wants it stored again.
    bool EditAndConfirm(const std::string& path);
    // An edited file that could not be stored on the server goes from the private folder (which
    // the program's end empties) to "unsent-edits" in the data directory, and the log says where.
    void KeepUnstoredEdit(const std::string& path);
    void StartRemoteFile(TRemoteFilePurpose purpose, const std::string& name, TOperationDone done);
    void ReportLaunch(bool started, const std::string& program);
    TPrivateFolder privateFolder_;

  public:
    // ---- the pane last used: the commands of its pop-up menu and of the Edit menu -------------
    // The window says which pane has the focus.
    void PaneUsed(bool remote);
    bool ActivePaneRemote() const { return panes_.ActiveRemote; }
    const TQuillListView& ActivePaneView() const { return panes_.Active(); }
    // A click on a pane's column header: the pane is ordered by that column (the same column
    // again reverses the order).
    void PaneColumnClicked(bool remote, int column);
    // Sorts once by name (0), size (1) or date (2), leaving the pane's stored ordering alone.
    void SortActivePane(int column);
    void SortActivePaneByExtension();
    // Every row but the parent row.
    void SelectAllRows();
    void InvertRowSelection();
    // Asks for a mask and adds the matching rows to the selection.
    void GroupSelect();
    // Asks for the pane's filter mask and shows the pane again under it.
    void FilterCommand();
    // Whether folders are filtered too (both panes); the active pane is shown again.
    void ToggleFilterDirectories();
    // Whether the remote pane lists symbolic links; an idle pane with rows is listed again.
    void ToggleShowLinks();
    // The remote pane's refresh: its cached listing is dropped and the server lists it again.
    void RefreshRemoteFromServer(TOperationDone done = {});
    // Deletes every cached listing.
    void FlushListingCache();
    bool HasHistory() const { return history_ && !history_->Items().empty(); }
    void ClearHistory();

    // ---- sites ----------------------------------------------------------------------------------
    // The group the site last chosen from the sites menu belongs to (its position), -1 for none.
    int SiteGroupPosition() const { return siteGroupPosition_; }
    // The sites menu as sites.ini holds it now; empty without a site store.
    std::vector<TSitesMenuGroup> SitesMenu();
    // A site item of the sites menu: closes a session that is open (unless files are being
    // transferred, which is refused with a message) and connects to the site.
    void ConnectToMenuSite(const std::string& caption, int groupPosition);
    // Adding the open session as a site: only a session from a typed address can be added.
    bool CanAddCurrentSite() const;
    // The add-site dialog's OK: the session's address, port and login become the site name in
    // group (whose list stays sorted), and the session's current site. False, with the message in
    // error (empty for an empty name), when the name is refused.
    bool AddCurrentSite(const std::string& group, const std::string& name, std::string& error);
    // The current folders kept as the current site's start folders (in memory until flushed).
    void SaveLocalDirectory();
    void SaveRemoteDirectory();
    // The site store the site manager edits; null without a data directory.
    SiteStore* Sites() { return sites_; }
    // A site chosen in the site manager, or an address the program was started with: an open
    // session is closed (a running transfer refuses, with a message) and the name connects.
    void ConnectToSite(const std::string& name, int groupPosition);
    // The site manager has closed: the next connect reads the address again.
    void SiteManagerClosed() { connectionChanged_ = true; }
    // The target chosen for files given at start: the queue runs there once logged in, the
    // uploads go to its folder, and the program ends when the queue is done.
    void UploadToChosenSite(const std::string& site, const std::string& remoteDirectory,
                            TOperationDone done = {});
    // Edit, shortcut and save-local: the session came from a stored site.
    bool CurrentSiteCommandsUsable() const;
    // "创建快捷方式": a launcher on the desktop that starts the program connected to the current
    // site (or address); says where it is, or why it could not be written.
    void CreateSiteShortcut();
    // "新建窗口": another process of the program, for the current site or the typed address.
    std::vector<std::string> NewWindowArguments() const;
    void OpenNewWindow();
    // How processes of the program are started, and where launchers go (tests replace both).
    using TProgramStarter = std::function<bool(const std::vector<std::string>& argv)>;
    void SetProgramStarter(TProgramStarter starter) { programStarter_ = std::move(starter); }
    void SetDesktopDirectory(std::string folder) { desktopDirectory_ = std::move(folder); }

  private:
    // The program and the arguments another process needs to use this one's data directory.
    std::vector<std::string> ProgramCommand() const;
    TProgramStarter programStarter_;
    std::string desktopDirectory_;

  public:
    // ---- bookmarks of the current site --------------------------------------------------------
    const BookmarkMenu& Bookmarks() const { return bookmarks_; }
    // A session opened from a stored site is open.
    bool SiteSessionRunning() const;
    // Opening the bookmark menu: its items are enabled (and trimmed) for the session as it is.
    void PrepareBookmarkMenu();
    // Asks for a name and bookmarks the current remote directory.
    void AddBookmark();
    // An item of the bookmark menu ("<主目录>" or a bookmark): only an idle session goes there.
    void GoToBookmark(size_t item);
    std::vector<Bookmark> SiteBookmarks() const;
    // The bookmark editor's OK: the site's bookmarks become exactly these, in this order.
    void BookmarksEdited(const std::string& site, const std::vector<Bookmark>& bookmarks);

    // ---- preferences, find and the listing outputs ---------------------------------------------
    // The settings record was read again (the preferences were confirmed): the session takes the
    // changes at once, and the next connection starts from the new defaults.
    void SettingsChanged();
    // Finds text in the pane used last from its first row: the row found is focused and selected
    // alone. False without a hit; find next is usable after a hit.
    bool FindInPane(const std::string& text);
    // Goes on after the focused row (the view's current row, -1 for none); without a further hit
    // it says so and is no longer usable.
    void FindNext(long focusedRow);
    bool FindNextEnabled() const { return findNextEnabled_; }
    // The FTP address of the current remote directory, or of the remote row fileRow in it (-1:
    // the directory).
    std::string CopyUrlText(long fileRow = -1) const;
    // A remote row is selected whose address can be copied.
    bool HasRemoteRowChosen() const;
    // The raw lines of the last listing of the current remote directory.
    std::vector<std::string> LastListing();
    // The header of a saved (or printed) listing: now, the server and the remote directory.
    std::string ListingHeader(bool printed) const;
    // The browse window's rows (listed in browseDirectory) go to the queue as downloads into the
    // current local folder.
    void QueueBrowsedRows(const std::vector<TPaneRowData>& rows,
                          const std::string& browseDirectory);
    // What the window's title names the connection by: the site, else the host.
    const std::string& ConnectionLabel() const { return displayName_; }
    // The loop the session runs on; a second session (the browse window) runs on it too.
    EventLoop& Loop() const { return loop_; }

  private:
    std::string findText_;
    bool findNextEnabled_ = false;
    void ShowFoundRow(bool remote, long row);

  public:
    // ---- file commands of the pane in use (FileCommands.cpp) -----------------------------------
    // Each asks for what it needs (a name, a folder, a mode, a confirmation) and acts on the pane
    // last used: on the server as an operation that lists the folder again at its end, on the
    // local folder at once. done hears how it ended.
    void NewFolder(TOperationDone done = {});
    void RenameFocused(TOperationDone done = {});
    void MoveSelection(TOperationDone done = {});
    // The selection of a pane dropped on one of its own folder rows moves into that folder (asked
    // first, with "ConfirmMove").
    void MoveSelectionInto(bool remote, const std::string& folder, TOperationDone done = {});
    void ChangeDirectoryPrompt(TOperationDone done = {});
    // Starts the chosen local file as a program, with no argument.
    void ExecuteLocalFile(TOperationDone done = {});
    // Remote rows are deleted on the server, folders with all they hold; local rows go to the
    // trash, or with "DeleteOverride" are deleted for good (files only).
    void DeleteSelection(TOperationDone done = {});
    // Asks for a mode and gives it to every selected remote row (SITE CHMOD).
    void ChangeModeOfSelection(TOperationDone done = {});
    // The rows a file command acts on: the selection, or the focused row; never the parent row.
    std::vector<std::string> ChosenNames(bool remote) const;
    bool HasChosenRows(bool remote) const { return !ChosenNames(remote).empty(); }
    // The properties of the focused row of the pane in use; nullopt after telling the user why
    // there are none to show.
    std::optional<TFileProperties> FocusedProperties();
    // The properties dialog's OK with another mode for the file (a remote or a local one).
    void ChangeMode(bool remote, const std::string& name, const std::string& mode,
                    TOperationDone done = {});

    // ---- reporting --------------------------------------------------------------------------
    void LogLine(const std::string& text, int colour);
    // The lines the queue's file and editing functions report, errors in red.
    void LogQueueLines(const TQueueLog& lines);

  private:
    TQueueSaveSource QueueSaveSource() const;
    // The host, port and login the server box leads to (a site, a URL, a typed address).
    std::optional<TSiteQueueHost> TargetHostData() const;
    void KeepAfterRunLines(TSiteQueueHost& host) const;
    bool SiteQueueRefused() const;
    void FinishSiteQueueRun(const TSiteQueueHost& afterRun);
    // The dial-up entry, "HANGUP" and "QUIT" of the site-queue file loaded last.
    TSiteQueueHost siteQueueAfterRun_;
    void QueueSelection(bool remote, const std::string& intoFolder);
    // A double-clicked file row: what the "DoubleClick" setting says.
    void FileRowAction(bool remote);
    void QueueEdited();
    void AddToQueue(const TQueueAddition& addition);

  public:
    void ShowStatus(int number, std::int64_t attempt = 0);
    // Writes error.log for an exception nobody caught, and tells the user; the program goes on.
    void AppException(const std::string& where, const std::string& message);
    std::string ErrorLogPath() const { return dataDirectory_ + "error.log"; }
    // Where unexpected errors are to be reported.
    static constexpr const char* kSupportAddress = "https://quillon.invalid/support";

    // Files and folders dropped from the desktop's file manager onto a list, as local paths (the
    // queue takes them, the remote pane uploads them).
    enum class TDropTarget { RemotePane, Queue };
    void FilesDropped(TDropTarget target, const std::vector<std::string>& paths);
    // The remote pane takes dropped files only while the session is idle.
    bool RemoteAcceptsDrops() const { return State == ssIdle; }

    // What the next login (or the one under way) does once logged in: run or resume the queue.
    TPendingAction PendingAction() const { return pendingAction_; }

    // ---- operations ----------------------------------------------------------------------------
    // The operations running in the session, the outermost first.
    const TOperationStack& Operations() const { return operations_; }
    // Starts a command's operation when none runs; done hears its one result. False (nothing
    // started) while another operation runs.
    bool RunOperation(std::unique_ptr<TOperation> operation, TOperationDone done = {});
    // The one entry for commands, whoever gives them (menus, toolbar, pop-ups, quillon-cli, and
    // the script runner and the inter-process channel with theirs): runs the command table's row
    // of that name with its arguments when its rule allows it now. done hears the result exactly
    // once, from the event loop: a command that finishes at once succeeds at once, one that
    // cannot run now fails with why.
    void Execute(std::string_view command, const TCommandArguments& arguments = {},
                 TOperationDone done = {});
    // Changes the remote directory to path (absolute, or relative to the current one).
    void ChangeRemoteDir(const std::string& path, TOperationDone done = {});
    // Queues the remote file or folder at path (absolute, or relative to the current directory),
    // listing its folder first to learn which it is; fails when it names nothing.
    void QueueRemotePath(const std::string& path, TOperationDone done = {});
    // Queues local files and folders for upload into the remote directory; fails, naming them,
    // when some of them do not exist (the others are queued).
    void QueueLocalPaths(const std::vector<std::string>& paths, TOperationDone done = {});

  private:
    // Tells done, from the loop, how a command that ran no operation ended.
    void Report(TOperationDone& done, TOperationResult result);
    // Tells done that the command it waits for did not start, and why.
    void Refuse(TOperationDone& done, std::string why);
    friend class TListOperation;
    friend class TQueueRemotePathOperation;
    friend class TLoginOperation;
    friend class TConnectOperation;
    friend class TChangeDirOperation;
    friend class TRunOperation;
    friend class TQueueRunOperation;
    friend class TQueueEntryOperation;
    friend class TDirectDownloadOperation;
    friend class TReconnectWaitOperation;
    friend class TReconnectOperation;
    friend class TRemoteCommandsOperation;
    friend class TRemoteDeleteOperation;
    TOperationStack& operations_ = session_.Operations;
    TPendingAction pendingAction_ = paNone;
    // Where a session goes when its outermost operation has ended.
    void OperationsEnded();
    // What a login has settled about the session: its name, caption and start directory.
    void LoggedIn();
    // The connect routine: the client's settings from the fields, the site or the URL. A success
    // when the connection may start, else why not (logged already); the caller closes the session.
    // Lists the current remote directory as an operation of its own.
    void ListRemote(bool always);
    void ChangeRemoteDirectory(TDirectoryMove move, const std::string& directory = {},
                               TOperationDone done = {});
    void FTPFtpQuit();
    // The single command just completed was refused: DELE, RMD, MKD and SITE leave the engine's
    // Success alone, so the final reply tells.
    bool LastCommandRefused() const {
        return !FTP.Success() ||
               (!lastReply_.empty() && (lastReply_[0] == '4' || lastReply_[0] == '5'));
    }
    // The local side of the file commands.
    void MoveLocalRows(const std::vector<std::string>& names, const std::string& folder,
                       TOperationDone& done);
    void DeleteLocalRows(const std::vector<std::string>& names, TOperationDone& done);
    const TQuillListView& PaneView(bool remote) const {
        return remote ? panes_.RemoteView : panes_.LocalView;
    }
    // The connection was lost with a fatal error: the session waits to connect again (status, no
    // connection, the transfer display reset). waitForRedialler: the long wait.
    void EnterRestartPending(bool waitForRedialler);
    void StartIdleTimer();
    void StopIdleTimer();
    void IdleTimerTimer();
    // A queue run has ended by itself (not cancelled): the completion action follows.
    void QueueRunCompleted();
    void CompleteRun(int action);
    void HangUpForCompletion();
    // The file in progress is given up after its transfer broke off too often: what came of it
    // stays for a later resume, and it counts as failed. True when the run has nothing left.
    bool GiveUpFileInProgress(const std::string& line);
    void FTPFtpInfo(FtpInfo info, const std::string& addinfo);
    void FTPFtpError(FtpError error, const std::string& addinfo);
    // A transfer that ended with a local file's error alone: its end, as the engine's completion
    // would have reported it.
    void PostLocalFileEnd(TEngineEvent event);
    // Runs a call from the event loop, never inside the engine's handling of a reply (a window
    // shown or closed, a caller told of a result); dropped when the controller has gone.
    void PostToView(std::function<void()> call);
    // The one place that tells the server the session ends: written at once, since the connection
    // is closed right after and a command held back would never go.
    void SendQuit();
    // Turns off calls posted for this controller when it goes.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // The client's current directory with its trailing separator ("/" before the server said).
    std::string CurrentRemotePath() const;
    // A remote command of its own (a directory change): busy, with its status text.
    void BeginRemoteCommand();
    // Changes back to where the current directory was entered through a link; false when it was
    // not entered through one.
    bool ReturnThroughLinkTrail();
    // False (after telling the user) when the directory cannot be opened.
    bool EnterLocalDirectory(std::string directory);
    void ServerMessageStep(FtpInfo info, const std::string& addinfo);
    void LoadGlobalDefaults();
    // The session's remote filter (the site's "RemoteFilter") and the link setting for the pane.
    void ApplySessionFilters();
    bool SiteBranch(const std::string& siteName);
    void UrlBranch(const std::string& text, std::string& initialDirectory);
    void KeepTypedFields(QuickConnectFields& fields) const;
    // The stored site without a host that the server text names (whole, or before ":" and "/").
    std::string HostlessSiteName(const std::string& text, const std::string& siteName) const;
    void SelectRoute(std::uint16_t port);
    TOperationResult ConnectRoutineSteps();
    // The error to log when the route lacks a host (or a proxy lacks its address), else null.
    const char* MissingHost() const;

    // The queue run's part of the controller (TransferRun.cpp); the run's steps are operations
    // (QueueRunOperation.cpp). resumed: a batch an interruption stopped goes on.
    void RunQueue(bool resumed, TOperationDone done = {});
    void StartRun(bool resumed);
    // Prepare the head entry's transfer and start it, unless a rule skips it (it has then left the
    // queue) or the user cancels the run.
    TEntryStart DownloadHead(bool resumedBatch);
    TEntryStart UploadHead(bool resumedBatch);
    // The head folder entry, listed, is replaced by the entries of its rows.
    void ExpandRemoteFolder();
    // rows: what the folder held when its entry started.
    void ExpandLocalFolder(const std::vector<TFolderRow>& rows);
    std::vector<TFolderRow> LocalFolderRows(const std::string& folder) const;
    void RemoveHead();
    // Logs the skip and takes the head entry from the queue.
    void SkipHead(const std::string& word, const std::string& text);
    // A folder entry the skip list names is skipped (true).
    bool SkippedFolder(const TQueueEntry& entry);
    // The bookkeeping of a file's end: log, failures, statistics, dates. transferred: the
    // transfer's own verdict (a file whose final reply never came is taken as transferred); a
    // download shorter than its known size is incomplete whatever the server said.
    TFileEnd FileEnded(bool upload, bool transferred);
    // A binary download shorter than the size the listing or the server gave (logged).
    bool DownloadCameShort();
    bool RunEndsAwayFromBase() const;
    // The end of a run apart from where the session goes next.
    void CloseRun();
    // The queue run a login was to start (a URL naming a file, a site-queue file, a restart).
    void KeepRestartFileCurrent();
    // Writes the restart file for the run, unless it holds a batch this session did not take
    // over (an earlier program's, not yet resumed): that one is never overwritten.
    void WriteRestartFile();
    // The run's batch is done: its restart file goes (one this session does not own stays).
    void DropRestartFile();
    // The restart file is this session's to rewrite and delete: written by one of its runs, or
    // the interrupted batch it resumed.
    bool restartFileOwned_ = false;
    bool foreignBatchNoted_ = false;
    void StopRestartFileWrites();
    EventLoop::TimerId restartWriteTimer_ = 0;
    bool restartFileStale_ = false;  // the queue moved on since the restart file was written
    // requeueable: the entry at the head of the queue (or the file outside it) has left the queue
    // for good and can be queued again.
    void CountFailure(const std::string& remotePath, bool requeueable = true);
    // Whether the run goes on with the existing target (resume set in ResumePos), or the entry is
    // skipped (it has left the queue) or the run cancelled.
    TEntryStart ResolveDuplicate(bool upload, std::int64_t targetSize,
                                 const std::string& targetDate, bool resumedBatch);
    // The transfer display (TransferDisplay.cpp).
    void ShowTransferDisplay();
    void HideTransferDisplay();
    void ResetFileProgress();
    void StartTransferTimer();
    void StopTransferTimer();
    void FileSizeReported(const std::string& sizeText);
    // The file in progress was asked for by itself, not by the queue.
    bool FileOutsideQueue() const;
    bool transferDisplayShown_ = false;
    TProgressView fileProgress_;
    std::uint32_t lastShownSecond_ = 0;
    TTransferWatch transferWatch_;
    EventLoop::TimerId transferTimer_ = 0;
    // The bytes of the file in progress that the queue's totals do not hold: its whole size when
    // its entry has none (the listing, the local file or the opening reply gave it), else what
    // the opening reply added.
    std::int64_t sizeOutsideQueue_ = 0;
    bool haltRequested_ = false;
    TSessionState state_ = ssStarting;
    IniFile* settingsFile_ = nullptr;
    EventLoop& loop_;
    TUserInterface& ui_;
    Settings& settings_;
    // The transfer log that failed once; it stays off for the rest of the program's run.
    std::string transferLogGivenUp_;
    std::string fileStartTime_;  // the start of the file in progress, for the log
    void LogTransfer(bool upload, bool complete);
    SiteStore* sites_;
    ConnectionHistory* history_;
    std::string dataDirectory_;
    bool siteDirect_ = false;
    // ---- the controller's own state: operations reach it as friends, front ends through the
    // methods above.
    TFTPclient& FTP = session_.Client;
    TConsoleStore console_;
    TPanes panes_;
    TTransferQueue queue_;
    std::string currentSite_;
    std::string displayName_;
    bool connectionChanged_ = true;
    SessionSettings sessionOptions_;
    std::string localDirectory_;
    std::string remoteDirectory_;
    std::string transferModeText_ = quillon::TransferModeText(settings_.transferMode);
    bool keepAliveTicked_ = false;  // the keep-alive menu item
    EventLoop::TimerId idleTimer_ = 0;
    TIdleCounter idleCounter_;
    int completionAction_ = 0;
    std::vector<std::string> serverMessages_;
    // The history entry the server box shows, when one was chosen (its stored password stands
    // behind "********").
    QuickConnectFields Fields{"", "", "", "21", ""};
    int SelectedHistory = -1;
    std::string refusedStartDirectory_;
    std::string refusedStartReply_;
    bool lastListingSucceeded_ = false;
    std::vector<TLinkTrailEntry> linkTrail_;
    int siteGroupPosition_ = -1;
    BookmarkMenu bookmarks_;
    // The run in progress: the folders it started in ("~/" in a remote target stands for
    // remoteBase_), the duplicate answer for the rest of the run (1 skip all, 2 overwrite all),
    // and its failures.
    std::string remoteBase_, localBase_;
    int duplicateAnswer_ = 0;
    bool moveAfterUpload_ = false;
    std::int64_t currentFileSize_ = 0;
    int runFailures_ = 0;
    std::vector<TFailedFile> failedFiles_;
    std::vector<TSkippedFile> skippedExisting_;
    // What went wrong since the entry in progress started: the server's last refusal and the
    // last error logged. A failed entry is reported with the first, else the second.
    std::string entryRefusal_, entryError_;
    // The entry at the head of the queue starts: what went wrong before is not its reason.
    void EntryStarting();
    std::string EntryFailureReason() const;
    // The head entry was skipped because its target exists (targetSize: the existing target's).
    void NoteSkippedExisting(bool upload, std::int64_t targetSize);
    // The quick fields typed since the server text was last set.
    struct TTypedFields {
        bool user = false, password = false, port = false;
    } typedFields_;
    // Lists the remote pane again (from the cache when it holds the directory) when it shows rows
    // and the session is idle, so that changed rules take effect.
    void ShowRemoteAgain();
    std::string lastReply_;
    // The server's last refusal (a 4xx or 5xx reply): why a command failed, even when the engine
    // asked something else after it.
    std::string lastRefusal_;
};

}  // namespace quillon
