#pragma once
// TfrmBrowseServer: the browse window, a view over its own browse session
// (session/BrowseSession.h): the list of the server's directory, the path box, the log of commands
// and replies and a status line. Double-clicking a file puts it into the main window's queue. The
// window deletes itself when closed, and the session tells the server QUIT.
#include <QWidget>
#include <memory>

#include "session/BrowseSession.h"

class QComboBox;
class QLabel;
class QMenu;
class QTreeView;

namespace quillon {

class PaneItemModel;
class TWinConsole;

class TfrmBrowseServer final : public QWidget, public TBrowseListener {
    Q_OBJECT

  public:
    TfrmBrowseServer(TfrmMain& main, const Settings& settings, QWidget* parent = nullptr);
    ~TfrmBrowseServer() override;

    // Connects to the main session's server.
    void Open();
    TBrowseSession& Session() { return *session_; }
    QTreeView* Browse() const { return browse_; }
    QComboBox* PathBox() const { return pathBox_; }
    QLabel* Status() const { return status_; }
    TWinConsole* Console() const { return console_; }
    QMenu* PopupMenu() const { return popup_; }
    // What a message the session reports is shown with; tests answer without a dialog.
    using ErrorShower = std::function<void(const QString& text)>;
    void SetErrorShower(ErrorShower shower) { showError_ = std::move(shower); }

  private:
    void StatusChanged(const std::string& text) override;
    void ConsoleLineAdded() override;
    void RowsChanged() override;
    void ShowError(const std::string& text) override;
    void CloseRequested() override;
    void ViewFile(const std::string& localFile) override;
    void BuildMenus();
    void UpdateMenus();
    std::vector<std::size_t> SelectedRows() const;
    void ChangeDirPrompt();

    std::unique_ptr<TBrowseSession> session_;
    PaneItemModel* model_ = nullptr;
    QTreeView* browse_ = nullptr;
    QComboBox* pathBox_ = nullptr;
    QLabel* status_ = nullptr;
    TWinConsole* console_ = nullptr;
    QMenu* popup_ = nullptr;
    QMenu* commands_ = nullptr;
    bool fillingPathBox_ = false;
    ErrorShower showError_;
};

}  // namespace quillon
