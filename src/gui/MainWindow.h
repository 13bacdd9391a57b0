#pragma once
// The main window: a thin view over the application controller (TfrmMain). Every decision is the
// controller's; the window forwards the user's input to it and redraws what it reports.
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/GuiUserInterface.h"
#include "settings/WindowLayout.h"

class QAbstractItemView;
class QAction;
class QDropEvent;
class QComboBox;
class QListView;
class QStackedWidget;
class QSystemTrayIcon;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QPushButton;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeView;

namespace quillon {

struct TCommand;
enum class TCommandMenu;
enum class TViewAction;

class ConnectionHistory;
class EventLoop;
class IniFile;
class PaneItemModel;
class QueueItemModel;
class ProgressPanel;
class SiteStore;
class TfrmMain;
class TfrmSite;
class TQuillListView;
class TWinConsole;
struct Settings;
struct TDraggedRows;

class MainWindow final : public QMainWindow {
    Q_OBJECT

  public:
    // The window shows controller and hears from it through ui, which it attaches to itself;
    // both outlive the window (the program's main() owns them). history may be null.
    MainWindow(TfrmMain& controller, GuiUserInterface& ui, Settings& settings,
               ConnectionHistory* history, QWidget* parent = nullptr);
    ~MainWindow() override;

    TfrmMain& Controller() { return *controller_; }
    PaneItemModel& LocalModel() { return *localModel_; }
    PaneItemModel& RemoteModel() { return *remoteModel_; }
    QComboBox* ServerBox() const { return txtFTPServer_; }
    QLineEdit* UserBox() const { return txtUser_; }
    QLineEdit* PasswordBox() const { return txtPass_; }
    QLineEdit* PortBox() const { return txtPort_; }
    QPushButton* ConnectButton() const { return btnConnect_; }
    QPushButton* DisconnectButton() const { return btnDisconnect_; }
    QPushButton* AbortButton() const { return btnAbort_; }
    TWinConsole* LogView() const { return console_; }
    QTreeView* LocalPane() const { return localPane_; }
    QTreeView* RemotePane() const { return remotePane_; }
    QComboBox* LocalPathBox() const { return localPathBox_; }
    QComboBox* RemotePathBox() const { return remotePathBox_; }
    QLabel* LocalCountPanel() const { return localCount_; }
    QLabel* RemoteCountPanel() const { return remoteCount_; }
    QSplitter* PaneSplitter() const { return panes_; }
    QSplitter* ConsoleSplitter() const { return vertical_; }
    QSplitter* QueueSplitter() const { return bottom_; }
    QTreeView* QueueView() const { return queue_; }
    QueueItemModel& QueueModel() { return *queueModel_; }
    // The queue's pop-up menu; its items are named after the commands (queDelete, ...).
    QMenu* QueuePopupMenu() const { return queueMenu_; }
    // Asks for a queue file to open: title and Qt filter; an empty answer means cancelled.
    using QueueFileChooser =
        std::function<QString(QWidget* parent, const QString& title, const QString& filter)>;
    // Replaces the native open dialog (tests answer without one).
    void SetQueueFileChooser(QueueFileChooser chooser);
    QToolBar* ToolBar() const { return toolbar_; }
    // A pane's pop-up menu; its items are named after the commands.
    QMenu* PanePopupMenu(bool remote) const { return remote ? remoteMenu_ : localMenu_; }
    // The groups-and-sites menu of the "FTP 服务器" button, as sites.ini holds it now.
    QMenu* SitesPopupMenu() const { return groupMenu_; }
    void RebuildSitesMenu();
    // The site manager, on the current site with editCurrent ("编辑当前站点"); connects to the
    // site it was left with. A hook sees each site dialog before it is shown (tests work it there).
    void OpenSiteManager(bool editCurrent);
    using SiteDialogHook = std::function<void(TfrmSite&)>;
    void SetSiteDialogHook(SiteDialogHook hook) { siteDialogHook_ = std::move(hook); }
    // The target-site chooser for files given at start; true when a site was chosen.
    bool ChooseTargetSite();
    // The bookmark menu, with its items for the session as it is (as each time it opens).
    QMenu* BookmarksMenu() const { return bookmarksMenu_; }
    void PrepareBookmarksMenu();
    // The count panels under the panes ("ShowInfoPanel").
    bool InfoPanelShown() const;
    QListView* LocalIconView() const { return localIcons_; }
    QListView* RemoteIconView() const { return remoteIcons_; }

    // The pane's view style: large icons, small icons, list or details.
    static constexpr int kViewLargeIcons = 0;
    static constexpr int kViewSmallIcons = 1;
    static constexpr int kViewList = 2;
    static constexpr int kViewDetails = 3;
    void SetViewStyle(bool remote, int style);
    int ViewStyle(bool remote) const;

