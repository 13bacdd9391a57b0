/*
 * Tests TWinConsole, the scrolling view over a TConsoleStore. The store keeps the lines, their
 * wrap positions, the total rows and the scroll position. The view wraps lines to its viewport
 * width, places characters, and turns mouse drags into text on the clipboard. The Console helper
 * owns one store and one view and pins the viewport to an exact width. Each Add appends to the
 * store and then calls LineAdded so the view can rewrap and scroll. The tests cover screen-reader
 * text, wrapping, holding the view, reversed order, the popup menu, copying under trimming and
 * link clicks.
 */
#include "gui/WinConsole.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <string>
#include <vector>

namespace quillon {
namespace {

struct Console {
    // Declared before view, so the store exists when the view is built from it.
    TConsoleStore store;
    TWinConsole view{store};

    // Gives the drawing area an exact width; the frame and the scroll bar take the rest.
    explicit Console(int viewportWidth = 400, int height = 120) {
        view.resize(300, height);
        view.show();
        QApplication::processEvents();
        // The first resize is only for measuring the frame and scroll bar. For example, a 300-wide
        // view with a 283-wide viewport gives a chrome of 17, so a 400 viewport needs 417.
        const int chrome = view.width() - view.viewport()->width();
        view.resize(viewportWidth + chrome, height);
        QApplication::processEvents();
    }

    void Add(const std::string& text) {
        store.AddLine(text, Rgb(0, 0, 0));
        // Without this call the view would not know the store changed: no rewrap, no scroll.
        view.LineAdded();
    }

    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        // The left button counts as held except on release. A move carries no button of its own,
        // only the held state.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), QPointF(view.viewport()->mapToGlobal(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }

    QPoint At(std::size_t line, std::size_t pos) {
        const auto point = view.CharacterPosition(line, pos);
        EXPECT_TRUE(point.has_value())
            << "line " << line << " position " << pos << " not on screen";
        // A position off screen has already been reported as a test failure; (0,0) is returned
        // only so the caller can go on.
        return point.value_or(QPoint());
    }
    // A point right of the line's last character: a selection to there takes the whole line.
    QPoint PastEnd(std::size_t line) { return At(line, 0) + QPoint(60, 0); }
};

int AdvanceOf(const QWidget& w, char c) {
    return QFontMetrics(w.font()).horizontalAdvance(QChar(c));
}

TEST(WinConsole, AScreenReaderReadsTheNewestLine) {
    Console c;
    c.Add("220 first");
    c.Add("230 登录成功");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&c.view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Description), QString::fromUtf8("230 登录成功"));
}

TEST(WinConsole, WrapsAfterTheLastBlankThatFits) {
    TConsoleStore probe;
    TWinConsole measure(probe);
    const int x = AdvanceOf(measure, 'x');
    const int blank = AdvanceOf(measure, ' ');
    // Room for three words "xxxx " and two more letters: the fourth word must go to the next row.
    const int width = 16 + 4 + 3 * (4 * x + blank) + 2 * x;
    Console c(width);
    std::string text;
    for (int i = 0; i < 12; ++i) text += i ? " xxxx" : "xxxx";
    c.Add(text);
    const TConsoleLine& line = c.store.Lines().back();
    EXPECT_EQ(line.Rows, 4);
    EXPECT_EQ(line.WrapPositions, (std::vector<std::size_t>{15, 30, 45}));
    EXPECT_EQ(c.store.TotalRows(), 4);

    // Twice as wide: every line is measured again and takes half the rows.
    const int chrome = c.view.width() - c.view.viewport()->width();
    // Adding the chrome makes room for six words in each row. The store's rows change, so a resize
    // rewraps what is stored, not just what is drawn.
    c.view.resize(16 + 4 + 6 * (4 * x + blank) + 2 * x + chrome, c.view.height());
    QApplication::processEvents();
    EXPECT_EQ(c.store.Lines().back().Rows, 2);
    EXPECT_EQ(c.store.TotalRows(), 2);
}

