/*
 * Reads, writes and offers the per-site bookmarks kept in the statistics store, each as a
 * "name:directory" value under keys f1, f2, ... of the site's section. ParseBookmarkEntry turns
 * stored values into Bookmark pairs, and BookmarkEntry with BookmarkKey turns them back.
 * RewriteBookmarks replaces the whole list while keeping the site's counters. BookmarkMenu holds
 * four fixed items at indices 0 to 3, followed by one item per bookmark. TrimToFixedItems, Prepare
 * and SetHomeDirectory rely on that layout, and AddBookmark derives the next key number from the
 * menu's length, so the menu must hold exactly the site's stored bookmarks for the numbers to
 * match.
 */
#include "settings/Bookmarks.h"

namespace quillon {

namespace {

std::string BookmarkKey(size_t number) {
    std::string key = "f";
    key += std::to_string(number);
    return key;
}

}  // namespace

Bookmark ParseBookmarkEntry(std::string_view entry) {
    size_t colon = entry.find(':');
    // With no colon, an entry such as "/pub" gives an empty name and the directory /pub.
    if (colon == std::string_view::npos) return Bookmark{{}, std::string(entry)};
    // Only the first colon splits, so "docs:/a:b" gives the name docs and the directory /a:b;
    // BookmarkNameError keeps colons out of names.
    return Bookmark{std::string(entry.substr(0, colon)), std::string(entry.substr(colon + 1))};
}

std::string BookmarkEntry(const Bookmark& bookmark) {
    // An empty name is still followed by the colon, so ":/pub" reads back as the same empty-named
    // pair.
    std::string entry = bookmark.name;
    entry += ':';
    entry += bookmark.directory;
    return entry;
}

std::vector<Bookmark> ReadBookmarks(const SiteStore& store, std::string_view site) {
    std::vector<Bookmark> bookmarks;
    for (const auto& entry : store.Stats().ReadList(site, "f"))
        bookmarks.push_back(ParseBookmarkEntry(entry));
    return bookmarks;
}

std::string BookmarkNameError(std::string_view name) {
    if (name.find(':') != std::string_view::npos) return "书签名称不能包含冒号 \":\".";
    return {};
}

void RewriteBookmarks(SiteStore& store, std::string_view site,
                      const std::vector<Bookmark>& bookmarks) {
    IniFile& stats = store.Stats();
    const char* optionalCounters[] = {"BytesUp", "BytesDown", "FilesUp", "FilesDown"};
    std::vector<std::pair<const char*, std::string>> kept;
    for (const char* key : optionalCounters) {
        // Counters that are absent or empty are not written back, so the rebuild adds no keys for
        // them.
        std::string value = stats.ReadString(site, key, "");
        if (!value.empty()) kept.emplace_back(key, std::move(value));
    }
    std::string lastConnect = stats.ReadString(site, "LastConnect", "");
    std::string connectCount = stats.ReadString(site, "ConnectCount", "");
    // ConnectCount is always written, as 0 when it was missing, and LastConnect is written even
    // when it is empty.
    if (connectCount.empty()) connectCount.push_back('0');

    // Erasing the section drops every old f entry, including those past the new list's end, before
    // the new entries are written from f1.
    stats.EraseSection(site);
    for (const auto& [key, value] : kept) stats.WriteString(site, key, value);
    stats.WriteString(site, "LastConnect", lastConnect);
    stats.WriteString(site, "ConnectCount", connectCount);
    for (size_t i = 0; i < bookmarks.size(); ++i)
        stats.WriteString(site, BookmarkKey(i + 1), BookmarkEntry(bookmarks[i]));
}

BookmarkMenu::BookmarkMenu() {
    // Other members address these by index: 0 is Add, 1 is Edit and 3 is Home; Prepare sets their
    // enabled states later.
    items_ = {
        {BookmarkMenuItemKind::Add, "添加书签(&A)", {}, false},
        {BookmarkMenuItemKind::Edit, "编辑书签(&E)", {}, false},
        {BookmarkMenuItemKind::Separator, "-", {}, true},
        {BookmarkMenuItemKind::Home, "<主目录>", {}, false},
    };
}

void BookmarkMenu::TrimToFixedItems() {
    items_.resize(kFixedItems);
}

void BookmarkMenu::LoadBookmarks(const SiteStore& store, std::string_view site) {
    TrimToFixedItems();
    for (auto& bookmark : ReadBookmarks(store, site))
        items_.push_back(BookmarkMenuItem{BookmarkMenuItemKind::Bookmark, std::move(bookmark.name),
                                          std::move(bookmark.directory), true});
}

void BookmarkMenu::SetHomeDirectory(std::string directory) {
    items_[3].directory = std::move(directory);
}

void BookmarkMenu::Prepare(bool siteSession, bool remoteDirectoryKnown) {
    // Without a site session the bookmark items are dropped; with one they stay as loaded.
    if (!siteSession && items_.size() > kFixedItems) TrimToFixedItems();
    // Add and Edit always share one enabled state.
    items_[0].enabled = items_[1].enabled = siteSession && remoteDirectoryKnown;
    items_[3].enabled = !items_[3].directory.empty();
}

bool BookmarkMenu::AddBookmark(SiteStore& store, std::string_view site, std::string_view name,
                               std::string_view remoteDirectory, std::string& error) {
    error.clear();
    // An empty name returns false with error left empty, which callers can tell apart from a
    // refused name.
    if (name.empty()) return false;
    error = BookmarkNameError(name);
    if (!error.empty()) return false;
    // The stored number follows the menu: the first bookmark item is f1.
    size_t number = items_.size() - (kFixedItems - 1);
    items_.push_back(BookmarkMenuItem{BookmarkMenuItemKind::Bookmark, std::string(name),
                                      std::string(remoteDirectory), true});
    store.Stats().WriteString(
        site, BookmarkKey(number),
        BookmarkEntry(Bookmark{std::string(name), std::string(remoteDirectory)}));
    // When flushing fails, the new item stays in the menu and the entry stays in memory; only the
    // false result and the store's message report it.
    if (store.FlushStats()) return true;
    error = store.Stats().LastError();
    return false;
}

}  // namespace quillon
