// The bookmark editor and its small add/edit dialog: the rows, the buttons' rules and the names.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include "gui/BookmarkDialog.h"
#include "qt/DialogControls.h"

namespace quillon::test {
namespace {

// The three rows in the order the list should show them; tests compare ListRows against this.
std::vector<Bookmark> Three() {
    return {{"a", "/a/"}, {"b", "/b/"}, {"c", "/c/"}};
}

// A click on a row as the mouse makes it, ending in the release the editor listens to.
void ClickRow(QTreeWidget* list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The press and the release go to the viewport at the row's centre, with its global position
    // as well. With ControlModifier, the click adds the row to the selection: the deletion test
    // relies on this to leave only b.
    const QPointF at = list->visualItemRect(list->topLevelItem(row)).center();
    const QPointF global = list->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    QApplication::sendEvent(list->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        modifiers);
    QApplication::sendEvent(list->viewport(), &release);
}

// Column 0 is read as the name and column 1 as the path of each top-level row.
std::vector<Bookmark> ListRows(QTreeWidget* list) {
    std::vector<Bookmark> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.push_back({list->topLevelItem(i)->text(0).toStdString(),
                        list->topLevelItem(i)->text(1).toStdString()});
    return rows;
}

TEST(BookmarkDialog, ShowsTheSitesBookmarksUnderItsCaptions) {
    TfrmBookmark dialog(Three());
    EXPECT_EQ(dialog.windowTitle(), Utf8("书签"));
    auto* list = Find<QTreeWidget>(dialog, "BookList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->headerItem()->text(0), Utf8("名称"));
    EXPECT_EQ(list->headerItem()->text(1), Utf8("路径"));
    EXPECT_EQ(ListRows(list), Three());
    // Each button is found by its object name and its caption is checked; the ASSERT inside the
    // loop ends the test at the first missing button.
    for (const auto& [name, caption] :
         {std::pair{"btnAdd", "添加(&A)"}, std::pair{"btnEdit", "编辑(&E)"},
          std::pair{"btnDelete", "删除(&D)"}, std::pair{"btnOk", "确定(&O)"},
          std::pair{"btnCancel", "取消(&N)"}}) {
        auto* button = Find<QPushButton>(dialog, name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), Utf8(caption));
    }
}

// Edit and Delete start out disabled while no row is picked. Picking a, then c with Ctrl, gives
// Delete two rows, which leaves only b.
TEST(BookmarkDialog, EditAndDeleteWaitForAPickedRowAndDeleteRemovesTheSelection) {
    TfrmBookmark dialog(Three());
    dialog.show();
    auto* list = Find<QTreeWidget>(dialog, "BookList");
    auto* edit = Find<QPushButton>(dialog, "btnEdit");
    auto* remove = Find<QPushButton>(dialog, "btnDelete");
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    ClickRow(list, 0);
    ClickRow(list, 2, Qt::ControlModifier);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(remove->isEnabled());
    remove->click();
    EXPECT_EQ(ListRows(list), (std::vector<Bookmark>{{"b", "/b/"}}));
    // Bookmarks() must match the rows shown, so a deletion updates the dialog's result as well as
    // the view.
    EXPECT_EQ(dialog.Bookmarks(), ListRows(list));
    EXPECT_FALSE(edit->isEnabled()) << "off again after running";
    EXPECT_FALSE(remove->isEnabled());
}

TEST(BookmarkDialog, AddAppendsAndEditReplacesTheFocusedRowInPlace) {
    TfrmBookmark dialog(Three());
    dialog.show();
    std::vector<std::pair<QString, Bookmark>> asked;
    std::optional<Bookmark> answer = Bookmark{"d", "/d/"};
    // The asker records the title and the starting entry and returns the current answer; an empty
    // optional stands for a cancelled add/edit dialog.
    dialog.SetEntryAsker([&](const QString& title, const Bookmark& start) {
        asked.emplace_back(title, start);
        return answer;
    });
    auto* list = Find<QTreeWidget>(dialog, "BookList");
    // Add appends d at the end. Edit then works on row 1, picked by the click, so it is offered b
    // as its starting entry and replaces it in place.
    Find<QPushButton>(dialog, "btnAdd")->click();
    ClickRow(list, 1);
    answer = Bookmark{"B", "/B/"};
    Find<QPushButton>(dialog, "btnEdit")->click();
    ASSERT_EQ(asked.size(), 2u);
    // Add starts from an empty Bookmark, while Edit starts from the picked row's values.
    EXPECT_EQ(asked[0], (std::pair{Utf8("添加书签"), Bookmark{}}));
    EXPECT_EQ(asked[1], (std::pair{Utf8("编辑书签"), Bookmark{"b", "/b/"}}));
    EXPECT_EQ(ListRows(list),
              (std::vector<Bookmark>{{"a", "/a/"}, {"B", "/B/"}, {"c", "/c/"}, {"d", "/d/"}}));
    // A cancelled edit changes nothing, and the buttons wait for the next pick.
    ClickRow(list, 0);
    answer.reset();
    Find<QPushButton>(dialog, "btnEdit")->click();
    EXPECT_EQ(ListRows(list)[0], (Bookmark{"a", "/a/"}));
    EXPECT_FALSE(Find<QPushButton>(dialog, "btnEdit")->isEnabled());
}

TEST(AddBookmarkDialog, OkNeedsBothBoxes) {
    struct Case {
        const char* name;
        const char* path;
        bool ok;
    } cases[] = {
        {"", "", false}, {"docs", "", false}, {"", "/pub/", false}, {"docs", "/pub/", true}};
    // One dialog is reused for all four cases, so OK's state has to follow every edit, both when
    // it turns on and when it turns off.
    TfrmAddBookmark dialog(Utf8("添加书签"), Bookmark{});
    auto* name = Find<QLineEdit>(dialog, "txtName");
    auto* path = Find<QLineEdit>(dialog, "txtPath");
    EXPECT_EQ(name->accessibleName(), Utf8("书签名称"));
    EXPECT_EQ(path->accessibleName(), Utf8("路径名称"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.path);
        name->setText(Utf8(c.name));
        path->setText(Utf8(c.path));
        EXPECT_EQ(dialog.OkButton()->isEnabled(), c.ok);
    }
}

TEST(AddBookmarkDialog, ANameWithAColonKeepsTheDialogOpenWithTheReason) {
    // The colon is already in the starting name, so OK is refused without any typing. Once the
    // name becomes ab, the same button accepts, and Entered returns the new name with the path
    // unchanged.
    TfrmAddBookmark dialog(Utf8("编辑书签"), Bookmark{"a:b", "/pub/"});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), Utf8("编辑书签"));
    dialog.OkButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    auto* reason = Find<QLabel>(dialog, "lblError");
    EXPECT_FALSE(reason->isHidden());
    EXPECT_FALSE(reason->text().isEmpty());
    Find<QLineEdit>(dialog, "txtName")->setText("ab");
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Entered(), (Bookmark{"ab", "/pub/"}));
}

}  // namespace
}  // namespace quillon::test
