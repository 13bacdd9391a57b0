#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Files.h"
#include "support/TempDir.h"
#include "ui/CountPanel.h"
#include "ui/ListingCache.h"
#include "ui/RemotePane.h"

namespace quillon::test {
namespace {

const LocaleFormats kUs = LocaleFormats::TestLocale();
const FixedClock kClock({2024, 6, 1, 12, 0, 0});

// Lines as a UNIX server sends them for LIST, with the header and the self/parent entries.
const std::vector<std::string> kListing = {
    "total 24",
    "drwxr-xr-x    5 ftp      ftp          4096 Jan 15  2020 .",
    "drwxr-xr-x    5 ftp      ftp          4096 Jan 15  2020 ..",
    "drwxr-xr-x    2 ftp      ftp          4096 Jan 15  2020 pub",
    "-rw-r--r--    1 ftp      ftp         12345 Mar  3 12:00 readme.txt",
    "-rw-r--r--    1 ftp      ftp             7 Mar  3 12:00 notes.md",
    "lrwxrwxrwx    1 ftp      ftp            11 Jan 15  2020 latest -> pub/v1.tar",
};

std::vector<std::string> Captions(const TQuillListView& pane) {
    std::vector<std::string> result;
    for (std::size_t i = 0; i < pane.Count(); ++i) result.push_back(pane.Row(i).Caption);
    return result;
}

using Names = std::vector<std::string>;

class RemotePaneTest : public ::testing::Test {
  protected:
    RemotePaneTest()
        : cache_(dir_.path()), parser_(kClock, kUs), pane_(view_, cache_, parser_, &kUs) {
        view_.AutoSort = true;
        view_.Columns = {"文件名", "大小", "日期", "属性"};
    }

    // One listing from the server, as the controller runs it.
    void List(const std::string& directory, const TRemoteRowRules& rules = {},
              bool succeeded = true, bool mayCache = true) {
        pane_.BeginListing(IncludeSeparator(directory), mayCache);
        for (const auto& line : kListing) pane_.AddListingLine(ftpstUNIX, line, rules);
        std::string initial = directory;
        pane_.FinishListing(initial, rules.TransferRunning, succeeded);
    }

    static std::string IncludeSeparator(const std::string& d) {
        return d.size() > 1 && d.back() != '/' ? d + "/" : d;
    }

