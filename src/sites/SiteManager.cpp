/*
 * Holds the site manager's state as plain fields: the sorted group names, the sorted sites of the
 * selected group, the selected rows, the editor's controls, and the shown and enabled flags the
 * view reads after each call. Opening fills the groups from the store, selects the remembered
 * group, reloads its sites and loads one site into the editor. Every edit goes through Touch,
 * which marks the site changed and recomputes the buttons, and LeaveSite offers or performs the
 * save before anything moves away from the loaded site. Actions that change groups or a group's
 * list write them back to the store and call rebuildSitesMenu_. selection_ holds row numbers into
 * sites_, so each step that sorts or shrinks sites_ rebuilds it by name or clears it.
 */
#include "sites/SiteManager.h"

#include <algorithm>

#include "platform/PasswordScramble.h"
#include "platform/Text.h"
#include "sites/SiteImport.h"
#include "sites/SiteNames.h"
#include "sites/SitesMenu.h"

namespace quillon {

namespace {

// Splits on '\n' and drops one '\r' before it. Because the loop runs while pos <= size, a text
// ending in '\n' yields a last empty line. Example: "a\r\nb\n" gives {"a", "b", ""}, and an empty
// text gives {""}.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        pos = end + 1;
    }
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

// Returns the first match, ignoring ASCII letter case; nullopt when the name is absent.
std::optional<size_t> IndexOf(const std::vector<std::string>& names, std::string_view name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (SameTextAscii(names[i], name)) return i;
    return std::nullopt;
}

// A group's name is part of the section that lists its sites: a "]" or a line break would end
// that section's name early, so such a name could not be read back.
bool GroupNameStorable(std::string_view name) {
    // Bytes of 128 and above pass, so names in a multi-byte encoding are accepted; control bytes
    // and DEL are refused along with the brackets.
    for (unsigned char c : name)
        if (c == ']' || c == '[' || c < 32 || c == 127) return false;
    return true;
}

}  // namespace

void SortNames(std::vector<std::string>& names) {
    // stable_sort keeps names that differ only in letter case in their former order.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return CompareTextAscii(a, b) < 0;
    });
}

// The store and the asker are held by reference, so both must outlive the manager.
TSiteManager::TSiteManager(SiteStore& store, TSiteAsker& asker, bool autoSave,
                           std::function<void()> rebuildSitesMenu)
    : store_(store),
      asker_(asker),
      autoSave_(autoSave),
      rebuildSitesMenu_(std::move(rebuildSitesMenu)) {}

// ---- opening ----------------------------------------------------------------------------------

void TSiteManager::FillGroups() {
    // Groups are sorted before the stored last-group index is applied, so that index counts
    // positions in the sorted list, as Close writes it. With no groups at all, the default group
    // is created and stored.
    groups_ = store_.ReadGroups();
    SortNames(groups_);
    if (groups_.empty()) {
        groups_.push_back(kDefaultGroupName);
        store_.WriteGroups(groups_);
    }
    const int last = store_.ReadLastGroup();
    // A stored index outside the list, -1 included, selects the first group.
    SelectGroup(last >= 0 && last < static_cast<int>(groups_.size()) ? last : 0);
    ReloadSites();
}

void TSiteManager::Open() {
    // Every flag a chooser session may have left set is reset here, since the same object serves
    // both modes.
    chooser_ = false;
    saveShown_ = false;
    connectEnabled_ = false;
    deleteSiteEnabled_ = false;
    editorShown_ = false;
    FillGroups();
    // The remembered site is loaded only when the selected group lists it; otherwise the group's
    // first site is loaded.
    if (auto row = IndexOf(sites_, store_.ReadLastSite()))
        SelectAndLoad(*row);
    else
        LoadFirstSite();
}

void TSiteManager::OpenChooser() {
    chooser_ = true;
    FillGroups();
    // Unlike Open, there is no fallback here: without a remembered site in the group nothing is
    // selected, so ChooseTarget gives nullopt until a click.
    if (auto row = IndexOf(sites_, store_.ReadLastSite())) SelectAndLoad(*row);
}

