#pragma once
// The site manager ("站点管理器"): the groups, the sites of the selected group and an editor for
// one site, with every rule of the dialog (what is shown and enabled when, what each button
// writes, every question and refusal). The dialog on screen is a view: it shows this object's
// state after each call and hands it every edit and click. Questions go through TSiteAsker, which
// the dialog answers with message and input boxes and tests answer directly.
//
// The same object in chooser mode serves as the target-site chooser: only the two lists, OK and
// Cancel; OK hands back the chosen site and the remote folder of the site loaded last.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sites/SiteOptions.h"
#include "sites/SiteStore.h"

namespace quillon {

class TSiteAsker {
  public:
    virtual ~TSiteAsker() = default;
    virtual void Error(const std::string& text) = 0;
    virtual void Information(const std::string& text) = 0;
    // Yes (true) or No; warning: a warning rather than a question.
    virtual bool Confirm(const std::string& text, bool warning) = 0;
    // nullopt for Cancel.
    virtual std::optional<std::string> InputBox(const std::string& caption,
                                                const std::string& prompt) = 0;
};

// The editor's controls.
struct TSiteEditor {
    std::string name;  // read-only: the site being edited
    std::string server, port = "21", user, password;
    bool anonymous = true;
    bool savePassword = false;  // "保存密码", or "没有密码" while the password box is empty
    std::string localPath, remotePath;
    std::string comment;  // lines separated by "\n"
    std::string account, timeout, localFilter, remoteFilter, retry;
    SiteOptionControls options;

    friend bool operator==(const TSiteEditor&, const TSiteEditor&) = default;
};

// The editor's text boxes; each edit but the local path's marks the site changed.
enum class TSiteField {
    Server,
    Port,
    User,
    Password,
    LocalPath,
    RemotePath,
    Comment,
    Account,
    Timeout,
    LocalFilter,
    RemoteFilter,
    Retry
};

// The statistics page, as shown.
struct TSiteStatisticsView {
    std::string connects, lastConnect, filesUp, filesDown, bytesUp, bytesDown;
};

// What the chooser's OK hands back.
struct TChosenTarget {
    std::string site;
    std::string remoteDirectory;
};

inline constexpr const char* kSaveChangesQuestion = "保存改变到当前站点吗 ?";
inline constexpr const char* kNoGroupMessage = "在你添加站点前你必须创建一个站点组.";
inline constexpr const char* kDeleteSitesQuestion = "从数据库移除站点吗 ?";
inline constexpr const char* kSavePasswordCaption = "保存密码";
inline constexpr const char* kNoPasswordCaption = "没有密码";

class TSiteManager {
  public:
    // rebuildSitesMenu: the main window's sites menu is to be read again.
    TSiteManager(SiteStore& store, TSiteAsker& asker, bool autoSave,
                 std::function<void()> rebuildSitesMenu);

    // ---- opening ------------------------------------------------------------------------------
    void Open();
    void OpenChooser();
    // "编辑当前站点": after Open, the site is selected and loaded, from the group at
    // groupPosition when it lists the site, else from the first group that does.
    void ShowSite(int groupPosition, const std::string& site);
    bool ChooserMode() const { return chooser_; }

    // ---- state the view shows ---------------------------------------------------------------
    const std::vector<std::string>& Groups() const { return groups_; }
    int SelectedGroup() const { return group_; }  // -1: none
    const std::vector<std::string>& Sites() const { return sites_; }
    const std::vector<size_t>& SelectedSites() const { return selection_; }
    const TSiteEditor& Editor() const { return editor_; }
    const std::string& CurrentSite() const { return editor_.name; }
    bool Changed() const { return changed_; }
    bool EditorShown() const { return editorShown_; }
    bool SaveShown() const { return saveShown_; }
    bool SaveEnabled() const { return saveEnabled_; }
    bool ConnectEnabled() const { return connectEnabled_; }
    bool DeleteSiteEnabled() const { return deleteSiteEnabled_; }
    bool DeleteGroupEnabled() const { return !groups_.empty(); }
    // The site list's pop-up "删除".
    bool DeleteMenuEnabled() const { return !selection_.empty(); }
    // Anonymous greys the user and password boxes and hides the save-password box.
    bool LoginEnabled() const { return !editor_.anonymous; }
    const char* SavePasswordCaption() const;
    bool PasswordMasked() const { return passwordMasked_; }
    TSiteStatisticsView Statistics() const;

    // ---- the user's edits ---------------------------------------------------------------------
    void Edit(TSiteField field, const std::string& text);
    void SetOptions(const SiteOptionControls& options);
    void SetAnonymous(bool anonymous);
    void SetSavePassword(bool ticked);
    // Shift+Ctrl with a right click on the password box: unmasked until the next reset.
    void RevealPassword() { passwordMasked_ = false; }

    // ---- the user's clicks --------------------------------------------------------------------
    void GroupChosen(int index);
    // A mouse press on the site list: the site being left may be saved first.
    void SiteListPressed() { LeaveSite(); }
    // The list's selection after a click, in list order; the last one is loaded.
    void SitesClicked(const std::vector<size_t>& rows);
    void Save();
    void AddGroup();
    void DeleteGroup();
    void AddSite();
    void CloneSite();
    void RenameSite();
    void DeleteSites();
    void MoveSites(int targetGroup);
    void ResetStatistics();
    // The import chooser's file and filter (1 text list, 2 old settings file).
    void Import(const std::string& path, int filter);
    // Connect (or a double click on a site): the name the main window is to connect to; nullopt
    // when nothing is to happen. The dialog closes on a name.
    std::optional<std::string> Connect();
    // Exit (and the close box): the site being left may be saved, then Close.
    void Exit();
    // The dialog closes: its selection is kept for the next opening.
    void Close();
    // The chooser's OK: nullopt when no site is selected.
    std::optional<TChosenTarget> ChooseTarget() const;

  private:
    void FillGroups();
    void SelectGroup(int index);
    void ReloadSites();
    void LoadFirstSite();
    void SelectAndLoad(size_t row);
    void LoadSite(const std::string& name);
    void ResetEditor();
    void UpdateButtons();
    void Touch();
    void LeaveSite();
    void HideEditor();
    SiteRecord EditorRecord() const;
    bool WriteGroupSites();
    // An input box's answer, trimmed; nullopt for Cancel or an empty answer.
    std::optional<std::string> AskName(const char* caption, const char* prompt);
    // The name rules for a new site; refusals are shown.
    bool NameAccepted(const std::string& name);
    const std::string& GroupName() const { return groups_[static_cast<size_t>(group_)]; }
    // After sites left the list: the one above the first that went (or the first) is loaded.
    void LoadNear(size_t firstGone);

    SiteStore& store_;
    TSiteAsker& asker_;
    bool autoSave_;
    std::function<void()> rebuildSitesMenu_;
    bool chooser_ = false;
    std::vector<std::string> groups_;
    int group_ = -1;
    std::vector<std::string> sites_;
    std::vector<size_t> selection_;
    TSiteEditor editor_;
    std::string resume_;  // the loaded site's "Resume", written back unchanged
    bool changed_ = false;
    bool editorShown_ = false;
    bool saveShown_ = false;
    bool saveEnabled_ = false;
    bool connectEnabled_ = false;
    bool deleteSiteEnabled_ = false;
    bool passwordMasked_ = true;
};

// Letter case aside, as the dialog's sorted lists order names.
void SortNames(std::vector<std::string>& names);

}  // namespace quillon