    // Lays the window out from section "Setup" of file and keeps file to store the layout in when
    // the window closes. firstRun: no settings file existed, so the panes split at half width.
    void RestoreLayout(IniFile& file, bool firstRun);
    // The display preferences: font, pane headers, full-row selection, mixed ordering.
    void ApplySettings(const Settings& settings);
    // Every log line, each followed by CR LF.
    QString LogText() const;
    QString StatusPanel(int panel) const;
    QString ApplicationTitle() const { return applicationTitle_; }
    // The settings in memory and the file they are kept in (null until RestoreLayout).
    Settings& SettingsValues() { return *settings_; }
    IniFile* SettingsFile() { return layoutFile_; }

    // The status bar: two panels when no files are being transferred, four during a run (activity,
    // progress bar, elapsed time, time left).
    void ShowTransferDisplay();
    void HideTransferDisplay();
    bool TransferDisplayShown() const { return transferDisplay_; }
    // Empties the progress bar and panels 1 to 3 before the next file.
    void ResetFileProgress();
    // Panels 1 to 3 of the transfer display.
    void ShowFileProgress(int percent, const QString& rateText, const QString& elapsed,
                          const QString& timeLeft);
    ProgressPanel* Progress() const { return progress_; }
    QLabel* StatusLabel(int panel) const {
        return panel >= 0 && panel < 4 ? statusLabels_[panel] : nullptr;
    }

    // Called by the user-interface object for the controller's notifications.
    void SetStatusPanel(int panel, const QString& text);
    // The quick-connect fields the connect routine rewrote.
    void ShowRewrittenFields();
    void ReloadQueue();
    void ShowTransferMode();
    void LocalFilled();
    void RemoteFilled();
    void SetApplicationTitle(const QString& title);
    void AppendLastLogLine();
    void ClearLogView();
    void UrlClicked(const std::string& url);
    // The controller ordered a pane's rows again or changed its selection.
    void PaneRowsChanged(bool remote);
    void HistoryChanged() { ReloadHistory(); }
    // The enabling rules of the quick-connect buttons, from the controller's state; run on every
    // state change and after the user edits the server box.
    void UpdateControls();

    // ---- the notification area and the clipboard (TrayAndClipboard.cpp) ----------------------
    // The window hides into the notification area (with "Hide", minimising does too) and comes
    // back from its icon: double-click, or "恢复" of the icon's menu. Without a notification area
    // there would be no way back, so the window is only minimised then.
    void HideToTray();
    void RestoreFromTray();
    bool HiddenToTray() const { return hiddenToTray_; }
    QSystemTrayIcon* TrayIcon() const { return tray_; }
    QMenu* TrayMenu() const { return trayMenu_; }
    // Whether the desktop shows a notification area now (panels come and go); tests name one.
    void UseTrayAvailability(std::function<bool()> available) {
        trayAvailable_ = std::move(available);
    }
    // The icon's tip: the application title, at most 63 characters.
    static QString TrayTip(const QString& title);
    // The clipboard changed; copiedHere: while this program was the active one.
    void ClipboardChanged(bool copiedHere);
    // ---- preferences, find, the listing outputs and the browse window (MainWindowListing.cpp)
    // Shows the preferences; OK stores them and the program runs on them at once.
    void ShowPreferences();
    // The save dialog of the listing (an empty name: cancelled) and the print dialog (false:
    // cancelled); tests replace the desktop's dialogs.
    using SaveFileChooser =
        std::function<QString(QWidget* parent, const QString& title, const QString& filter)>;
    using PrintSetup = std::function<bool(QPrinter& printer)>;
    void SetListingDialogs(SaveFileChooser save, PrintSetup print);
    // Prints the last remote listing to printer, as text in the log's font at 12 points.
    void PrintListingTo(QPrinter& printer);