void TSiteManager::ShowSite(int groupPosition, const std::string& site) {
    // groupPosition is tried first, then every group in list order. A site that no group lists
    // leaves everything unchanged.
    std::vector<int> order;
    if (groupPosition >= 0 && groupPosition < static_cast<int>(groups_.size()))
        order.push_back(groupPosition);
    for (int i = 0; i < static_cast<int>(groups_.size()); ++i) order.push_back(i);
    for (int index : order) {
        // The store's list is checked rather than sites_, because sites_ holds only the selected
        // group.
        if (!IndexOf(store_.ReadGroupSites(groups_[static_cast<size_t>(index)]), site)) continue;
        SelectGroup(index);
        selection_.clear();
        ReloadSites();
        // The site was found in the store's list for this group, so it is also in the reloaded
        // sites_, and the dereference holds.
        SelectAndLoad(*IndexOf(sites_, site));
        return;
    }
}

void TSiteManager::SelectGroup(int index) {
    // Any index outside groups_ becomes -1, which callers test before calling GroupName().
    group_ = index >= 0 && index < static_cast<int>(groups_.size()) ? index : -1;
}

void TSiteManager::ReloadSites() {
    // The reload and sort invalidate row numbers, so the selected names are saved first and mapped
    // to their new rows; names no longer listed drop out.
    std::vector<std::string> selected;
    for (size_t row : selection_)
        if (row < sites_.size()) selected.push_back(sites_[row]);
    sites_ = group_ < 0 ? std::vector<std::string>{} : store_.ReadGroupSites(GroupName());
    SortNames(sites_);
    selection_.clear();
    for (const auto& name : selected)
        if (auto row = IndexOf(sites_, name)) selection_.push_back(*row);
}

void TSiteManager::LoadFirstSite() {
    if (!sites_.empty()) SelectAndLoad(0);
}

void TSiteManager::SelectAndLoad(size_t row) {
    // row must be below sites_.size(); callers pass rows from IndexOf or rows bounded by the list.
    selection_ = {row};
    LoadSite(sites_[row]);
}

// ---- the editor -------------------------------------------------------------------------------

void TSiteManager::ResetEditor() {
    // The mask returns on every reset, so a revealed password is hidden again at the next load.
    passwordMasked_ = true;
    TSiteEditor fresh;
    // These boxes keep what they hold.
    fresh.localFilter = editor_.localFilter;
    fresh.remoteFilter = editor_.remoteFilter;
    fresh.retry = editor_.retry;
    fresh.timeout = editor_.timeout;
    fresh.options.resume = editor_.options.resume;
    fresh.options.useAppe = editor_.options.useAppe;
    fresh.options.disableProxy = editor_.options.disableProxy;
    editor_ = fresh;
}

void TSiteManager::LoadSite(const std::string& name) {
    ResetEditor();
    const SiteRecord site = store_.ReadSite(name);
    editor_.server = site.host;
    // A stored site without a port shows the default 21.
    editor_.port = site.port.empty() ? "21" : site.port;
    editor_.anonymous = site.user.empty();
    editor_.user = site.user;
    // A stored password that is the scramble marker alone marks a site saved with "没有密码" ticked.
    const bool noPassword = site.pass == std::string(1, kScrambleMarker);
    // The password box is filled and save-password ticked when a real password is stored, or for
    // an anonymous site. Otherwise the box is ticked only in the marker case, and a site with no
    // Pass at all loads unticked with an empty box.
    if ((!site.pass.empty() && !noPassword) || editor_.anonymous) {
        editor_.password = UnscramblePassword(site.pass);
        editor_.savePassword = true;
    } else {
        editor_.savePassword = noPassword;
    }
    editor_.account = site.account;
    editor_.localPath = site.localDir;
    editor_.remotePath = site.remoteDir;
    editor_.localFilter = site.localFilter;
    editor_.remoteFilter = site.remoteFilter;
    editor_.retry = site.retry;
    editor_.timeout = site.timeout;
    resume_ = site.resume;
    ShowSiteOptions(site.options, editor_.options);
    editor_.comment = JoinLines(site.comment);
    editor_.name = name;
    changed_ = false;
    // In chooser mode the site is loaded, but the editor and Save stay hidden.
    editorShown_ = !chooser_;
    saveShown_ = !chooser_;
    deleteSiteEnabled_ = true;
    connectEnabled_ = true;
    // A freshly loaded site has nothing to save; UpdateButtons still disables Connect when the
    // site has no server.
    saveEnabled_ = false;
    UpdateButtons();
}

