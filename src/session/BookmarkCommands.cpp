// The bookmark menu of a session opened from a stored site: adding the current remote directory,
// going to a bookmark or to where the session started, and taking over the editor's list.
#include "session/MainForm.h"

namespace quillon {

bool TfrmMain::SiteSessionRunning() const {
    return sites_ && !currentSite_.empty() && State != ssDisconnected && State != ssStarting;
}

void TfrmMain::PrepareBookmarkMenu() {
    // Where a session started means nothing once it has ended.
    if (!Connected()) bookmarks_.SetHomeDirectory({});
    // A session that was connected again without a new connect (the same site) still shows its
    // site's bookmarks, even when a menu opened in between dropped them.
    if (SiteSessionRunning()) bookmarks_.LoadBookmarks(*sites_, currentSite_);
    bookmarks_.Prepare(SiteSessionRunning(), !remoteDirectory_.empty());
}

void TfrmMain::AddBookmark() {
    if (!SiteSessionRunning() || remoteDirectory_.empty()) return;
    // The directory is taken now: the answer may come after the session moved on.
    const std::string site = currentSite_;
    const std::string directory = remoteDirectory_;
    const auto name = ui_.InputBox("添加书签", "书签名称", "");
    if (!name || !sites_) return;
    // The new entry's number follows the items: they must be the site's stored ones.
    bookmarks_.LoadBookmarks(*sites_, site);
    std::string error;
    if (!bookmarks_.AddBookmark(*sites_, site, *name, directory, error) && !error.empty())
        ui_.ShowMessage(MessageKind::Error, error, MessageButtons::Ok);
    ui_.StateChanged();
}

void TfrmMain::GoToBookmark(size_t item) {
    if (item >= bookmarks_.Items().size() || State != ssIdle) return;
    // A copy: the state change below lets the view rebuild the menu's items.
    const std::string directory = bookmarks_.Items()[item].directory;
    if (directory.empty()) return;
    ChangeRemoteDirectory(TDirectoryMove::To, directory);
}

std::vector<Bookmark> TfrmMain::SiteBookmarks() const {
    if (!sites_ || currentSite_.empty()) return {};
    return ReadBookmarks(*sites_, currentSite_);
}

void TfrmMain::BookmarksEdited(const std::string& site, const std::vector<Bookmark>& bookmarks) {
    // The session may have moved to another site while the editor was open: the bookmarks
    // belong to the site they were read from.
    if (!sites_ || site.empty()) return;
    RewriteBookmarks(*sites_, site, bookmarks);
    // The editor's work is kept at once, not only when the program ends.
    sites_->FlushStats();
    if (site == currentSite_) bookmarks_.LoadBookmarks(*sites_, currentSite_);
    ui_.StateChanged();
}

}  // namespace quillon