TEST(WinConsole, ALongWordBreaksInsideTheWord) {
    Console c(200);
    c.Add(std::string(300, 'w'));
    const TConsoleLine& line = c.store.Lines().back();
    ASSERT_GT(line.Rows, 1);
    EXPECT_EQ(line.WrapPositions.size(), static_cast<std::size_t>(line.Rows - 1));
    const int w = AdvanceOf(c.view, 'w');
    // With no blank to break at, the first wrap position is the number of letters in the first
    // row. The next two checks bound it: perRow letters fit and one more does not.
    const auto perRow = static_cast<int>(line.WrapPositions.front());
    EXPECT_LE(4 + perRow * w, 200 - 16);
    EXPECT_GT(4 + (perRow + 1) * w, 200 - 16);
}

TEST(WinConsole, KeepsTheViewWhileTheUserReadsFurtherUp) {
    Console c(400, 120);
    for (int i = 0; i < 50; ++i) c.Add("line " + std::to_string(i));
    QScrollBar* bar = c.view.verticalScrollBar();
    // With 50 lines the bar ends at 50 and sits there, so the newest line is on screen.
    EXPECT_EQ(bar->maximum(), 50);
    EXPECT_EQ(bar->value(), 50);
    EXPECT_TRUE(c.view.CharacterPosition(49, 0).has_value());

    bar->setValue(20);
    EXPECT_EQ(c.store.ScrollPos(), 20);
    for (int i = 50; i < 60; ++i) c.Add("line " + std::to_string(i));
    EXPECT_EQ(bar->maximum(), 60);
    EXPECT_EQ(bar->value(), 20);
    EXPECT_EQ(c.store.ScrollPos(), 20);
    EXPECT_TRUE(c.view.CharacterPosition(19, 0).has_value());
    // A bar value of 20 shows lines up to index 19, and adding lines does not move it.
    EXPECT_FALSE(c.view.CharacterPosition(20, 0).has_value());

    // Back at the end, new lines scroll into view again.
    bar->setValue(bar->maximum());
    c.Add("latest");
    // Back at the end, the new line moves the bar with it: 61 lines, value 61.
    EXPECT_EQ(bar->value(), 61);
    EXPECT_TRUE(c.view.CharacterPosition(60, 0).has_value());
    EXPECT_FALSE(c.view.CharacterPosition(19, 0).has_value());
}

TEST(WinConsole, ScrollDirDownPutsTheNewestLineOnTop) {
    // The 60-pixel width makes the long line wrap, which is what shows that its rows still run
    // downwards.
    Console c(60, 120);
    const std::string wrapped = "first part second part third part";
    c.Add("older");
    c.Add(wrapped);
    c.view.SetScrollDir(sdDown);
    const QPoint older = c.At(0, 0);
    const QPoint start = c.At(1, 0);
    const QPoint end = c.At(1, wrapped.size() - 1);
    EXPECT_LT(start.y(), older.y()) << "the newest line is above the older one";
    EXPECT_LT(start.y(), end.y()) << "a wrapped line still reads downwards";
    EXPECT_LT(end.y(), older.y());
    EXPECT_LT(start.y(), c.view.RowHeight()) << "and starts at the top";

    c.view.SetScrollDir(sdUp);
    EXPECT_GT(c.At(1, 0).y(), c.At(0, 0).y());
}

TEST(WinConsole, PopupMenuOffersCopySaveAndClear) {
    Console c;
    const QList<QAction*> actions = c.view.Menu()->actions();
    // The later tests trigger these actions by index: 0 copies and 2 clears.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QString::fromUtf8("复制到剪贴板(&C)"));
    EXPECT_EQ(actions[1]->text(), QString::fromUtf8("保存为文件(&S)"));
    EXPECT_EQ(actions[2]->text(), QString::fromUtf8("清除(&L)"));
}

TEST(WinConsole, CopyAllPutsEveryLineOnTheClipboard) {
    Console c;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("untouched");
    c.view.Menu()->actions()[0]->trigger();
    EXPECT_EQ(clipboard->text(), "untouched") << "an empty console leaves the clipboard alone";

    c.Add("220 ready");
    c.Add("USER anonymous");
    c.view.Menu()->actions()[0]->trigger();
    // Every line ends in CRLF, the last one included.
    EXPECT_EQ(clipboard->text(), "220 ready\r\nUSER anonymous\r\n");
}