void TSiteManager::UpdateButtons() {
    // Connect needs both a server and a site name. Without them, saveEnabled_ is left as it was.
    if (!editor_.server.empty() && !editor_.name.empty()) {
        connectEnabled_ = true;
        saveEnabled_ = changed_;
    } else {
        connectEnabled_ = false;
    }
}

void TSiteManager::Touch() {
    changed_ = true;
    UpdateButtons();
}

const char* TSiteManager::SavePasswordCaption() const {
    return editor_.password.empty() ? kNoPasswordCaption : kSavePasswordCaption;
}

void TSiteManager::Edit(TSiteField field, const std::string& text) {
    // The array follows TSiteField's order exactly, so the enum value indexes it; a new field must
    // go into both at the same position.
    std::string* boxes[] = {&editor_.server,      &editor_.port,         &editor_.user,
                            &editor_.password,    &editor_.localPath,    &editor_.remotePath,
                            &editor_.comment,     &editor_.account,      &editor_.timeout,
                            &editor_.localFilter, &editor_.remoteFilter, &editor_.retry};
    *boxes[static_cast<size_t>(field)] = text;
    // The local path is often only looked up with the browse button: that alone is no change.
    if (field != TSiteField::LocalPath) Touch();
}

void TSiteManager::SetOptions(const SiteOptionControls& options) {
    editor_.options = options;
    Touch();
}

void TSiteManager::SetAnonymous(bool anonymous) {
    editor_.anonymous = anonymous;
    // Ticking clears user and password; unticking leaves them empty for the user to fill.
    if (anonymous) {
        editor_.user.clear();
        editor_.password.clear();
    }
    Touch();
}

void TSiteManager::SetSavePassword(bool ticked) {
    editor_.savePassword = ticked;
    Touch();
}

SiteRecord TSiteManager::EditorRecord() const {
    SiteRecord site;
    site.host = editor_.server;
    site.port = editor_.port;
    site.user = StoredSiteUser(editor_.user, editor_.anonymous);
    site.pass = StoredSitePassword(editor_.password, editor_.savePassword, editor_.anonymous);
    site.account = editor_.account;
    site.localDir = editor_.localPath;
    site.remoteDir = editor_.remotePath;
    site.localFilter = editor_.localFilter;
    site.remoteFilter = editor_.remoteFilter;
    // resume_ passes through untouched, so saving never alters the stored Resume.
    site.resume = resume_;
    site.retry = editor_.retry;
    site.timeout = editor_.timeout;
    site.options = EncodeSiteOptions(editor_.options);
    // An empty comment stores no lines, whereas SplitLines would give one empty line.
    if (!editor_.comment.empty()) site.comment = SplitLines(editor_.comment);
    return site;
}

TSiteStatisticsView TSiteManager::Statistics() const {
    const SiteStatistics s = store_.ReadStatistics(editor_.name);
    return {DisplayCounter(static_cast<double>(s.connectCount)),
            DisplayLastConnect(s),
            DisplayCounter(s.filesUp),
            DisplayCounter(s.filesDown),
            DisplayCounter(s.bytesUp),
            DisplayCounter(s.bytesDown)};
}

void TSiteManager::ResetStatistics() {
    // With no site loaded there is nothing to reset.
    if (!editor_.name.empty()) store_.ResetStatistics(editor_.name);
}

// ---- saving and leaving -----------------------------------------------------------------------

void TSiteManager::Save() {
    if (editor_.name.empty()) return;
    // On a failed write the error is shown and changed_ stays set, so Save remains enabled for
    // another try.
    if (!store_.WriteSite(editor_.name, EditorRecord())) {
        asker_.Error("无法保存站点 \"" + editor_.name + "\": " + store_.Sites().LastError());
        return;
    }
    changed_ = false;
    UpdateButtons();
}

void TSiteManager::LeaveSite() {
    // Acts only while Save is shown and enabled, which LoadSite and Save leave false until an
    // edit. With autoSave_ set, the site is saved without asking.
    if (!saveShown_ || !saveEnabled_) return;
    if (autoSave_ || asker_.Confirm(kSaveChangesQuestion, false)) Save();
    // Without saving, the edits are dropped: the next load replaces them.
    changed_ = false;
    // The flags are cleared either way, so a second LeaveSite before the next edit asks nothing.
    saveEnabled_ = false;
}

