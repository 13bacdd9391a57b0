/*
 * Tests the bookmarks kept per site in the statistics file. It covers the name:path entry text,
 * the bookmark menu that a SiteStore section is loaded into, adding through that menu, and the
 * editor's rewrite of a site's section. BookmarkMenu keeps kFixedItems leading entries, and
 * LoadBookmarks replaces whatever follows them. Prepare enables items from the two session flags
 * and drops the bookmarks when the first flag is clear. Each fixture test writes its stats.dat
 * into a fresh TempDir and opens a SiteStore on that folder.
 */
#include "settings/Bookmarks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Files.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

class BookmarksTest : public ::testing::Test {
  protected:
    // Opens a store on the temporary folder; calling it again shows what actually reached disk.
    SiteStore Open() const { return SiteStore::InDirectory(dir.path() + "/"); }

    std::vector<std::string> Captions(const BookmarkMenu& menu) const {
        std::vector<std::string> captions;
        for (const auto& item : menu.Items()) captions.push_back(item.caption);
        return captions;
    }

    TempDir dir;
};

TEST(BookmarkEntry, NameBeforeTheFirstColon) {
    struct Case {
        const char* entry;
        Bookmark bookmark;
    } cases[] = {
        {"docs:/pub/docs", {"docs", "/pub/docs"}},
        {"win:C:/data", {"win", "C:/data"}},
        {"/no/name", {"", "/no/name"}},
        {":/empty/name", {"", "/empty/name"}},
        {"name only:", {"name only", ""}},
    };
    // Only the first colon splits, so a drive letter stays in the path. No colon gives an empty
    // name with the whole text as the path, and a trailing colon gives an empty path.
    for (const auto& c : cases) EXPECT_EQ(ParseBookmarkEntry(c.entry), c.bookmark) << c.entry;
    EXPECT_EQ(BookmarkEntry({"docs", "/pub/docs"}), "docs:/pub/docs");
}

TEST_F(BookmarksTest, MenuHasFourFixedItemsThenTheSitesBookmarks) {
    // The keys run f1, f2, then f4, and loading stops at the missing f3, so x:/x never shows.
    dir.Write("stats.dat", "[Site]\nConnectCount=2\nf1=docs:/pub/docs\nf2=src:/pub/src\nf4=x:/x\n");
    SiteStore store = Open();
    BookmarkMenu menu;
    EXPECT_EQ(Captions(menu),
              (std::vector<std::string>{"添加书签(&A)", "编辑书签(&E)", "-", "<主目录>"}));
    // The file's section is [Site] and it is asked for as "site", yet both bookmarks load.
    menu.LoadBookmarks(store, "site");
    ASSERT_EQ(menu.Items().size(), 6u) << "the list ends at the gap";
    EXPECT_EQ(menu.Items()[4].caption, "docs");
    EXPECT_EQ(menu.Items()[5].directory, "/pub/src");
    EXPECT_EQ(menu.Items()[5].kind, BookmarkMenuItemKind::Bookmark);

    // A section with no bookmarks leaves only the fixed items, so earlier bookmarks are not kept.
    menu.LoadBookmarks(store, "Other");
    EXPECT_EQ(menu.Items().size(), BookmarkMenu::kFixedItems) << "loading replaces";
}

TEST_F(BookmarksTest, OpeningTheMenuEnablesByTheSessionState) {
    dir.Write("stats.dat", "[Site]\nf1=docs:/pub/docs\n");
    SiteStore store = Open();
    BookmarkMenu menu;
    menu.LoadBookmarks(store, "Site");

    // With the first flag set and the second clear, add and edit are off. The home item also stays
    // off until a home directory is set.
    menu.Prepare(true, false);
    EXPECT_FALSE(menu.Items()[0].enabled);
    EXPECT_FALSE(menu.Items()[1].enabled);
    EXPECT_FALSE(menu.Items()[3].enabled) << "no home directory yet";
    // The one bookmark stays: four fixed items plus f1.
    EXPECT_EQ(menu.Items().size(), 5u);

    menu.SetHomeDirectory("/home/bob");
    menu.Prepare(true, true);
    EXPECT_TRUE(menu.Items()[0].enabled);
    EXPECT_TRUE(menu.Items()[1].enabled);
    EXPECT_TRUE(menu.Items()[3].enabled);
    EXPECT_EQ(menu.Items()[3].directory, "/home/bob");

    // With the first flag clear, the loaded bookmarks are dropped and add is off, even though the
    // second flag is set.
    menu.Prepare(false, true);
    EXPECT_EQ(menu.Items().size(), BookmarkMenu::kFixedItems)
        << "without a site session the bookmarks go";
    EXPECT_FALSE(menu.Items()[0].enabled);
}