    TempDir dir_;
    TListingCache cache_;
    TListingParser parser_;
    TQuillListView view_;
    TRemotePane pane_;
};

TEST_F(RemotePaneTest, RowsFromAListing) {
    List("/srv");
    EXPECT_EQ(pane_.CurrentPath, "/srv/");
    EXPECT_EQ(Captions(view_), (Names{"..", "pub", "latest", "notes.md", "readme.txt"}));
    EXPECT_EQ(pane_.Counts, (TPaneCounts{1, 2})) << "links are neither folders nor files";

    const TPaneRow& readme = view_.Row(4);
    EXPECT_EQ(readme.SizeText, "12,345");
    EXPECT_EQ(readme.DateText, "03/03/24 12:00 PM");
    EXPECT_EQ(readme.AttrText, "-rw-r--r--");
    EXPECT_EQ(readme.ImageIndex, kImageFile);
    EXPECT_EQ(view_.Row(1).ImageIndex, kImageFolder);
    EXPECT_EQ(view_.Row(2).ImageIndex, kImageLink);
    EXPECT_EQ(view_.Row(0).ImageIndex, kImageParent);
    EXPECT_FALSE(view_.Updating());
    EXPECT_EQ(FullCountText(view_, pane_.Counts.Folders, "*.*", kUs),
              "1 文件夹, 2 文件 , 12,352 字节  已列表 [*.*]");
}

TEST_F(RemotePaneTest, ParentRowAndPathBox) {
    struct Case {
        std::string directory;
        bool transferRunning;
        bool succeeded;
        bool parent;
        std::string path;
    } cases[] = {
        {"/", false, true, false, "/"},
        {"", false, true, false, "/"},
        {"/srv/ftp", false, true, true, "/srv/ftp/"},
        {"/srv/ftp", true, true, false, "/srv/ftp/"},
        {"/srv/ftp", false, false, false, "/srv/ftp/"},
    };
    for (const auto& c : cases) {
        pane_.PathBox = {};
        TRemoteRowRules rules;
        rules.TransferRunning = c.transferRunning;
        List(c.directory, rules, c.succeeded);
        EXPECT_EQ(view_.HasParentRow(), c.parent) << c.directory;
        EXPECT_EQ(pane_.CurrentPath, c.path);
        EXPECT_EQ(pane_.PathBox.Items.front(), c.path) << "an empty box is rebuilt";
        EXPECT_EQ(pane_.PathBox.ItemIndex, 0);
    }
    // A filled box is only re-selected.
    List("/srv");
    EXPECT_EQ(pane_.PathBox.Items, (Names{"/srv/ftp/", "/srv/", "/"}));
    EXPECT_EQ(pane_.PathBox.ItemIndex, 1);
}

// Built by a function: brace-initialised tables of these trip a false "uninitialized" warning of
// the compiler.
TRemoteRowRules Rules(const char* mask, bool filterDirectories, bool showLinks, bool resolveFile,
                      bool getLink, bool transferRunning) {
    TRemoteRowRules rules;
    rules.FilterMask = mask;
    rules.FilterDirectories = filterDirectories;
    rules.ShowLinks = showLinks;
    rules.ResolveFile = resolveFile;
    rules.GetLink = getLink;
    rules.TransferRunning = transferRunning;
    return rules;
}

TEST_F(RemotePaneTest, RulesForFiltersAndLinks) {
    struct Case {
        const char* what;
        TRemoteRowRules rules;
        Names rows;
        int linkImage;
    };
    const std::vector<Case> cases = {
        {"defaults", {}, {"pub", "latest", "notes.md", "readme.txt"}, kImageLink},
        {"links hidden",
         Rules("*.*", false, false, false, true, false),
         {"pub", "notes.md", "readme.txt"},
         -1},
        {"links as files",
         Rules("*.*", false, true, true, true, false),
         {"pub", "latest", "notes.md", "readme.txt"},
         kImageFile},
        {"transfer fetches links",
         Rules("*.*", false, true, false, true, true),
         {"pub", "notes.md", "readme.txt"},
         -1},
        {"transfer keeps links",
         Rules("*.*", false, true, false, false, true),
         {"pub", "latest", "notes.md", "readme.txt"},
         kImageLink},
        {"filter keeps folders",
         Rules("*.txt", false, true, false, true, false),
         {"pub", "readme.txt"},
         -1},
        {"filter on folders too",
         Rules("*.txt", true, true, false, true, false),
         {"readme.txt"},
         -1},
        {"filter matches a link",
         Rules("lat*", true, true, false, true, false),
         {"latest"},
         kImageLink},
    };
    for (const auto& c : cases) {
        view_.Clear();
        TListingEntry entry;
        for (const auto& line : kListing) {
            if (!parser_.ParseListingLine(ftpstUNIX, line, entry)) continue;
            if (auto row = RemoteRow(entry, line, c.rules, kUs)) view_.AddRow(*row);
        }
        view_.SetSortState(0, true);
        view_.SortOnce(0, kUs);
        EXPECT_EQ(Captions(view_), c.rows) << c.what;
        int linkImage = -1;
        for (std::size_t i = 0; i < view_.Count(); ++i) {
            if (view_.Row(i).Caption == "latest") linkImage = view_.Row(i).ImageIndex;
        }
        EXPECT_EQ(linkImage, c.linkImage) << c.what;
    }
}

TEST(RemoteRowTexts, SizesAndAttributes) {
    EXPECT_EQ(RemoteSizeText("1234567", kUs), "1,234,567");
    EXPECT_EQ(RemoteSizeText("12/24", kUs), "1,224") << "digits alone when the text is no number";
    EXPECT_EQ(RemoteSizeText("", kUs), "0");
    EXPECT_EQ(AttributeText("drwxr-xr-x 2 u g 4096 Jan 1 2020 d"), "drwxr-xr-x");
    EXPECT_EQ(AttributeText("-rw-r--r--+ 1 u g 1 Jan 1 2020 f"), "");
    EXPECT_EQ(AttributeText("01-02-03  10:00AM       <DIR>          dir"), "");
}

TEST_F(RemotePaneTest, ReturningToADirectoryUsesTheCache) {
    List("/srv");
    ASSERT_TRUE(cache_.Contains("/srv/"));
    const TListingCacheEntry* entry = cache_.Find("/srv/");
    EXPECT_EQ(entry->File.rfind(dir_.path() + "/ftp", 0), 0u) << entry->File;
    EXPECT_EQ(ChooseRemoteRefresh(cache_.Contains("/srv/"), true), TRemoteRefresh::ShowFromCache);
    EXPECT_EQ(ChooseRemoteRefresh(cache_.Contains("/srv/"), false), TRemoteRefresh::DropAndList);
    EXPECT_EQ(ChooseRemoteRefresh(cache_.Contains("/other/"), true),
              TRemoteRefresh::ListFromServer);

    const Names fromServer = Captions(view_);
    List("/other");
    std::vector<std::string> listing = {"stale"};
    ASSERT_TRUE(pane_.ShowFromCache("/srv/", ftpstUNIX, {}, listing));
    std::string initial = "/srv";
    pane_.FinishListing(initial, false, true);
    EXPECT_EQ(Captions(view_), fromServer);
    EXPECT_EQ(pane_.Counts, (TPaneCounts{1, 2}));
    // Only the lines that made entries were kept.
    EXPECT_EQ(listing, Names(kListing.begin() + 1, kListing.end()));
    EXPECT_EQ(cache_.Entries().size(), 2u) << "showing from the cache adds no entry";
}

TEST_F(RemotePaneTest, DroppedOrLostEntriesListAgain) {
    List("/srv");
    List("/other");
    const std::string srvFile = cache_.Find("/srv/")->File;
    cache_.Drop("/srv/");
    EXPECT_FALSE(cache_.Contains("/srv/"));
    EXPECT_FALSE(FileExists(srvFile));
    std::vector<std::string> listing;
    EXPECT_FALSE(pane_.ShowFromCache("/srv/", ftpstUNIX, {}, listing));

    ASSERT_TRUE(DeleteFile(cache_.Find("/other/")->File));
    EXPECT_FALSE(pane_.ShowFromCache("/other/", ftpstUNIX, {}, listing));
    EXPECT_FALSE(cache_.Contains("/other/")) << "an entry whose file is gone is dropped";
}

TEST_F(RemotePaneTest, WhatIsNotCached) {
    List("/uploading", {}, true, false);
    EXPECT_FALSE(cache_.Contains("/uploading/"));

    List("/broken", {}, false);
    EXPECT_FALSE(cache_.Contains("/broken/")) << "a failed listing is not kept";

    // A listing cut off by showing another directory from the cache is not kept either.
    List("/srv");
    pane_.BeginListing("/half/", true);
    pane_.AddListingLine(ftpstUNIX, kListing[3], {});
    std::vector<std::string> listing;
    ASSERT_TRUE(pane_.ShowFromCache("/srv/", ftpstUNIX, {}, listing));
    EXPECT_FALSE(cache_.Contains("/half/"));
}

TEST(ListingCache, FlushAndForget) {
    TempDir dir;
    TListingCache cache(dir.path());
    ASSERT_TRUE(cache.BeginWriting("/a/"));
    cache.WriteLine("line");
    EXPECT_FALSE(cache.BeginWriting("/a/")) << "one entry per path";
    ASSERT_TRUE(cache.BeginWriting("/b/"));
    cache.EndWriting();
    const std::string a = cache.Find("/a/")->File;
    const std::string b = cache.Find("/b/")->File;
    EXPECT_EQ(cache.Read("/a/").value(), Names{"line"});

    cache.Forget();
    EXPECT_TRUE(cache.Entries().empty());
    EXPECT_TRUE(FileExists(a)) << "a new connection forgets the entries but not the files";
    ASSERT_TRUE(cache.BeginWriting("/c/"));
    const std::string c = cache.Find("/c/")->File;
    cache.Flush();
    EXPECT_TRUE(cache.Entries().empty());
    EXPECT_FALSE(FileExists(a));
    EXPECT_FALSE(FileExists(b));
    EXPECT_FALSE(FileExists(c));
}

}  // namespace
}  // namespace quillon::test
