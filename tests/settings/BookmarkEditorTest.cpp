/*
 * Tests the bookmark editor's row list and button state. TBookmarkEditor starts from a given list,
 * takes picks by row through ListReleased, and is changed by Add, Replace and Delete, after which
 * Rows gives the resulting list. Edit and delete are switched on by a pick of a row and switched
 * off again once Delete or EditDone runs.
 */
#include "settings/BookmarkEditor.h"

#include <gtest/gtest.h>

namespace quillon::test {
namespace {

// Every test starts from these three rows, so each expected list below is written against a, b and
// c.
const std::vector<Bookmark> kThree = {{"a", "/a"}, {"b", "/b"}, {"c", "/c"}};

TEST(BookmarkEditor, EditAndDeleteNeedAPickedRowAndAreOffAfterRunning) {
    TBookmarkEditor editor(kThree);
    EXPECT_FALSE(editor.EditAndDeleteEnabled()) << "nothing picked yet";
    // A release on row 0 does not switch edit and delete on; the release on row 2 does.
    editor.ListReleased(0);
    EXPECT_FALSE(editor.EditAndDeleteEnabled());
    editor.ListReleased(2);
    EXPECT_TRUE(editor.EditAndDeleteEnabled());
    // Delete switches both buttons off even though a row was picked before it.
    editor.Delete({0});
    EXPECT_FALSE(editor.EditAndDeleteEnabled());
    editor.ListReleased(1);
    editor.EditDone();
    EXPECT_FALSE(editor.EditAndDeleteEnabled());
}

TEST(BookmarkEditor, RowsAreAddedReplacedInPlaceAndDeleted) {
    struct Case {
        const char* what;
        void (*change)(TBookmarkEditor&);
        std::vector<Bookmark> rows;
    } cases[] = {
        {"add",
         [](TBookmarkEditor& e) {
             e.Add({"d", "/d"});
         },
         {{"a", "/a"}, {"b", "/b"}, {"c", "/c"}, {"d", "/d"}}},
        {"replace",
         [](TBookmarkEditor& e) {
             e.Replace(1, {"B", "/B"});
         },
         {{"a", "/a"}, {"B", "/B"}, {"c", "/c"}}},
        {"replace a row that has gone",
         [](TBookmarkEditor& e) {
             // Row 7 is past the three rows, so Replace leaves the list as it was instead of
             // appending the bookmark.
             e.Replace(7, {"x", "/x"});
         },
         kThree},
        {"delete several, in any order",
         [](TBookmarkEditor& e) {
             // Unsorted and repeated indices are taken: rows 2 and 0 go once each, leaving only b.
             e.Delete({2, 0, 2});
         },
         {{"b", "/b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh editor per case keeps one case's change from reaching the next.
        TBookmarkEditor editor(kThree);
        c.change(editor);
        EXPECT_EQ(editor.Rows(), c.rows);
    }
}

TEST(BookmarkEditor, AnEntryNeedsANameAndAPath) {
    EXPECT_TRUE(BookmarkEntryComplete("docs", "/pub"));
    EXPECT_FALSE(BookmarkEntryComplete("", "/pub"));
    EXPECT_FALSE(BookmarkEntryComplete("docs", ""));
}

}  // namespace
}  // namespace quillon::test