TEST(WinConsole, ClearEmptiesTheConsole) {
    Console c;
    for (int i = 0; i < 7; ++i) c.Add("entry");
    c.view.Menu()->actions()[2]->trigger();
    EXPECT_EQ(c.store.LineCount(), 0u);
    EXPECT_EQ(c.store.TotalRows(), 0);
    EXPECT_EQ(c.view.verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(c.view.CharacterPosition(0, 0).has_value());
    c.Add("after");
    EXPECT_TRUE(c.view.CharacterPosition(0, 0).has_value());
}

TEST(WinConsole, DragSelectionIsCopiedAtOnce) {
    Console c;
    c.Add("alpha beta");
    c.Add("gamma");
    c.Add("delta epsilon");
    QGuiApplication::clipboard()->setText("before");
    c.Mouse(QEvent::MouseButtonPress, c.At(0, 6));
    c.Mouse(QEvent::MouseMove, c.At(1, 2));
    c.Mouse(QEvent::MouseMove, c.At(2, 5));
    c.Mouse(QEvent::MouseButtonRelease, c.At(2, 5));
    // The release at position 5 of "delta" lands on the blank, and that position is not copied.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "beta\r\ngamma\r\ndelta\r\n");
}

TEST(WinConsole, DragSelectionCopiesTheTextAsShown) {
    Console c;
    c.Add("R&&D && more");
    c.Mouse(QEvent::MouseButtonPress, c.At(0, 0));
    c.Mouse(QEvent::MouseMove, c.At(0, 8));
    c.Mouse(QEvent::MouseButtonRelease, c.At(0, 8));
    // Positions count stored characters: 0 to 8 cover "R&&D && ". Each doubled ampersand shows
    // once on screen, and the copy takes the screen form.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "R&D & \r\n");
}

TEST(WinConsole, DragSelectionKeepsItsLinesWhileOldLinesAreTrimmed) {
    Console c(400, 200);
    c.store.SetMaxRecords(5);
    c.store.SetMaxRemove(2);
    // With at most 5 records and at most 2 removed at a time, the sixth line drops l0 and l1 and
    // leaves l2 to l5.
    for (const char* line : {"l0", "l1", "l2", "l3", "l4"}) c.Add(line);
    // The press lands on l3 and the move reaches past the end of l4. After the trim those lines
    // sit at indexes 1 and 2.
    c.Mouse(QEvent::MouseButtonPress, c.At(3, 0));
    c.Mouse(QEvent::MouseMove, c.PastEnd(4));
    // Two lines arrive during the drag: the two oldest go, and "l4" is now the third line.
    c.Add("l5");
    ASSERT_EQ(c.store.Lines()[2].Text, "l4");
    c.Mouse(QEvent::MouseButtonRelease, c.PastEnd(2));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "l3\r\nl4\r\n");

    // A selection whose first line was trimmed away copies what is left of it.
    c.store.SetMaxRemove(1);
    // Press at l2, now index 0. After l6 and l7 arrive, l2 has been trimmed and l3 is at index 0,
    // so only l3 is left of the selection.
    c.Mouse(QEvent::MouseButtonPress, c.At(0, 1));
    c.Mouse(QEvent::MouseMove, c.PastEnd(1));
    for (const char* line : {"l6", "l7"}) c.Add(line);
    c.Mouse(QEvent::MouseButtonRelease, c.PastEnd(0));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "l3\r\n");
}

TEST(WinConsole, ClickOnAnFtpLinkReachesTheCallback) {
    Console c;
    c.store.URLText.Enabled = true;
    c.store.URLText.Clickable = true;
    std::vector<std::string> clicked;
    c.view.OnUrlClick = [&](const std::string& url) { clicked.push_back(url); };
    // The link starts at position 4, so position 1 falls in the plain "see".
    c.Add("see ftp://ftp.example.org/pub now");

    c.Mouse(QEvent::MouseButtonPress, c.At(0, 1));
    c.Mouse(QEvent::MouseButtonRelease, c.At(0, 1));
    EXPECT_TRUE(clicked.empty()) << "plain text is no link";

    c.Mouse(QEvent::MouseButtonPress, c.At(0, 10));
    c.Mouse(QEvent::MouseButtonRelease, c.At(0, 10));
    ASSERT_EQ(clicked.size(), 1u);
    // The link ends at the blank, so the trailing " now" is not part of the URL.
    EXPECT_EQ(clicked[0], "ftp://ftp.example.org/pub");
}

}  // namespace
}  // namespace quillon