void TSiteManager::HideEditor() {
    // This drops edits without asking, so callers that offer saving call LeaveSite first.
    ResetEditor();
    editorShown_ = false;
    saveShown_ = false;
    saveEnabled_ = false;
    connectEnabled_ = false;
    deleteSiteEnabled_ = false;
    changed_ = false;
}

// ---- groups -----------------------------------------------------------------------------------

void TSiteManager::GroupChosen(int index) {
    // LeaveSite must run before HideEditor, which resets the editor and clears changed_; in the
    // other order the edits could not be offered for saving.
    LeaveSite();
    HideEditor();
    SelectGroup(index);
    selection_.clear();
    ReloadSites();
    LoadFirstSite();
}

void TSiteManager::AddGroup() {
    auto name = AskName("添加站点组", "输入组名");
    if (!name) return;
    // Duplicates are found ignoring letter case, so an existing "Work" refuses "work".
    if (IndexOf(groups_, *name)) {
        asker_.Error("一个名为 \"" + *name + "\" 的组已存在!");
        return;
    }
    if (!GroupNameStorable(*name)) {
        asker_.Error("组名称不能包含下面的任意一个字符: ] [");
        return;
    }
    // The group's list would share its section with that site.
    if (store_.SiteExists("_" + *name + "_")) {
        asker_.Error("组名称 \"" + *name + "\" 与站点 \"_" + *name + "_\" 冲突.");
        return;
    }
    // All checks pass before LeaveSite runs, so a refused name changes nothing.
    LeaveSite();
    groups_.push_back(*name);
    SortNames(groups_);
    store_.WriteGroups(groups_);
    rebuildSitesMenu_();
    // The sort moved the new group, so its position is looked up by name.
    SelectGroup(static_cast<int>(*IndexOf(groups_, *name)));
    // A new group lists no sites, so the list is emptied without reading the store.
    sites_.clear();
    selection_.clear();
    HideEditor();
}

void TSiteManager::DeleteGroup() {
    if (group_ < 0) return;
    const std::string group = GroupName();
    if (!asker_.Confirm("你确定你要删除站点组 \"" + group + "\" 吗? 这个组中的所有站点条目将丢失!",
                        true))
        return;
    // Their statistics stay: a site of the same name may come back.
    for (const auto& site : store_.ReadGroupSites(group))
        if (!store_.HoldsStoreData(site)) store_.Sites().EraseSection(site);
    // The group's list section is removed only after its list was emptied successfully.
    if (store_.WriteGroupSites(group, {})) store_.Sites().EraseSection("_" + group + "_");
    // groups_ is erased by position before SelectGroup(0); with no groups left that gives -1 and
    // an empty site list.
    groups_.erase(groups_.begin() + group_);
    store_.WriteGroups(groups_);
    rebuildSitesMenu_();
    HideEditor();
    SelectGroup(0);
    selection_.clear();
    ReloadSites();
    LoadFirstSite();
}

// ---- sites ------------------------------------------------------------------------------------

std::optional<std::string> TSiteManager::AskName(const char* caption, const char* prompt) {
    auto answer = asker_.InputBox(caption, prompt);
    if (!answer) return std::nullopt;
    // An answer made only of blanks counts as Cancel.
    std::string name(Trim(*answer));
    if (name.empty()) return std::nullopt;
    return name;
}

bool TSiteManager::NameAccepted(const std::string& name) {
    if (auto refusal = NewSiteNameError(store_, name)) {
        // A refusal with empty text still refuses, but without a message box.
        if (!refusal->empty()) asker_.Error(*refusal);
        return false;
    }
    return true;
}

bool TSiteManager::WriteGroupSites() {
    if (group_ < 0) return false;
    // Sorting here reorders sites_, so each caller that keeps a selection maps it back by name
    // afterwards.
    SortNames(sites_);
    return store_.WriteGroupSites(GroupName(), sites_);
}

