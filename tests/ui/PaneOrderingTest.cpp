#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/PaneModel.h"
#include "ui/PaneOrdering.h"

namespace quillon::test {
namespace {

const LocaleFormats kUs = LocaleFormats::TestLocale();

// Added deliberately out of order; ties keep this order.
TQuillListView SamplePane() {
    TQuillListView pane;
    pane.Columns = {"文件名", "大小", "日期", "属性"};
    pane.AutoSort = true;
    pane.AddRow({"A.txt", "99", "12/01/80 12:00 AM", "-rw-r--r--", kImageFile});
    pane.AddRow({"c.dat", "10,000", "junk", "-rw-r--r--", kImageFile});
    pane.AddRow({"bin", "", "01/02/03 10:00 AM", "drwxr-xr-x", kImageFolder});
    pane.AddRow({"..", "", "", "", kImageParent});
    pane.AddRow({"link", "12", "02/02/02 02:00 PM", "lrwxrwxrwx", kImageLink});
    pane.AddRow({"b.txt", "1,234", "06/24/03 12:34 PM", "-rw-r--r--", kImageFile});
    pane.AddRow({"Alpha", "", "05/05/05 10:00 AM", "drwxr-xr-x", kImageFolder});
    return pane;
}

std::vector<std::string> Captions(const TQuillListView& pane) {
    std::vector<std::string> result;
    for (std::size_t i = 0; i < pane.Count(); ++i) result.push_back(pane.Row(i).Caption);
    return result;
}

using Names = std::vector<std::string>;

TEST(PaneOrdering, EveryColumnBothDirectionsBothModes) {
    struct Case {
        int column;
        bool ascending;
        bool mixed;
        Names expected;
    } cases[] = {
        // By name: parent, folders, links, files; only the names flip when descending.
        {0, true, false, {"..", "Alpha", "bin", "link", "A.txt", "b.txt", "c.dat"}},
        {0, false, false, {"..", "bin", "Alpha", "link", "c.dat", "b.txt", "A.txt"}},
        {0, true, true, {"..", "A.txt", "Alpha", "b.txt", "bin", "c.dat", "link"}},
        {0, false, true, {"..", "link", "c.dat", "bin", "b.txt", "Alpha", "A.txt"}},
        // The attribute column orders by name too.
        {3, true, false, {"..", "Alpha", "bin", "link", "A.txt", "b.txt", "c.dat"}},
        // By size: kinds keep their order, sizes flip; mixed puts every empty size first.
        {1, true, false, {"..", "bin", "Alpha", "link", "A.txt", "b.txt", "c.dat"}},
        {1, false, false, {"..", "bin", "Alpha", "link", "c.dat", "b.txt", "A.txt"}},
        {1, true, true, {"bin", "..", "Alpha", "link", "A.txt", "b.txt", "c.dat"}},
        {1, false, true, {"bin", "..", "Alpha", "c.dat", "b.txt", "A.txt", "link"}},
        // By date: newest first while ascending; a text that is not a date orders by its text.
        {2, true, false, {"..", "Alpha", "bin", "link", "b.txt", "A.txt", "c.dat"}},
        {2, false, false, {"..", "bin", "Alpha", "link", "c.dat", "A.txt", "b.txt"}},
        {2, true, true, {"..", "Alpha", "b.txt", "bin", "link", "A.txt", "c.dat"}},
        {2, false, true, {"..", "c.dat", "A.txt", "link", "bin", "b.txt", "Alpha"}},
    };
    for (const auto& c : cases) {
        TQuillListView pane = SamplePane();
        pane.Mixed = c.mixed;
        pane.SetSortState(c.column, c.ascending);
        pane.Resort(kUs);
        EXPECT_EQ(Captions(pane), c.expected)
            << "column " << c.column << (c.ascending ? " ascending" : " descending")
            << (c.mixed ? " mixed" : " folders first");
    }
}

TEST(PaneOrdering, ColumnChoice) {
    EXPECT_EQ(OrderForColumn(0, "文件名"), TRowOrder::Name);
    EXPECT_EQ(OrderForColumn(1, "大小"), TRowOrder::Size);
    EXPECT_EQ(OrderForColumn(2, "日期"), TRowOrder::Date);
    EXPECT_EQ(OrderForColumn(3, "属性"), TRowOrder::Name);
    EXPECT_EQ(OrderForColumn(2, "Target"), TRowOrder::Name);
    EXPECT_EQ(OrderForColumn(4, ""), TRowOrder::Date);
}

TEST(PaneOrdering, SizesReadWithTheLocaleSeparator) {
    LocaleFormats german = kUs;
    german.thousandsSeparator.assign(1, '.');
    EXPECT_EQ(SizeTextValue("1.234.567", german), 1234567);
    EXPECT_EQ(SizeTextValue("1,234", kUs), 1234);
    EXPECT_EQ(SizeTextValue("", kUs), 0);
    EXPECT_EQ(SizeTextValue("n/a", kUs), 0);
}

TEST(PaneOrdering, ColumnClicksFlipAndSwitch) {
    TQuillListView pane = SamplePane();
    int clicks = 0;
    int sorts = 0;
    pane.OnColumnClick = [&](int) { ++clicks; };
    pane.OnAfterSort = [&] { ++sorts; };

    pane.ColumnClick(1);
    EXPECT_TRUE(pane.Ascending());
    EXPECT_EQ(Captions(pane).back(), "c.dat");
    pane.ColumnClick(1);
    EXPECT_FALSE(pane.Ascending());
    EXPECT_EQ(Captions(pane).back(), "A.txt") << "second click: large to small";
    pane.ColumnClick(1);
    EXPECT_TRUE(pane.Ascending());
    EXPECT_EQ(Captions(pane).back(), "c.dat") << "third click: small to large again";
    pane.ColumnClick(2);
    pane.ColumnClick(0);
    EXPECT_EQ(pane.SortColumn(), 0);
    EXPECT_TRUE(pane.Ascending()) << "a new column starts ascending";
    EXPECT_EQ(clicks, 5);
    EXPECT_EQ(sorts, 5);

    pane.AutoSort = false;
    const auto before = Captions(pane);
    pane.ColumnClick(1);
    EXPECT_EQ(Captions(pane), before);
    EXPECT_EQ(clicks, 6) << "the click is reported even without automatic sorting";
    EXPECT_EQ(sorts, 5);
}

TEST(PaneOrdering, OneOffSortsLeaveTheStoredColumn) {
    TQuillListView pane = SamplePane();
    pane.SetSortState(0, false);
    pane.SortOnce(1, kUs);
    EXPECT_EQ(Captions(pane), (Names{"..", "bin", "Alpha", "link", "c.dat", "b.txt", "A.txt"}));
    EXPECT_EQ(pane.SortColumn(), 0);

    pane.SortByExtension();
    EXPECT_EQ(Captions(pane), (Names{"..", "bin", "Alpha", "link", "c.dat", "b.txt", "A.txt"}));
    pane.Clear();
    pane.AddRow({"x.TXT", "1", "", "", kImageFile});
    pane.AddRow({"y.bak", "1", "", "", kImageFile});
    pane.AddRow({"noext", "1", "", "", kImageFile});
    pane.AddRow({"sub.d", "", "", "", kImageFolder});
    pane.SortByExtension();
    EXPECT_EQ(Captions(pane), (Names{"sub.d", "noext", "y.bak", "x.TXT"}));
}

TEST(PaneModel, SelectionAndFocusFollowTheRows) {
    TQuillListView pane = SamplePane();
    pane.SetFocused(5);         // b.txt
    pane.SetSelected(0, true);  // A.txt
    pane.SetSortState(0, true);
    pane.Resort(kUs);
    ASSERT_EQ(pane.Focused(), 5);
    EXPECT_EQ(pane.Row(5).Caption, "b.txt");
    ASSERT_EQ(pane.SelectedIndexes(), std::vector<std::size_t>{4});
    EXPECT_EQ(pane.Row(4).Caption, "A.txt");

    pane.SelectAll();
    EXPECT_EQ(pane.SelectedCount(), 6u);
    EXPECT_FALSE(pane.IsSelected(0)) << "the parent row is never selected by select all";
    pane.InvertSelection();
    EXPECT_EQ(pane.SelectedCount(), 0u);
    pane.SetSelected(1, true);
    pane.InvertSelection();
    EXPECT_EQ(pane.SelectedCount(), 5u);
    EXPECT_FALSE(pane.IsSelected(0));

    pane.ClearSelection();
    pane.GroupSelect("*.TXT");
    EXPECT_EQ(pane.SelectedCount(), 2u);
    pane.GroupSelect("*");
    EXPECT_EQ(pane.SelectedCount(), 6u) << "group select adds to the selection, without the parent";
    EXPECT_FALSE(pane.IsSelected(0));
}

TEST(PaneModel, ChangeNoticesWaitForTheEndOfAnUpdate) {
    TQuillListView pane;
    int notices = 0;
    pane.OnChanged = [&] { ++notices; };
    pane.AddRow({"a", "1", "", "", kImageFile});
    EXPECT_EQ(notices, 1);
    pane.BeginUpdate();
    pane.Clear();
    pane.AddRow({"b", "1", "", "", kImageFile});
    EXPECT_EQ(notices, 1);
    pane.EndUpdate();
    pane.EndUpdate();
    EXPECT_EQ(notices, 2);
}

}  // namespace
}  // namespace quillon::test
