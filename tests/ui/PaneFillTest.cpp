#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Files.h"
#include "support/TempDir.h"
#include "ui/CountPanel.h"
#include "ui/LocalPane.h"
#include "ui/PaneFilters.h"
#include "ui/PathBox.h"

namespace quillon::test {
namespace {

const LocaleFormats kUs = LocaleFormats::TestLocale();

std::vector<std::string> Captions(const TQuillListView& pane) {
    std::vector<std::string> result;
    for (std::size_t i = 0; i < pane.Count(); ++i) result.push_back(pane.Row(i).Caption);
    return result;
}

using Names = std::vector<std::string>;

class LocalFill : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.Write("notes.txt", std::string(1234, 'n'));
        dir_.Write("data.log", "x");
        dir_.Write(".hidden.txt", "");
        std::string error;
        ASSERT_TRUE(CreateDirectories(dir_.File("sub"), 0755, error)) << error;
        pane_.AutoSort = true;
        pane_.Columns = {"文件名", "大小", "日期"};
    }

    TLocalFill Fill(const TLocalFillRules& rules) {
        return FillLocalPane(pane_, dir_.path(), "/", rules, kUs);
    }

    TempDir dir_;
    TQuillListView pane_;
};

TEST_F(LocalFill, RowsAndCounts) {
    const TLocalFill fill = Fill({});
    EXPECT_EQ(fill.Directory, dir_.path() + "/");
    EXPECT_EQ(Captions(pane_), (Names{"..", "sub", ".hidden.txt", "data.log", "notes.txt"}));
    EXPECT_EQ(fill.Counts, (TPaneCounts{1, 3}));
    const TPaneRow& parent = pane_.Row(0);
    EXPECT_EQ(parent.ImageIndex, kImageParent);
    EXPECT_TRUE(parent.SizeText.empty() && parent.DateText.empty());
    const TPaneRow& folder = pane_.Row(1);
    EXPECT_EQ(folder.ImageIndex, kImageFolder);
    EXPECT_TRUE(folder.SizeText.empty());
    EXPECT_FALSE(folder.DateText.empty());
    const TPaneRow& file = pane_.Row(4);
    EXPECT_EQ(file.ImageIndex, kImageFile);
    EXPECT_EQ(file.SizeText, "1,234");
    EXPECT_EQ(file.DateText,
              FormatDateTime(LocalDateTime(*GetFileModTime(dir_.File("notes.txt"))), kUs));
    EXPECT_FALSE(pane_.Updating());
}

TEST_F(LocalFill, Filters) {
    struct Case {
        const char* mask;
        bool filterDirectories;
        Names expected;
    } cases[] = {
        {"*.txt", false, {"..", "sub", ".hidden.txt", "notes.txt"}},
        {"*.txt", true, {".hidden.txt", "notes.txt"}},
        {"*.*", true, {"..", "sub", ".hidden.txt", "data.log", "notes.txt"}},
        {"NOTES.*", false, {"..", "sub", "notes.txt"}},
        {"s?b", true, {"sub"}},
    };
    for (const auto& c : cases) {
        TLocalFillRules rules;
        rules.FilterMask = c.mask;
        rules.FilterDirectories = c.filterDirectories;
        Fill(rules);
        EXPECT_EQ(Captions(pane_), c.expected) << c.mask << " " << c.filterDirectories;
    }
}

TEST_F(LocalFill, ParentRowDuringTransfersAndForced) {
    TLocalFillRules rules;
    rules.TransferRunning = true;
    rules.ForceParent = true;
    Fill(rules);
    EXPECT_FALSE(pane_.HasParentRow()) << "no way up while a transfer runs";

    // A directory read without a parent entry gets one only with ForceParent.
    const std::vector<TLocalEntry> entries = {{"a", false, 1, 0}, {"d", true, 0, 0}};
    struct Case {
        const char* directory;
        bool forceParent;
        bool transferRunning;
        bool parent;
    } cases[] = {
        {"/srv/data/", true, false, true},
        {"/srv/data/", false, false, false},
        {"/srv/data/", true, true, false},
        {"/", true, false, false},
    };
    for (const auto& c : cases) {
        TQuillListView pane;
        TLocalFillRules r;
        r.ForceParent = c.forceParent;
        r.TransferRunning = c.transferRunning;
        const TPaneCounts counts = AddLocalRows(pane, c.directory, entries, r, kUs);
        EXPECT_EQ(pane.HasParentRow(), c.parent) << c.directory << " " << c.forceParent;
        EXPECT_EQ(counts, (TPaneCounts{1, 1})) << "the parent row is not counted";
    }
}

TEST_F(LocalFill, MissingDirectoryFallsBackToTheDefault) {
    const TLocalFill fill = FillLocalPane(pane_, dir_.File("gone"), dir_.File("sub"), {}, kUs);
    EXPECT_EQ(fill.Directory, dir_.File("sub") + "/");
    EXPECT_EQ(Captions(pane_), Names{".."});
}

TEST(LocalEnumeration, RootHasNoParentEntry) {
    for (const auto& entry : EnumerateDirectory("/")) EXPECT_NE(entry.Name, "..");
    EXPECT_TRUE(EnumerateDirectory("/no/such/directory/here").empty());
}