  private:
    void RunListingAction(TViewAction action);
    void FindInPane(bool next);
    void CopyUrl(bool withFile);
    void SaveListing();
    void ShowRawListing();
    void PrintListing();
    void BrowseServer();
    SaveFileChooser saveListingChooser_;
    PrintSetup printSetup_;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Enter and Backspace in the panes.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    bool FilterEvent(QObject* watched, QEvent* event);
    void BuildQuickConnectBar();
    void NameQuickConnectControls();
    void BuildPanes();
    void BuildStatusBar();
    // Shows the controller's quick-connect fields (typing a server clears user and password).
    void ShowFields();
    void ReloadHistory();
    // Column widths fitted to the rows, never below the columns' minimum widths.
    void AutoSizeColumns(QTreeView* pane, const TQuillListView& view);
    // Widens the name column so that the columns fill the list.
    void FitNameColumn(QTreeView* pane);
    void ShowLocalPathBox();
    void ShowRemotePathBox();
    // Copies the pane's selection into the controller's list, then shows the selection form.
    void PaneSelectionChanged(QTreeView* pane, const TQuillListView& view, QLabel* panel);
    void PaneDoubleClicked(QAbstractItemView* pane);
    // Files dragged in from the file manager onto the remote pane or the queue, and rows dragged
    // onto the queue; true when the event was one of those.
    bool DropEvent(QObject* watched, QEvent* event);
    bool FileDropEvent(bool toQueue, QDropEvent* drop);
    bool RowsDropEvent(const TDraggedRows& rows, QDropEvent* drop);
    bool QueueRowDropped(const TDraggedRows& rows, QDropEvent* drop);
    // Rows of one pane dropped on the other (viewport: the target list's) start a transfer.
    bool PaneRowsDropEvent(bool toRemote, QWidget* viewport, const TDraggedRows& rows,
                           QDropEvent* drop);
    // The pane shows exactly rows as selected, so the controller queues what was dragged.
    void SelectPaneRows(QTreeView* pane, const std::vector<int>& rows);
    void BuildMenus();
    void BuildToolbar();
    void BuildTray();
    // The properties dialog of the focused row; a changed mode goes to the controller.
    void ShowProperties();
    void WatchClipboard();
    // The one action of a command, shared by the menu bar, the toolbar and pop-up menus.
    QAction* CommandAction(const TCommand& command);
    void AddCommands(QMenu* menu, TCommandMenu which);
    // Enables every command's action by its rule.
    void UpdateCommands();
    void RunCommand(const TCommand& command);
    void RunViewAction(TViewAction action);
    void NameWindowParts();
    void BuildPaneMenus();
    void ShowPaneMenu(bool remote, QAbstractItemView* list, const QPoint& position);
    void BuildSitesButton();
    void BuildBookmarksMenu(QMenu* menu);
    void EditBookmarks();
    void AddCurrentSite();
    bool ViewSwitchChecked(TViewAction action) const;
    void ToggleViewSwitch(TViewAction action);
    void SetInfoPanelShown(bool shown);
    void BuildQueueView();
    void BuildQueueMenu();
    void ShowQueueMenu(const QPoint& position);
    // Enables the pop-up menu's items by the controller's rules for the view's selection.
    void UpdateQueueMenu();
    // The view's selection goes to the controller first, and comes back from it afterwards.
    void RunQueueCommand(const std::function<void(TfrmMain&)>& command);
    std::vector<size_t> QueueViewSelection() const;
    void RestoreQueueSelection();
    void SaveQueue();
    void LoadQueue();
    void LocalPathChosen(int index);
    void RemotePathChosen(int index);
    void SaveLayout();
    // Panel widths follow the window and, outside a run, the local pane.
    void LayoutStatusBar();
    void ApplySplitterSizes();

    GuiUserInterface& ui_;
    ConnectionHistory* history_;
    TfrmMain* controller_;
    QPushButton* btnServerList_ = nullptr;
    QToolButton* pnlTransferMode_ = nullptr;
    // Focus moves while the window's widgets are destroyed; the watch ends before that.
    QMetaObject::Connection focusWatch_;
    QComboBox* txtFTPServer_ = nullptr;
    QLineEdit* txtUser_ = nullptr;
    QLineEdit* txtPass_ = nullptr;
    QLineEdit* txtPort_ = nullptr;
    QPushButton* btnConnect_ = nullptr;
    QPushButton* btnDisconnect_ = nullptr;
    QPushButton* btnAbort_ = nullptr;
    PaneItemModel* localModel_ = nullptr;
    PaneItemModel* remoteModel_ = nullptr;
    QTreeView* localPane_ = nullptr;
    QTreeView* remotePane_ = nullptr;
    QComboBox* localPathBox_ = nullptr;
    QComboBox* remotePathBox_ = nullptr;
    QLabel* localCount_ = nullptr;
    QLabel* remoteCount_ = nullptr;
    QSplitter* panes_ = nullptr;
    QSplitter* vertical_ = nullptr;
    QSplitter* bottom_ = nullptr;
    QTreeView* queue_ = nullptr;
    QueueItemModel* queueModel_ = nullptr;
    QMenu* queueMenu_ = nullptr;
    QMenu* localMenu_ = nullptr;
    QMenu* remoteMenu_ = nullptr;
    QMenu* groupMenu_ = nullptr;
    SiteDialogHook siteDialogHook_;
    QMenu* bookmarksMenu_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    std::vector<std::pair<const TCommand*, QAction*>> commandActions_;
    QueueFileChooser queueFileChooser_;
    // Set while the view's selection is being rebuilt from the controller's.
    bool restoringQueueSelection_ = false;
    QListView* localIcons_ = nullptr;
    QListView* remoteIcons_ = nullptr;
    QStackedWidget* localStack_ = nullptr;
    QStackedWidget* remoteStack_ = nullptr;
    TWinConsole* console_ = nullptr;
    IniFile* layoutFile_ = nullptr;
    WindowLayout layout_;
    bool splitPending_ = false;
    Settings* settings_ = nullptr;
    QLabel* statusLabels_[4] = {nullptr, nullptr, nullptr, nullptr};
    ProgressPanel* progress_ = nullptr;
    bool transferDisplay_ = false;
    // The widths the progress panel and panels 2 and 3 have grown to in this run.
    std::array<int, 3> fittedWidths_{};
    // The width the text of the progress panel (0) or of panel 2 or 3 (1, 2) needs.
    int TextWidth(int panel) const;
    QString applicationTitle_;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    bool hiddenToTray_ = false;
    std::function<bool()> trayAvailable_;
};

}  // namespace quillon
