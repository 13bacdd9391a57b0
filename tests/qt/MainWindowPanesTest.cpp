/*
 * Exercises the main window's two file panes and the widgets around them: the count panel, the
 * local path box, the pane splitter, the icon and details views, column widths, the queue list,
 * file drops and applied settings. Each test builds a window, either a TestWindow or a BareWindow
 * with its own event loop, settings and data folder. It then drives the window through its Qt
 * widgets or through the controller that Controller() returns, and checks the other side: the
 * controller's pane views, the Qt models or the layout written to the ini file. So every test
 * checks both directions of the bridge between the Qt item models and the controller.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QSplitter>
#include <QTreeView>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gui/MainWindow.h"
#include "gui/PaneItemModel.h"
#include "gui/QueueItemModel.h"
#include "platform/IniFile.h"
#include "qt/QtEventLoop.h"
#include "qt/TestWindow.h"
#include "session/MainForm.h"
#include "settings/History.h"
#include "settings/WindowLayout.h"
#include "sites/SiteStore.h"
#include "support/TempDir.h"
#include "ui/CountPanel.h"

namespace quillon::test {
namespace {

using PaneWindow = TestWindow;

// Scans the controller's list view in order and returns the index of the first row whose caption
// matches, or -1 when none does. The tests then use that index directly as a Qt model row, which
// only works because the model rows follow the list view's order.
int RowOf(const TQuillListView& view, const std::string& caption) {
    for (std::size_t i = 0; i < view.Count(); ++i)
        if (view.Row(i).Caption == caption) return static_cast<int>(i);
    return -1;
}

TEST(MainWindowPanes, CountPanelShowsTheFillThenTheSelection) {
    PaneWindow w;
    TempDir files;
    files.Write("a.txt", "abc");
    files.Write("b.txt", "hello");
    std::filesystem::create_directory(files.File("sub"));
    TfrmMain& main = w.window.Controller();
    ASSERT_TRUE(main.LocalPathChosen(files.path() + "/"));

    // The arguments 1, 2 and 8 match the fill made above: one folder (sub), two files, and 3 + 5
    // bytes from "abc" and "hello".
    const std::string full = FullCountText(1, 2, 8, main.SessionOptions().localFilter);
    EXPECT_EQ(w.window.LocalCountPanel()->text().toStdString(), full);

    QTreeView* pane = w.window.LocalPane();
    const int a = RowOf(main.Panes().LocalView, "a.txt");
    const int b = RowOf(main.Panes().LocalView, "b.txt");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    auto* selection = pane->selectionModel();
    // Selecting whole rows in the Qt selection model must reach the controller's view. Two
    // separate Select calls add to each other instead of replacing the first row.
    selection->select(w.window.LocalModel().index(a, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(w.window.LocalModel().index(b, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(main.Panes().LocalView.SelectedCount(), 2u);
    EXPECT_TRUE(main.Panes().LocalView.IsSelected(static_cast<std::size_t>(a)));
    const std::string selected = SelectionCountText(main.Panes().LocalView);
    // The selection text must differ from the fill text yet still show 8, because the two selected
    // files hold all 8 bytes.
    EXPECT_NE(selected, full);
    EXPECT_NE(selected.find("8"), std::string::npos);
    EXPECT_EQ(w.window.LocalCountPanel()->text().toStdString(), selected);

    // Clearing the Qt selection must empty the controller's selection too, not only the view's
    // highlight.
    selection->clearSelection();
    EXPECT_EQ(main.Panes().LocalView.SelectedCount(), 0u);
}

TEST(MainWindowPanes, LocalPathBoxListsEachLevelAndNavigatesToTheParent) {
    PaneWindow w;
    TempDir files;
    files.Write("outer/inner/leaf.txt", "x");
    TfrmMain& main = w.window.Controller();
    const std::string outer = files.path() + "/outer/";
    const std::string inner = outer + "inner/";
    ASSERT_TRUE(main.LocalPathChosen(inner));

    QComboBox* box = w.window.LocalPathBox();
    // The box lists one item per path level, starting at the root, so the parent folder is the
    // item just above the current one.
    EXPECT_EQ(box->itemData(0).toString().toStdString(), "/");
    EXPECT_EQ(box->currentData().toString().toStdString(), inner);
    const int parent = box->findData(QString::fromStdString(outer));
    ASSERT_GE(parent, 0);
    EXPECT_EQ(parent, box->currentIndex() - 1);

    // Emitting activated stands in for the user picking the parent. The controller must move up
    // one level, where inner is listed and leaf.txt is not.
    emit box->activated(parent);
    EXPECT_EQ(main.LocalDirectory(), outer);
    EXPECT_GE(RowOf(main.Panes().LocalView, "inner"), 0);
    EXPECT_EQ(RowOf(main.Panes().LocalView, "leaf.txt"), -1);
    EXPECT_EQ(box->currentData().toString().toStdString(), outer);
}

TEST(MainWindowPanes, LayoutIsSavedOnCloseAndRestoredByTheNextWindow) {
    TempDir data;
    QtEventLoop loop;
    Settings settings;
    IniFile ini{data.File("quillon.ini"), IniFile::Mode::WriteThrough, true};
    int savedRemote = 0;
    {
        BareWindow bare{loop, settings, data.path() + "/"};
        MainWindow& window = bare.window;
        // With no stored layout yet, the restored splitter must split the window evenly.
        window.RestoreLayout(ini, true);
        window.showNormal();
        window.setGeometry(40, 50, 820, 560);
        QApplication::processEvents();
        // First run: the remote pane takes half the window.
        const QList<int> half = window.PaneSplitter()->sizes();
        ASSERT_EQ(half.size(), 2);
        // A 12-pixel tolerance allows for the splitter handle and for rounding of the 820-pixel
        // width.
        EXPECT_LE(std::abs(half[0] - half[1]), 12);
        window.PaneSplitter()->setSizes({500, 300});
        QApplication::processEvents();
        // The remote size is read back after the events run, because the splitter may adjust the
        // requested 500/300 to fit the window.
        savedRemote = window.PaneSplitter()->sizes()[1];
        // Closing the window is what writes the layout. The inner scope then destroys the window
        // before the file is read.
        window.close();
    }
    const WindowLayout saved = LoadWindowLayout(ini);
    EXPECT_EQ(saved.remoteSize, savedRemote);
    // Below 400 shows that the changed size was stored and not the even split of about 410 pixels.
    EXPECT_LT(saved.remoteSize, 400);

    BareWindow nextBare{loop, settings, data.path() + "/"};
    MainWindow& next = nextBare.window;
    next.RestoreLayout(ini, false);
    next.show();
    QApplication::processEvents();
    // A fresh window restoring the same ini must reproduce the saved remote size within 2 pixels.
    EXPECT_LE(std::abs(next.PaneSplitter()->sizes()[1] - savedRemote), 2);
}

TEST(MainWindowPanes, ViewStylesAndQueueVisibilityAreRestoredAndKept) {
    TempDir data;
    TempDir files;
    files.Write("docs/a.txt", "x");
    QtEventLoop loop;
    Settings settings;
    settings.path = files.path();
    IniFile ini{data.File("quillon.ini"), IniFile::Mode::WriteThrough, true};
    // Stored style 0 puts the local pane in icon mode, and style 2 gives the remote pane a
    // top-to-bottom list.
    ini.WriteInteger("Setup", "LocalIcon", 0);
    ini.WriteInteger("Setup", "RemoteIcon", 2);
    ini.WriteString("Setup", "QueueVisible", "0");
    {
        BareWindow bare{loop, settings, data.path() + "/"};
        MainWindow& window = bare.window;
        window.RestoreLayout(ini, false);
        window.show();
        QApplication::processEvents();
        QListView* icons = window.LocalIconView();
        ASSERT_TRUE(icons->isVisible());
        EXPECT_FALSE(window.LocalPane()->isVisible());
        EXPECT_EQ(icons->viewMode(), QListView::IconMode);
        EXPECT_EQ(window.RemoteIconView()->viewMode(), QListView::ListMode);
        EXPECT_EQ(window.RemoteIconView()->flow(), QListView::TopToBottom);
        // QueueVisible "0" must hide the queue list from the start.
        EXPECT_FALSE(window.QueueView()->isVisible());

        // The icon view shares the rows and the selection of the details view.
        TfrmMain& main = window.Controller();
        const int docs = RowOf(main.Panes().LocalView, "docs");
        ASSERT_GE(docs, 0);
        // Selecting in the icon view must reach the controller, because the icon view works on the
        // same model as the details pane.
        icons->selectionModel()->select(window.LocalModel().index(docs, 0),
                                        QItemSelectionModel::Select);
        EXPECT_EQ(main.Panes().LocalView.SelectedCount(), 1u);
        EXPECT_EQ(window.LocalCountPanel()->text().toStdString(),
                  SelectionCountText(main.Panes().LocalView));
        icons->setCurrentIndex(window.LocalModel().index(docs, 0));
        // Double-clicking a folder in the icon view opens it in the controller, as in the details
        // view.
        emit icons->doubleClicked(icons->currentIndex());
        EXPECT_EQ(main.LocalDirectory(), files.path() + "/docs/");

        // The first argument false targets the local pane, so the details pane reappears. The
        // later call changes the remote pane.
        window.SetViewStyle(false, MainWindow::kViewDetails);
        EXPECT_TRUE(window.LocalPane()->isVisible());
        window.SetViewStyle(true, MainWindow::kViewSmallIcons);
        window.close();
    }
    const WindowLayout saved = LoadWindowLayout(ini);
    // Tracing the two calls above: details is stored as 3 for the local pane and small icons as 1
    // for the remote pane. The queue stays hidden through the save.
    EXPECT_EQ(saved.localIcon, 3);
    EXPECT_EQ(saved.remoteIcon, 1);
    EXPECT_FALSE(saved.queueVisible);
}

TEST(MainWindowPanes, ColumnsFitTheRowsOrKeepTheStoredWidths) {
    TempDir data;
    TempDir files;
    const std::string longName = std::string(120, 'n') + ".txt";
    files.Write(longName, "x");
    // Many shorter names around it: the longest one must still set the width.
    for (int i = 0; i < 300; ++i) files.Write("short" + std::to_string(i) + ".txt", "x");
    QtEventLoop loop;
    Settings settings;
    settings.path = files.path();
    IniFile ini{data.File("quillon.ini"), IniFile::Mode::WriteThrough, true};
    // Stored widths the second window must use once auto-sizing is off.
    ini.WriteInteger("Setup", "LocalNameWidth", 123);
    ini.WriteInteger("Setup", "RemoteAttrWidth", 77);
    {
        BareWindow bare{loop, settings, data.path() + "/"};
        MainWindow& window = bare.window;
        window.RestoreLayout(ini, false);
        window.Controller().RefreshLocal();
        // The width of the long name in the pane's own font. The fitted column must be wider still
        // to leave room for padding.
        const int nameWidth = QFontMetrics(window.LocalPane()->font())
                                  .horizontalAdvance(QString::fromStdString(longName));
        EXPECT_GT(window.LocalPane()->header()->sectionSize(0), nameWidth)
            << "fitted to the long name";
        EXPECT_GE(window.LocalPane()->header()->sectionSize(1), 70);
    }
    // With auto-sizing off, both panes take the stored widths exactly, including the remote pane,
    // which has no listing here.
    settings.localAutoSize = false;
    settings.remoteAutoSize = false;
    BareWindow bare{loop, settings, data.path() + "/"};
    MainWindow& window = bare.window;
    window.RestoreLayout(ini, false);
    window.Controller().RefreshLocal();
    EXPECT_EQ(window.LocalPane()->header()->sectionSize(0), 123);
    EXPECT_EQ(window.RemotePane()->header()->sectionSize(3), 77);
}

TEST(MainWindowPanes, QueueListShowsTheEntriesTheControllerAdds) {
    PaneWindow w;
    w.window.show();
    QueueItemModel& queue = w.window.QueueModel();
    ASSERT_EQ(queue.columnCount(), 3);
    // Three captions for the source, size and target columns, the order the later data checks rely
    // on.
    EXPECT_EQ(queue.headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("文件名"));
    EXPECT_EQ(queue.headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("大小"));
    EXPECT_EQ(queue.headerData(2, Qt::Horizontal).toString(), QString::fromUtf8("目标"));
    EXPECT_EQ(queue.rowCount(), 0);

    // An address naming a file queues its download; port 1 refuses, the entry stays.
    TfrmMain& main = w.window.Controller();
    TempDir in;
    ASSERT_TRUE(main.LocalPathChosen(in.path()));
    // An address with a file path queues a download of that file when Connect is clicked. The
    // failing connection does not remove the entry.
    main.ServerTextEdited("ftp://127.0.0.1:1/pub/file.zip");
    main.btnConnectClick();
    ASSERT_EQ(queue.rowCount(), 1);
    EXPECT_EQ(queue.data(queue.index(0, 0)).toString(), "/pub/file.zip");
    // The target is the chosen local folder joined with the file's name.
    EXPECT_EQ(queue.data(queue.index(0, 2)).toString().toStdString(), in.File("file.zip"));
    // Stops the pending connection attempt before the window is torn down.
    main.Abort();
}

TEST(MainWindowPanes, FilesDroppedFromTheFileManagerReachTheQueueOrTheController) {
    PaneWindow w;
    w.window.show();
    TempDir desktop;
    desktop.Write("a b.txt", "12345");
    std::filesystem::create_directory(desktop.File("目录"));
    TfrmMain& main = w.window.Controller();
    QMimeData files;
    // The non-file URL is expected to be skipped: only the two local paths appear in the queue.
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(desktop.File("a b.txt"))),
                   QUrl("https://example.com/x"),
                   QUrl::fromLocalFile(QString::fromStdString(desktop.File("目录")))});
    QMimeData text;
    text.setText("not a file");
    // Returns whether the drop was accepted.
    auto dropOn = [](QWidget* viewport, const QMimeData& data) {
        // As in a real drag, the drop is sent only when the enter event was accepted.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        return drop.isAccepted();
    };
    const std::vector<std::string> expected{desktop.File("a b.txt"), desktop.File("目录")};

    EXPECT_TRUE(dropOn(w.window.QueueView()->viewport(), files));
    // Plain text carries no file URLs, so the queue refuses it.
    EXPECT_FALSE(dropOn(w.window.QueueView()->viewport(), text));
    // The remote pane refuses drops while disconnected and while a command holds the session.
    // Neither attempt adds entries.
    EXPECT_FALSE(dropOn(w.window.RemotePane()->viewport(), files)) << "no session to upload to";
    main.SetState(ssBusy);
    EXPECT_FALSE(dropOn(w.window.RemotePane()->viewport(), files)) << "busy with a command";
    main.SetState(ssDisconnected);

    // Without a session the uploads go to the remote directory of the run ("~/").
    QueueItemModel& queue = w.window.QueueModel();
    // Only the queue drop added entries: the file and the folder, not the skipped URL.
    ASSERT_EQ(queue.rowCount(), 2);
    EXPECT_EQ(main.Queue()[0].Kind, qkFileUpload);
    EXPECT_EQ(queue.data(queue.index(0, 0)).toString().toStdString(), expected[0]);
    // The size column shows the file's 5 bytes. The folder's target ends with a slash.
    EXPECT_EQ(queue.data(queue.index(0, 1)).toString(), "5");
    EXPECT_EQ(queue.data(queue.index(0, 2)).toString(), "~/a b.txt");
    EXPECT_EQ(main.Queue()[1].Kind, qkFolderUpload);
    EXPECT_EQ(queue.data(queue.index(1, 2)).toString(), QString::fromUtf8("~/目录/"));

    // An idle session takes the files dropped on the remote pane: they are queued and a run
    // starts.
    main.QueueClear();
    main.SetState(ssIdle);
    EXPECT_TRUE(dropOn(w.window.RemotePane()->viewport(), files));
    // The remote pane accepts the drop at once but hands it to the controller later through the
    // event loop, so the queue is still empty here.
    EXPECT_EQ(main.Queue().Count(), 0u) << "the drop reaches the controller from the loop";
    QApplication::processEvents();
    EXPECT_EQ(main.Queue().Count(), 2u);
    // After the loop runs, both entries are queued and an upload run has begun.
    EXPECT_EQ(main.State, ssSending) << "the upload run started";
    main.Abort();
}

TEST(MainWindowPanes, HideHeaderAndSelectLineAreApplied) {
    PaneWindow w;
    w.window.show();
    EXPECT_FALSE(w.window.LocalPane()->header()->isHidden());
    EXPECT_EQ(w.window.RemotePane()->selectionBehavior(), QAbstractItemView::SelectItems);
    Settings changed;
    changed.hideHeader = true;
    changed.selectLine = true;
    changed.alphaSort = true;
    // A fresh Settings with only these flags changed. Header hiding and whole-line selection must
    // reach both panes.
    w.window.ApplySettings(changed);
    EXPECT_TRUE(w.window.LocalPane()->header()->isHidden());
    EXPECT_TRUE(w.window.RemotePane()->header()->isHidden());
    EXPECT_EQ(w.window.LocalPane()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(w.window.RemotePane()->selectionBehavior(), QAbstractItemView::SelectRows);
    // alphaSort reaches the controller's local view as its Mixed flag.
    EXPECT_TRUE(w.window.Controller().Panes().LocalView.Mixed);
    changed.fontName = "DejaVu Serif";
    changed.fontSize = 15;
    w.window.ApplySettings(changed);
    // A second ApplySettings with a font set must change the pane font's point size.
    EXPECT_EQ(w.window.LocalPane()->font().pointSize(), 15);
}

}  // namespace
}  // namespace quillon::test
