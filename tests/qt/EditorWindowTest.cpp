// The built-in editor: a file goes in and comes back byte for byte, the re-upload saves it, and
// leaving without it asks first.
#include "gui/EditorWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

#include "support/TempDir.h"

namespace quillon::test {
namespace {

// Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
// void; a missing action is reported by its name and null is returned.
QAction* Item(TfrmEditor& editor, const char* name) {
    auto* action = editor.findChild<QAction*>(name);
    EXPECT_NE(action, nullptr) << name;
    return action;
}

TEST(TfrmEditor, TheReuploadSavesExactlyWhatTheMemoHolds) {
    TempDir dir;
    // Bytes that are not UTF-8 and the file's line ends survive the round trip.
    for (const std::string lineEnd : {"\n", "\r\n"}) {
        // The content mixes raw bytes, UTF-8 text and this pass's line end, which appears twice so
        // that both a break in the middle and one at the end are kept.
        const std::string original = "latin \xe9\xff, 中文" + lineEnd + "second line" + lineEnd;
        // The file name holds non-ASCII characters and a space, and the window title must show it
        // exactly as given.
        const std::string file = dir.Write("名 with space.txt", original);
        TfrmEditor editor(file);
        std::string error;
        ASSERT_TRUE(editor.Load(error)) << error;
        EXPECT_EQ(editor.windowTitle(), QString::fromUtf8("编辑:名 with space.txt"));
        // The cursor goes to the end first so the inserted text follows the last line end, which
        // makes the expected file exactly the original plus "added".
        QTextCursor end = editor.Memo()->textCursor();
        end.movePosition(QTextCursor::End);
        editor.Memo()->setTextCursor(end);
        editor.Memo()->insertPlainText("added");
        Item(editor, "mnuReupload")->trigger();
        // After the trigger, Reupload() reports that the save happened and the dialog has closed
        // as accepted.
        EXPECT_TRUE(editor.Reupload());
        EXPECT_EQ(editor.result(), QDialog::Accepted);
        EXPECT_EQ(dir.Read("名 with space.txt"), original + "added");
    }
}

TEST(TfrmEditor, LeavingWithoutTheReuploadAsksAndKeepsTheFile) {
    TempDir dir;
    const std::string file = dir.Write("a.txt", "keep");
    // Runs once answering no and once answering yes; each pass uses a fresh editor on the same
    // unchanged file.
    for (const bool yes : {false, true}) {
        TfrmEditor editor(file);
        std::string error;
        ASSERT_TRUE(editor.Load(error));
        int asked = 0;
        // Replaces the confirmation prompt with a lambda that counts its calls and returns this
        // pass's answer, so no real box opens.
        editor.ConfirmAbort = [&] {
            ++asked;
            return yes;
        };
        // Shown so that isVisible() can tell whether leaving closed the window.
        editor.show();
        editor.Memo()->setPlainText("changed");
        Item(editor, "mnuAbort")->trigger();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(editor.isVisible(), !yes) << "No keeps the window open";
        // Whatever the answer, nothing was saved, so the file still holds its first contents.
        EXPECT_FALSE(editor.Reupload());
        EXPECT_EQ(dir.Read("a.txt"), "keep");
    }
}

TEST(TfrmEditor, AFileThatCannotBeReadIsSaid) {
    TfrmEditor editor("/nonexistent/quillon/a.txt");
    std::string error;
    EXPECT_FALSE(editor.Load(error));
    EXPECT_EQ(error, "无法读取 /nonexistent/quillon/a.txt");
}

TEST(TfrmEditor, EditItemsFollowTheSelectionAndTheClipboard) {
    TempDir dir;
    TfrmEditor editor(dir.Write("a.txt", "one two one"));
    std::string error;
    ASSERT_TRUE(editor.Load(error));
    // Clearing the clipboard and then processing events lets the editor hear of the change before
    // the Paste item is checked.
    QApplication::clipboard()->clear();
    QApplication::processEvents();
    EXPECT_FALSE(Item(editor, "mnuCut")->isEnabled());
    EXPECT_FALSE(Item(editor, "mnuClear")->isEnabled());
    EXPECT_FALSE(Item(editor, "mnuPaste")->isEnabled());
    EXPECT_FALSE(Item(editor, "mnuFindNext")->isEnabled());

    // Stands in for the find prompt; "one" occurs at offsets 0 and 8 in "one two one".
    editor.AskFindText = [] { return QString("one"); };
    Item(editor, "mnuFind")->trigger();
    EXPECT_EQ(editor.Memo()->textCursor().selectionStart(), 0);
    EXPECT_TRUE(Item(editor, "mnuCopy")->isEnabled());
    EXPECT_TRUE(Item(editor, "mnuFindNext")->isEnabled());
    Item(editor, "mnuFindNext")->trigger();
    EXPECT_EQ(editor.Memo()->textCursor().selectionStart(), 8);
    // A third search finds nothing after offset 8 and starts again from the top, selecting offset
    // 0.
    Item(editor, "mnuFindNext")->trigger();
    EXPECT_EQ(editor.Memo()->textCursor().selectionStart(), 0) << "past the end, from the top";

    Item(editor, "mnuCopy")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(Item(editor, "mnuPaste")->isEnabled());
    // Clear deletes the selection, the first "one" at offsets 0 to 3, leaving " two one".
    Item(editor, "mnuClear")->trigger();
    EXPECT_EQ(editor.Memo()->toPlainText(), " two one");

    QAction* wrap = Item(editor, "mnuWordWrap");
    EXPECT_EQ(editor.Memo()->lineWrapMode(), QPlainTextEdit::NoWrap);
    // Each trigger toggles wrapping, and the horizontal scroll bar is turned off only while lines
    // wrap.
    wrap->trigger();
    EXPECT_EQ(editor.Memo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(editor.Memo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    wrap->trigger();
    EXPECT_EQ(editor.Memo()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(editor.Memo()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

}  // namespace
}  // namespace quillon::test