void TSiteManager::SitesClicked(const std::vector<size_t>& rows) {
    selection_.clear();
    // Rows beyond the list are dropped.
    for (size_t row : rows)
        if (row < sites_.size()) selection_.push_back(row);
    // The chooser's editor is hidden, yet it follows the choice: its remote folder is the upload
    // target.
    if (!editorShown_ && !chooser_) return;
    // Each selected row is loaded in turn, and each LoadSite resets the editor, so the editor ends
    // on the last row.
    for (size_t row : selection_) LoadSite(sites_[row]);
}

void TSiteManager::AddSite() {
    // LeaveSite runs before the group check and the name question, so the shown site's edits are
    // settled even when the add is cancelled.
    LeaveSite();
    if (group_ < 0) {
        asker_.Information(kNoGroupMessage);
        return;
    }
    auto name = AskName("添加站点", "输入站点名");
    if (!name || !NameAccepted(*name)) return;
    ResetEditor();
    editor_.name = *name;
    // The editor keeps only what ResetEditor carries over; resume_ is cleared so the new site does
    // not take the shown site's Resume.
    resume_.clear();
    if (!store_.WriteSite(*name, EditorRecord())) {
        asker_.Error("无法保存站点 \"" + *name + "\": " + store_.Sites().LastError());
        // Clearing the name keeps the editor from pointing at a site that was never stored.
        editor_.name.clear();
        return;
    }
    sites_.push_back(*name);
    WriteGroupSites();
    // WriteGroupSites sorted the list, so the new row is found by name.
    selection_ = {*IndexOf(sites_, *name)};
    changed_ = false;
    editorShown_ = true;
    saveShown_ = true;
    deleteSiteEnabled_ = true;
    saveEnabled_ = false;
    UpdateButtons();
    rebuildSitesMenu_();
}

void TSiteManager::CloneSite() {
    if (group_ < 0 || editor_.name.empty()) return;
    auto name = AskName("克隆站点", "新建站点名称");
    if (!name || !NameAccepted(*name)) return;
    // The record is the editor's current contents, unsaved edits included, while the editor stays
    // on the original site.
    if (!store_.WriteSite(*name, EditorRecord())) {
        asker_.Error("无法保存站点 \"" + *name + "\": " + store_.Sites().LastError());
        return;
    }
    std::vector<std::string> selected;
    for (size_t row : selection_) selected.push_back(sites_[row]);
    sites_.push_back(*name);
    WriteGroupSites();
    selection_.clear();
    // Example: with sites {"b", "c"} and "c" selected at row 1, cloning as "a" sorts the list to
    // {"a", "b", "c"}, so the selection becomes row 2.
    for (const auto& site : selected) selection_.push_back(*IndexOf(sites_, site));
    rebuildSitesMenu_();
}

void TSiteManager::RenameSite() {
    if (group_ < 0 || editor_.name.empty()) return;
    auto name = AskName("重命名站点", "新的名称");
    if (!name) return;
    const std::string old = editor_.name;
    // Another site's name would overwrite that site; a new letter case of the same name is fine.
    if (!SameTextAscii(*name, old) && !NameAccepted(*name)) return;
    // Statistics are read before DeleteSite and written under the new name, so they follow the
    // rename.
    const SiteStatistics statistics = store_.ReadStatistics(old);
    store_.DeleteSite(old);
    editor_.name = *name;
    // The record written is the editor's, so pending edits are saved under the new name and
    // changed_ is cleared.
    store_.WriteSite(*name, EditorRecord());
    store_.WriteStatistics(*name, statistics);
    // The old row is renamed in place; WriteGroupSites then sorts and stores the list.
    if (auto row = IndexOf(sites_, old)) sites_[*row] = *name;
    WriteGroupSites();
    selection_ = {*IndexOf(sites_, *name)};
    changed_ = false;
    UpdateButtons();
    rebuildSitesMenu_();
}

void TSiteManager::LoadNear(size_t firstGone) {
    if (sites_.empty()) return;
    // Example: deleting rows 2 and 4 of six loads row 1; when row 0 went, row 0 of what remains is
    // loaded.
    SelectAndLoad(firstGone > 0 && firstGone - 1 < sites_.size() ? firstGone - 1 : 0);
}