TEST(CountPanel, FullForm) {
    struct Case {
        int folders;
        int files;
        std::int64_t bytes;
        const char* mask;
        const char* text;
    } cases[] = {
        {1, 1, 1, "*.*", "1 文件夹, 1 文件, 1 字节 已列表 [*.*]"},
        {0, 2, 1234567, "*.txt", "0 文件夹 , 2 文件 , 1,234,567 字节  已列表 [*.txt]"},
        {3, 0, 0, "*.*", "3 文件夹 , 0 文件 , 0 字节  已列表 [*.*]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FullCountText(c.folders, c.files, c.bytes, c.mask, kUs), c.text);
    }

    TQuillListView pane;
    pane.AddRow({"..", "", "", "", kImageParent});
    pane.AddRow({"d", "4,096", "", "", kImageFolder});
    pane.AddRow({"l", "7", "", "", kImageLink});
    pane.AddRow({"a", "1,000", "", "", kImageFile});
    pane.AddRow({"b", "234", "", "", kImageFile});
    EXPECT_EQ(FullCountText(pane, 1, "*.*", kUs), "1 文件夹, 2 文件 , 1,234 字节  已列表 [*.*]")
        << "only file rows count as files and bytes";
}

TEST(CountPanel, SelectionForm) {
    TQuillListView pane;
    EXPECT_EQ(SelectionCountText(pane, kUs), "") << "an empty pane shows nothing";
    pane.AddRow({"..", "", "", "", kImageParent});
    pane.AddRow({"d1", "", "", "", kImageFolder});
    pane.AddRow({"d2", "", "", "", kImageFolder});
    pane.AddRow({"l", "10", "", "", kImageLink});
    pane.AddRow({"a", "1,000", "", "", kImageFile});

    struct Case {
        std::vector<std::size_t> selected;
        const char* text;
    } cases[] = {
        {{}, " 已选定 [  0 字节] "},
        {{4}, "1 文件 已选定 [  1,000 字节] "},
        {{3, 4}, "2 文件  已选定 [  1,010 字节] "},
        {{1}, "1 文件夹 已选定 [  0 字节] "},
        {{1, 2, 4}, "2 文件夹 , 1 文件 已选定 [  1,000 字节] "},
        {{0, 4}, "转到上级目录"},
    };
    for (const auto& c : cases) {
        pane.ClearSelection();
        for (std::size_t i : c.selected) pane.SetSelected(i, true);
        EXPECT_EQ(SelectionCountText(pane, kUs), c.text) << c.selected.size();
    }
}

TEST(PathBox, RemoteItems) {
    EXPECT_EQ(RemotePathItems("/pub/linux/"), (Names{"/pub/linux/", "/pub/", "/"}));
    EXPECT_EQ(RemotePathItems("/"), (Names{"/"}));
    EXPECT_EQ(RemotePathItems("DISK$USER:[HOME]\\sub\\"),
              (Names{"DISK$USER:[HOME]\\sub\\", "DISK$USER:[HOME]\\"}));

    TPathBox box;
    RebuildRemotePathBox(box, "/a/b/");
    EXPECT_EQ(box.ItemIndex, 0);
    box.Select("/a/");
    EXPECT_EQ(box.ItemIndex, 1);
    box.Select("/elsewhere/");
    EXPECT_EQ(box.ItemIndex, -1);
    box.InsertIfMissing("/elsewhere/");
    box.InsertIfMissing("/a/");
    EXPECT_EQ(box.Items, (Names{"/elsewhere/", "/a/b/", "/a/", "/"}));
}

TEST(PathBox, ParentOfPath) {
    const std::pair<const char*, const char*> cases[] = {
        {"/pub/incoming/", "/pub/"}, {"/pub/file", "/pub/"}, {"/pub/", "/"}, {"/", "/"}, {"", ""},
        {"nodir", "nodir"},          {"C:\\a\\", "C:\\"},    {"//", "/"},
    };
    for (const auto& [path, parent] : cases) EXPECT_EQ(ParentOfPath(path), parent) << path;
}

TEST(PathBox, LocalItemsAndFreeSpace) {
    const auto items = LocalPathItems("/home/me");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Path, "/");
    EXPECT_EQ(items[1].Path, "/home/");
    EXPECT_EQ(items[2].Path, "/home/me/");
    EXPECT_EQ(items[2].Indent, 2);
    EXPECT_TRUE(items[2].Current);
    EXPECT_FALSE(items[1].Current);
    EXPECT_TRUE(LocalPathItems("/")[0].Current);

    EXPECT_EQ(FreeSpaceText(1536LL * 1024 * 1024, kUs), "    [1536.00 Mb 剩余]");
    EXPECT_EQ(FreeSpaceText(512 * 1024, kUs), "    [0.50 Mb 剩余]");
}

TEST(PaneFilters, AnswersAndDdeLines) {
    EXPECT_EQ(RemoteFilterFromAnswer(""), "*.*");
    EXPECT_EQ(RemoteFilterFromAnswer("*"), "*.*");
    EXPECT_EQ(RemoteFilterFromAnswer("*.zip"), "*.zip");
    EXPECT_EQ(LocalFilterFromAnswer(""), "*.*");
    EXPECT_EQ(LocalFilterFromAnswer("*"), "*");

    TQuillListView pane;
    pane.AddRow({"..", "", "", "", kImageParent});
    pane.AddRow({"sub", "", "", "", kImageFolder});
    pane.AddRow({"a.txt", "1,234", "", "", kImageFile});
    EXPECT_EQ(PaneDdeLines(pane, "结束本地目录"),
              (Names{"[..]", "[sub]", "a.txt (1,234)", "结束本地目录"}));
}

}  // namespace
}  // namespace quillon::test
