/*
 * Checks the main window's status bar and its progress panel. While idle only panels 0 and 1 show,
 * and panel 0 is as wide as the splitter's first pane. ShowTransferDisplay hides panel 1 and shows
 * the progress panel and panels 2 and 3 at widths that depend on DPI. Those panels grow to fit
 * long texts during a run and start at the usual widths again on the next run. StatusWindow sizes
 * and shows a TestWindow and lets layout happen before any width is read.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QSplitter>

#include "gui/MainWindow.h"
#include "gui/ProgressPanel.h"
#include "qt/QtEventLoop.h"
#include "qt/TestWindow.h"
#include "session/MainForm.h"

namespace quillon::test {
namespace {

struct StatusWindow : TestWindow {
    StatusWindow() {
        window.resize(1000, 600);
        window.show();
        // Lets the pending show and resize events run, so the widths read by the tests come from a
        // real layout.
        QApplication::processEvents();
    }
    bool Visible(int panel) const { return window.StatusLabel(panel)->isVisible(); }
};

TEST(StatusBar, IdleLayoutFollowsTheLocalPaneAndARunShowsFourPanels) {
    StatusWindow t;
    MainWindow& w = t.window;
    EXPECT_TRUE(t.Visible(0));
    EXPECT_TRUE(t.Visible(1));
    EXPECT_FALSE(t.Visible(2));
    EXPECT_FALSE(t.Visible(3));
    EXPECT_FALSE(w.Progress()->isVisible());
    // Idle layout: panel 0 takes exactly the width of the left pane.
    EXPECT_EQ(w.StatusLabel(0)->width(), w.PaneSplitter()->sizes()[0]);

    w.PaneSplitter()->setSizes({300, 700});
    // There is no processEvents between these lines, so the label has to follow the splitter at
    // once.
    EXPECT_EQ(w.StatusLabel(0)->width(), w.PaneSplitter()->sizes()[0]);

    w.ShowTransferDisplay();
    QApplication::processEvents();
    EXPECT_FALSE(t.Visible(1));
    EXPECT_TRUE(w.Progress()->isVisible());
    EXPECT_TRUE(t.Visible(2));
    EXPECT_TRUE(t.Visible(3));
    // At 96 DPI the unit is 110, so the progress panel is 150, panel 2 is 115 and panel 3 is 110.
    // Panel 0 then gets 1000 - 150 - 115 - 110 - 30 = 595 while the window keeps its 1000 width.
    const int unit = w.logicalDpiX() == 96 ? 110 : 120;
    EXPECT_EQ(w.Progress()->width(), unit + 40);
    EXPECT_EQ(w.StatusLabel(2)->width(), unit + 5);
    EXPECT_EQ(w.StatusLabel(3)->width(), unit);
    EXPECT_EQ(w.StatusLabel(0)->width(), w.width() - (unit + 40) - (unit + 5) - unit - 30);

    w.SetStatusPanel(2, QString::fromUtf8("逝去:00:00:07"));
    // Panel 3's text comes from the last argument of ShowFileProgress, not from SetStatusPanel.
    w.ShowFileProgress(40, "4,096 (2.000000 KB/s)", QString::fromUtf8("逝去:00:00:07"),
                       QString::fromUtf8("剩余:00:00:03"));
    EXPECT_EQ(w.StatusPanel(3), QString::fromUtf8("剩余:00:00:03"));
    // Resetting clears three things: the percentage, the rate text and panel 2.
    w.ResetFileProgress();
    EXPECT_EQ(w.Progress()->Percent(), 0);
    EXPECT_TRUE(w.Progress()->RateText().isEmpty());
    EXPECT_TRUE(w.StatusPanel(2).isEmpty());

    // Leaving the run gives back the idle layout, with panel 0 tied to the splitter again.
    w.HideTransferDisplay();
    EXPECT_TRUE(t.Visible(1));
    EXPECT_FALSE(t.Visible(2));
    EXPECT_FALSE(w.Progress()->isVisible());
    EXPECT_EQ(w.StatusLabel(0)->width(), w.PaneSplitter()->sizes()[0]);
}

// A run's panels are at least as wide as their texts, and do not shrink back while it lasts.
TEST(StatusBar, PanelsOfARunFitTheirTexts) {
    StatusWindow t;
    MainWindow& w = t.window;
    w.ShowTransferDisplay();
    QApplication::processEvents();
    const int unit = w.logicalDpiX() == 96 ? 110 : 120;
    const QString rate = "1,073,741,824 (10,485,760.000000 KB/s)";
    const QString elapsed = QString::fromUtf8("逝去:1000:00:07");
    const QString left = QString::fromUtf8("剩余:1000:00:03");
    w.ShowFileProgress(40, rate, elapsed, left);
    QApplication::processEvents();
    const int rateWidth = w.Progress()->fontMetrics().horizontalAdvance(rate);
    // This guards the premise. If the font were narrow enough for the text to fit anyway, the
    // width checks below would prove nothing.
    ASSERT_GT(rateWidth, unit + 40) << "the case must need more than the panel's usual width";
    EXPECT_GT(w.Progress()->width(), rateWidth);
    for (int panel : {2, 3}) {
        QLabel* label = w.StatusLabel(panel);
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << panel;
    }
    // The grown width is remembered, because a shorter text must not shrink the panel back.
    const int grown = w.Progress()->width();
    w.ShowFileProgress(41, "1 (1.0 KB/s)", elapsed, left);
    QApplication::processEvents();
    EXPECT_EQ(w.Progress()->width(), grown) << "a shorter text keeps the panel still";
    // Even after the other panels have grown, panel 0's width never goes below zero.
    EXPECT_GE(w.StatusLabel(0)->width(), 0);

    // The next run starts at the usual widths again.
    w.HideTransferDisplay();
    w.ShowTransferDisplay();
    QApplication::processEvents();
    // A new run drops the growth of the last one.
    EXPECT_EQ(w.Progress()->width(), unit + 40);
}

TEST(StatusBar, ProgressBarIsYellowUpToThePercentage) {
    ProgressPanel panel;
    panel.resize(200, 20);
    struct Case {
        int percent;
        int filled;
    } cases[] = {{0, 0}, {40, 80}, {100, 200}, {150, 200}, {-5, 0}, {33, 66}};
    for (const auto& c : cases) {
        panel.SetProgress(c.percent, QString());
        EXPECT_EQ(panel.FilledWidth(), c.filled) << c.percent;
        // In row 10, the last filled column must be yellow and the first unfilled column must not
        // be.
        const QImage image = panel.grab().toImage();
        const QColor yellow(255, 255, 0);
        if (c.filled > 0) {
            EXPECT_EQ(image.pixelColor(c.filled - 1, 10), yellow) << c.percent;
        }
        if (c.filled < 200) {
            EXPECT_NE(image.pixelColor(c.filled, 10), yellow) << c.percent;
        }
    }
    // What the bar shows is what a screen reader reads.
    panel.SetProgress(40, QString::fromUtf8("1,024 字节 (2.0 KB/秒)"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&panel);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8("传输进度"));
    // The description is the percentage followed by the rate text passed to SetProgress.
    EXPECT_EQ(accessible->text(QAccessible::Description),
              QString::fromUtf8("40% 1,024 字节 (2.0 KB/秒)"));
    // A panel squeezed to nothing draws no bar.
    panel.resize(5, 20);
    panel.SetProgress(100, "x");
    // Even at 100 percent, a panel 5 pixels wide reports no filled width.
    EXPECT_EQ(panel.FilledWidth(), 0);
}

}  // namespace
}  // namespace quillon::test
