#pragma once
// "站点管理器" (TfrmSite): the view of the site manager. Every rule is TSiteManager's; this
// dialog hands it each edit and click and then shows its state again. The same dialog in chooser
// mode ("目标站点") shows only the two lists with OK and Cancel.
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sites/SiteManager.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace quillon {

class TfrmSite final : public QDialog {
    Q_OBJECT

  public:
    enum class Mode { Manage, ChooseTarget };
    // Asks for the file to import: the chosen path (empty: cancelled) and the filter it was chosen
    // with (1 text list, 2 old settings file).
    using ImportChooser = std::function<std::pair<QString, int>(QWidget* parent)>;

    // asker: null for message and input boxes of the dialog's own.
    TfrmSite(SiteStore& store, bool autoSave, std::function<void()> rebuildSitesMenu, Mode mode,
             TSiteAsker* asker = nullptr, QWidget* parent = nullptr);
    ~TfrmSite() override;

    TSiteManager& Manager() { return *manager_; }
    // Replaces the file chooser of Import (tests answer without one).
    void SetImportChooser(ImportChooser chooser) { importChooser_ = std::move(chooser); }
    // After Connect: the site the main window is to connect to.
    const std::optional<std::string>& SiteToConnect() const { return siteToConnect_; }
    // After the chooser's OK.
    const std::optional<TChosenTarget>& Target() const { return target_; }
    // The dialog has closed (Connect, OK, Cancel, Exit or its close box).
    bool Finished() const { return finished_; }
    // Shows the manager's state again (after a call made on Manager() directly).
    void ShowState();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* BuildGeneralPage();
    QWidget* BuildAdvancedPage();
    QWidget* BuildStatisticsPage();
    void BuildLists();
    void BuildButtons();
    void BuildSiteMenu();
    void BuildCommentMenu();
    void ArrangeForChooser();
    QLineEdit* TextBox(const char* name, TSiteField field);
    QCheckBox* ThreeWayBox(const char* name, const char* caption);
    QCheckBox* TwoWayBox(const char* name, const char* caption);
    // Runs a call on the manager, then shows its state.
    void Act(const std::function<void(TSiteManager&)>& call);
    void ShowLists();
    void ShowEditor();
    void ShowButtons();
    void ShowStatistics();
    void OptionsEdited();
    void SitesSelected();
    void SiteDoubleClicked();
    void ConnectClicked();
    void ChooserOk();
    void ImportClicked();
    void BrowseLocalPath();
    void Finish(int result);

    std::unique_ptr<TSiteAsker> ownAsker_;
    std::unique_ptr<TSiteManager> manager_;
    Mode mode_;
    bool showing_ = false;  // the state is being shown: edits are not the user's
    bool finished_ = false;
    ImportChooser importChooser_;
    std::optional<std::string> siteToConnect_;
    std::optional<TChosenTarget> target_;

    QComboBox* GroupList_ = nullptr;
    QListWidget* SiteList_ = nullptr;
    QTabWidget* tabSiteInfo_ = nullptr;
    QLineEdit* txtSiteName_ = nullptr;
    QPushButton* btnRename_ = nullptr;
    QLineEdit* txtServer_ = nullptr;
    QLineEdit* txtPort_ = nullptr;
    QLineEdit* txtUsername_ = nullptr;
    QCheckBox* chkAnonymous_ = nullptr;
    QLineEdit* txtPassword_ = nullptr;
    QCheckBox* chkSavePass_ = nullptr;
    QLineEdit* txtLocalPath_ = nullptr;
    QPushButton* btnBrowse_ = nullptr;
    QLineEdit* txtRemotePath_ = nullptr;
    QPlainTextEdit* SiteMemo_ = nullptr;
    QComboBox* cboServerType_ = nullptr;
    QLineEdit* txtAccount_ = nullptr;
    QLineEdit* txtTimeout_ = nullptr;
    QLineEdit* txtLocalFilter_ = nullptr;
    QLineEdit* txtRemoteFilter_ = nullptr;
    QLineEdit* txtRetry_ = nullptr;
    QCheckBox* chkAntiIdle_ = nullptr;
    QCheckBox* chkLog_ = nullptr;
    QCheckBox* chkShowhidden_ = nullptr;
    QCheckBox* chkRestoreState_ = nullptr;
    QCheckBox* chkUsePasv_ = nullptr;
    QCheckBox* chkUseAppe_ = nullptr;
    QCheckBox* chkRenameExt_ = nullptr;
    QCheckBox* chkResume_ = nullptr;
    QCheckBox* chkSKey_ = nullptr;
    QCheckBox* chkDisableProxy_ = nullptr;
    QComboBox* grpTransMode_ = nullptr;
    QLabel* statistics_[6] = {};
    QPushButton* btnResetStats_ = nullptr;
    QPushButton* btnAddGroup_ = nullptr;
    QPushButton* btnDeleteGroup_ = nullptr;
    QPushButton* btnImportSite_ = nullptr;
    QPushButton* btnAddSite_ = nullptr;
    QPushButton* btnCloneSite_ = nullptr;
    QPushButton* btnDeleteSite_ = nullptr;
    QPushButton* btnConnect_ = nullptr;
    QPushButton* btnExit_ = nullptr;
    QPushButton* btnSave_ = nullptr;
    QMenu* siteMenu_ = nullptr;
    QMenu* moveMenu_ = nullptr;
    QMenu* commentMenu_ = nullptr;
};

}  // namespace quillon