void TSiteManager::DeleteSites() {
    if (selection_.empty() || !asker_.Confirm(kDeleteSitesQuestion, false)) return;
    std::vector<size_t> rows = selection_;
    // Rows are erased from the highest down, so each lower row number still points at its site.
    // Example: rows {3, 1} sort to {1, 3}, and row 3 goes first.
    std::sort(rows.begin(), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        store_.DeleteSite(sites_[*it]);
        sites_.erase(sites_.begin() + static_cast<std::ptrdiff_t>(*it));
    }
    selection_.clear();
    HideEditor();
    WriteGroupSites();
    rebuildSitesMenu_();
    // rows holds the sorted copy, so front() is the first row that went.
    LoadNear(rows.front());
}

void TSiteManager::MoveSites(int targetGroup) {
    // Nothing happens when there is no current group or no selection, or when the target is the
    // current group or outside groups_.
    if (group_ < 0 || targetGroup == group_ || targetGroup < 0 ||
        targetGroup >= static_cast<int>(groups_.size()) || selection_.empty())
        return;
    LeaveSite();
    const std::string& target = groups_[static_cast<size_t>(targetGroup)];
    std::vector<size_t> rows = selection_;
    std::sort(rows.begin(), rows.end());
    // A site the target's list cannot take stays where it is.
    std::vector<size_t> moved;
    for (size_t row : rows)
        if (store_.AppendGroupSite(target, sites_[row])) moved.push_back(row);
    if (moved.empty()) return;
    // Rows are removed from the highest down, as in DeleteSites.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        sites_.erase(sites_.begin() + static_cast<std::ptrdiff_t>(*it));
    selection_.clear();
    WriteGroupSites();
    // The target's list is read back, sorted and stored, so it stays sorted like the lists
    // WriteGroupSites stores.
    std::vector<std::string> targetSites = store_.ReadGroupSites(target);
    SortNames(targetSites);
    store_.WriteGroupSites(target, targetSites);
    rebuildSitesMenu_();
    HideEditor();
    LoadNear(moved.front());
}

void TSiteManager::Import(const std::string& path, int filter) {
    if (group_ < 0) {
        asker_.Information(kNoGroupMessage);
        return;
    }
    // Filter 2 imports an old settings file; any other value is read as a text site list.
    const TSiteImportResult result = filter == 2 ? ImportOldSettingsFile(store_, GroupName(), path)
                                                 : ImportSiteTextFile(store_, GroupName(), path);
    // The reload keeps the selection by name and shows the sites the import added.
    ReloadSites();
    // A site the import updated is shown as it is now, unless the user is editing it.
    if (editorShown_ && !changed_ && IndexOf(sites_, editor_.name)) LoadSite(editor_.name);
    rebuildSitesMenu_();
    // A read or flush error is shown instead of the counts.
    if (!result.error.empty())
        asker_.Error(result.error);
    else
        asker_.Information(ImportCountsMessage(result));
}

// ---- leaving the dialog -----------------------------------------------------------------------

std::optional<std::string> TSiteManager::Connect() {
    // The chooser never connects; its OK goes through ChooseTarget.
    if (chooser_) return std::nullopt;
    LeaveSite();
    // The first selected row wins. With no selection the loaded site's name is used, and an empty
    // name means nothing to connect to.
    std::string name = selection_.empty() ? editor_.name : sites_[selection_.front()];
    if (name.empty()) return std::nullopt;
    return name;
}

void TSiteManager::Exit() {
    LeaveSite();
    rebuildSitesMenu_();
    Close();
}

void TSiteManager::Close() {
    std::string site;
    // The first selected site is remembered. Without a selection, the loaded site is remembered
    // only while the list still holds it, so a deleted site is not.
    if (!selection_.empty())
        site = sites_[selection_.front()];
    else if (IndexOf(sites_, editor_.name))
        site = editor_.name;
    // group_ is stored as a position in the sorted groups_ and may be -1; FillGroups falls back to
    // the first group for any such index.
    store_.WriteLastData(group_, site);
    if (!chooser_) rebuildSitesMenu_();
}

std::optional<TChosenTarget> TSiteManager::ChooseTarget() const {
    if (selection_.empty()) return std::nullopt;
    const std::string& site = sites_[selection_.front()];
    // The remote folder is read from the store, so unsaved edits to the remote path are not handed
    // back.
    return TChosenTarget{site, store_.ReadSite(site).remoteDir};
}

}  // namespace quillon
