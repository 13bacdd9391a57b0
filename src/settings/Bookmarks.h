#pragma once
// Bookmarks: named remote directories kept per site in stats.dat (numbered list f1.. of the site's
// section, each "name:directory"), and the bookmark menu that offers them while a session opened
// from a site runs.
#include <string>
#include <string_view>
#include <vector>

#include "sites/SiteStore.h"

namespace quillon {

struct Bookmark {
    std::string name;
    std::string directory;

    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

// The name is the text before the first ":", the directory the rest; an entry without ":" is all
// directory.
Bookmark ParseBookmarkEntry(std::string_view entry);
std::string BookmarkEntry(const Bookmark& bookmark);

std::vector<Bookmark> ReadBookmarks(const SiteStore& store, std::string_view site);

// Empty when the name can be stored; otherwise the message to show. A ":" would end the name early
// when the entry is read back, so such names are refused.
std::string BookmarkNameError(std::string_view name);

// The bookmark editor's OK: the site's statistics section is rebuilt with its counters ("BytesUp",
// "BytesDown", "FilesUp", "FilesDown" when they were there, "LastConnect" and "ConnectCount"
// always) followed by the bookmarks as f1..fN in list order. In memory until stats.dat is flushed.
void RewriteBookmarks(SiteStore& store, std::string_view site,
                      const std::vector<Bookmark>& bookmarks);

enum class BookmarkMenuItemKind { Add, Edit, Separator, Home, Bookmark };

struct BookmarkMenuItem {
    BookmarkMenuItemKind kind;
    std::string caption;
    std::string directory;  // where choosing the item goes (Home and bookmarks)
    bool enabled = true;
};

// The menu "书签(&B)": four fixed items ("添加书签(&A)", "编辑书签(&E)", a separator, "<主目录>"),
// then one item per bookmark of the current site.
class BookmarkMenu {
  public:
    static constexpr size_t kFixedItems = 4;

    BookmarkMenu();

    const std::vector<BookmarkMenuItem>& Items() const { return items_; }

    // Drops the bookmark items, then appends one per entry of the site.
    void LoadBookmarks(const SiteStore& store, std::string_view site);
    void TrimToFixedItems();
    // The session's start directory, where "<主目录>" goes; empty disables the item.
    void SetHomeDirectory(std::string directory);

    // Opening the menu: without a site session the bookmark items go; adding and editing need a
    // site session and a known remote directory; "<主目录>" needs a home directory.
    void Prepare(bool siteSession, bool remoteDirectoryKnown);

    // Appends an item for the current remote directory and stores it as the next f entry of the
    // site, written to the file at once. An empty name does nothing (false, no error); a name that
    // cannot be stored, or a file that cannot be written, gives false with the message in error.
    bool AddBookmark(SiteStore& store, std::string_view site, std::string_view name,
                     std::string_view remoteDirectory, std::string& error);

  private:
    std::vector<BookmarkMenuItem> items_;
};

}  // namespace quillon