TEST_F(BookmarksTest, AddingStoresTheNextNumber) {
    SiteStore store = Open();
    BookmarkMenu menu;
    menu.LoadBookmarks(store, "Site");
    std::string error;
    // Each add writes the next number after those stored, f1 then f2, and appends a menu item
    // pointing at the path.
    EXPECT_TRUE(menu.AddBookmark(store, "Site", "docs", "/pub/docs", error));
    EXPECT_TRUE(menu.AddBookmark(store, "Site", "src", "/pub/src", error));
    EXPECT_EQ(store.Stats().ReadString("Site", "f1", ""), "docs:/pub/docs");
    EXPECT_EQ(store.Stats().ReadString("Site", "f2", ""), "src:/pub/src");
    EXPECT_EQ(menu.Items().back().directory, "/pub/src");

    // An empty name is refused without an error text. A name holding a colon is refused with a
    // message, because the colon is what splits the stored entry.
    EXPECT_FALSE(menu.AddBookmark(store, "Site", "", "/x", error));
    EXPECT_TRUE(error.empty()) << "an empty answer does nothing";
    EXPECT_FALSE(menu.AddBookmark(store, "Site", "a:b", "/x", error));
    EXPECT_EQ(error, "书签名称不能包含冒号 \":\".");
    EXPECT_EQ(menu.Items().size(), 6u);
    // Neither refusal wrote a key or added a menu item.
    EXPECT_FALSE(store.Stats().KeyExists("Site", "f3"));
    // On disk at once: a program that ends without its exit steps keeps them.
    SiteStore reopened = Open();
    EXPECT_EQ(reopened.Stats().ReadList("Site", "f"),
              (std::vector<std::string>{"docs:/pub/docs", "src:/pub/src"}));
}

TEST_F(BookmarksTest, EditorRewriteKeepsTheStatistics) {
    dir.Write("stats.dat",
              "[Site]\nf1=a:/a\nLastConnect=01/02/24 03:04 PM\nBytesUp=1024\nf2=b:/b\n"
              "ConnectCount=5\nFilesUp=2\nStray=key\n"
              "[Fresh]\nf1=a:/a\n");
    SiteStore store = Open();
    // Two bookmarks, the first deleted in the editor: the rest is renumbered from f1.
    RewriteBookmarks(store, "Site", {{"b", "/b"}});
    EXPECT_EQ(
        store.Stats().KeyNames("Site"),
        (std::vector<std::string>{"BytesUp", "FilesUp", "LastConnect", "ConnectCount", "f1"}));
    EXPECT_EQ(store.Stats().ReadString("Site", "f1", ""), "b:/b");
    SiteStatistics s = store.ReadStatistics("Site");
    EXPECT_EQ(s.lastConnect, "01/02/24 03:04 PM");
    EXPECT_EQ(s.connectCount, 5);
    EXPECT_EQ(s.bytesUp, 1024);
    EXPECT_EQ(s.filesUp, 2);

    // A section without statistics gets ConnectCount written as 0 and a last connect that shows as
    // unknown.
    RewriteBookmarks(store, "Fresh", {{"x", "/x"}, {"y", "/y"}});
    EXPECT_EQ(store.Stats().ReadString("Fresh", "ConnectCount", ""), "0");
    EXPECT_EQ(DisplayLastConnect(store.ReadStatistics("Fresh")), "未知");
    EXPECT_EQ(ReadBookmarks(store, "Fresh"), (std::vector<Bookmark>{{"x", "/x"}, {"y", "/y"}}));
}

}  // namespace
}  // namespace quillon::test
