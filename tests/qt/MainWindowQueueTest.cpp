/*
 * Exercises the queue list of the main window: which pop-up menu commands are enabled, moving,
 * deleting and clearing rows, the Delete key, editing targets, queue information, drag-and-drop
 * within the queue and from both panes, requeuing failed files, and loading and saving queue
 * files. The QueueWindow fixture extends TestWindow. It fills the controller's queue and then
 * calls ui.QueueChanged so the Qt model reloads, selects rows through the selection model, opens
 * the context menu by a synthetic event, and sends drag-enter, move and drop events to a viewport.
 * Tests that need a live FTP server are guarded by QUILLON_REQUIRE_SERVER, and they wait on the
 * event loop with timeouts until the session state settles.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui/MainWindow.h"
#include "gui/PaneItemModel.h"
#include "gui/ProgressPanel.h"
#include "gui/QueueDialog.h"
#include "gui/QueueItemModel.h"
#include "platform/Files.h"
#include "qt/DialogControls.h"
#include "qt/TestWindow.h"
#include "session/MainForm.h"
#include "support/TempDir.h"
#include "support/TestServers.h"
#include "transfer/SiteQueueFile.h"

namespace quillon::test {
namespace {

// A download entry whose source is under /pub/ and whose target is under /tmp/in/, with the size
// text "1,024". Shown() reduces the source to its bare name.
TQueueEntry Download(const std::string& name) {
    return {qkFileDownload, "/pub/" + name, "1,024", "/tmp/in/" + name};
}

struct QueueWindow : TestWindow {
    // Showing the window gives the queue view real geometry, which visualRect, the context menu
    // and drops at points depend on.
    QueueWindow() { window.show(); }
    ~QueueWindow() {
        if (main.Connected()) {
            main.Disconnect();
            // The predicate is never true, so the loop just runs for 50 ms to let the disconnect
            // finish before the window goes.
            loop.RunUntil([] { return false; }, 50);
        }
    }

    QTreeView& View() { return *window.QueueView(); }
    // Connects to a real server and waits for the first listing; true when the session is idle.
    bool LogIn(const TestServer& server) {
        // The server box takes host, user, password and port joined by colons.
        main.ServerTextEdited(server.host + ":" + server.user + ":" + server.password + ":" +
                              std::to_string(server.port));
        main.btnConnectClick();
        // Waits up to 15 s for either outcome. Only ssIdle counts as logged in with a listing.
        loop.RunUntil([&] { return main.State == ssIdle || main.State == ssDisconnected; }, 15000);
        return main.State == ssIdle;
    }
    QueueItemModel& Model() { return window.QueueModel(); }

    // Queues downloads of the named files, as a command of the controller would.
    void Fill(const std::vector<std::string>& names) {
        // Enqueue changes only the controller's queue. QueueChanged makes the Qt model reload, and
        // without it the list would show stale rows.
        for (const std::string& name : names) main.Enqueue(Download(name));
        ui.QueueChanged();
    }
    // The file names the list shows, top to bottom.
    std::vector<std::string> Shown() {
        std::vector<std::string> names;
        for (int row = 0; row < Model().rowCount(); ++row) {
            // Keeps the text after the last '/'. For example, "/pub/a" gives "a", and a source
            // with no slash stays whole because npos + 1 wraps to 0.
            const std::string source = Model().data(Model().index(row, 0)).toString().toStdString();
            names.push_back(source.substr(source.rfind('/') + 1));
        }
        return names;
    }
    // Selects rows as clicks with Ctrl would.
    void Select(const std::vector<int>& rows) {
        // Cleared first so the selection is exactly the given rows. An empty vector leaves nothing
        // selected.
        View().clearSelection();
        for (int row : rows)
            View().selectionModel()->select(
                Model().index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    std::vector<int> SelectedInView() {
        std::vector<int> rows;
        for (const QModelIndex& index : View().selectionModel()->selectedRows())
            rows.push_back(index.row());
        // Sorted because selectedRows follows the order of selection, not of rows.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Right click in the list; returns the names of the items the menu offers enabled.
    std::set<std::string> OpenMenu() {
        const QPoint at(5, 5);
        // A mouse context-menu event at (5, 5) in the viewport, with the matching global position.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, View().viewport()->mapToGlobal(at));
        QApplication::sendEvent(View().viewport(), &event);
        // The window keeps one menu and shows it without blocking, so it is still open here and
        // its enabled actions can be read.
        QMenu* menu = window.QueuePopupMenu();
        EXPECT_TRUE(menu->isVisible()) << "no pop-up menu";
        std::set<std::string> enabled;
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->isEnabled())
                enabled.insert(action->objectName().toStdString());
        // Hidden again so each call starts from a closed menu.
        menu->hide();
        return enabled;
    }
    void Trigger(const char* name) {
        QAction* action = nullptr;
        for (QAction* item : window.QueuePopupMenu()->actions())
            if (item->objectName() == name) action = item;
        ASSERT_NE(action, nullptr) << name;
        // The menu is opened first so the enabled states reflect the current selection and session
        // state before the action is triggered. A failed ASSERT returns from this function early.
        OpenMenu();
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
    }
    // Drags the rows a list's model hands to a drag onto the queue's row (or its empty space
    // below the rows when row is -1); returns whether the drop was taken.
    bool DropOnQueue(QAbstractItemModel& from, const QModelIndexList& dragged, int row) {
        // Row -1 aims at the empty space below the last row.
        const QPoint at =
            row >= 0 ? View().visualRect(Model().index(row, 0)).center() : BelowTheRows();
        return DropOn(View(), at, from, dragged);
    }
    // Drags the rows of a model onto a list at a point; true when the drop was taken.
    static bool DropOn(QAbstractItemView& target, QPoint at, QAbstractItemModel& from,
                       const QModelIndexList& dragged) {
        // The unique_ptr deletes the mime data after the three events.
        std::unique_ptr<QMimeData> data(from.mimeData(dragged));
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target.viewport(), &enter);
        if (!enter.isAccepted()) return false;
        // Item views decide where and whether a drop lands during the move event, so a refused
        // move means no drop is sent.
        QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target.viewport(), &move);
        if (!move.isAccepted()) return false;
        QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target.viewport(), &drop);
        return drop.isAccepted();
    }
    QPoint BelowTheRows() {
        const int rows = Model().rowCount();
        // With no rows, (5, 5) is already empty space.
        if (rows == 0) return {5, 5};
        // Three pixels below the last row's bottom edge, still inside the viewport.
        return {5, View().visualRect(Model().index(rows - 1, 0)).bottom() + 3};
    }
    bool DragQueueRow(int from, int onto) {
        // Two indexes of the same row (columns 0 and 2), as a row selection spanning columns would
        // give. The drop must treat them as one row.
        return DropOnQueue(Model(), {Model().index(from, 0), Model().index(from, 2)}, onto);
    }
};

using Names = std::vector<std::string>;

// One row of the menu table: a trace label, how many of a, b and c to queue, which rows to select,
// the session state to set, and the object names expected to be enabled.
struct MenuCase {
    const char* name;
    int entries;
    std::vector<int> selected;
    TSessionState state;
    std::set<std::string> enabled;
};

TEST(MainWindowQueue, PopupMenuOffersTheCommandsTheQueueAllows) {
    // Only the one-row idle case offers queTransfer. Moving needs exactly one selected row, and
    // with an empty queue only loading is offered.
    const MenuCase cases[] = {
        {"empty queue", 0, {}, ssDisconnected, {"queLoadQueue"}},
        {"nothing selected",
         3,
         {},
         ssDisconnected,
         {"queClear", "queQueueInfo", "queSaveQueue", "queLoadQueue"}},
        {"one row selected",
         3,
         {1},
         ssIdle,
         {"queTransfer", "queDelete", "queClear", "queMoveTop", "queMoveBottom", "queEditTarget",
          "queQueueInfo", "queSaveQueue", "queLoadQueue"}},
        {"two rows selected",
         3,
         {0, 2},
         ssDisconnected,
         {"queDelete", "queClear", "queEditTarget", "queQueueInfo", "queSaveQueue",
          "queLoadQueue"}},
        {"transfer running",
         3,
         {1},
         ssReceiving,
         {"queDelete", "queMoveTop", "queMoveBottom", "queEditTarget", "queQueueInfo",
          "queSaveQueue", "queLoadQueue"}},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        QueueWindow w;
        Names names{"a", "b", "c"};
        // Truncating to the case's count, so 0 leaves the queue empty and 3 keeps all names.
        names.resize(static_cast<size_t>(c.entries));
        w.Fill(names);
        w.Select(c.selected);
        w.main.SetState(c.state);
        EXPECT_EQ(w.OpenMenu(), c.enabled);
        // Returns the hand-set state to disconnected before the window is destroyed.
        w.main.SetState(ssDisconnected);
    }
}

TEST(MainWindowQueue, MoveCommandsReorderTheRows) {
    QueueWindow w;
    w.Fill({"a", "b", "c", "d"});
    w.Select({2});
    w.Trigger("queMoveTop");
    EXPECT_EQ(w.Shown(), (Names{"c", "a", "b", "d"}));
    EXPECT_EQ(w.SelectedInView(), std::vector<int>{}) << "the moved row ends unselected";

    w.Select({1});
    w.Trigger("queMoveBottom");
    EXPECT_EQ(w.Shown(), (Names{"c", "b", "d", "a"}));

    // While a transfer runs the entry in progress stays first.
    w.main.SetState(ssReceiving);
    w.Select({2});
    w.Trigger("queMoveTop");
    // Row 0 ("c") is the entry in progress, so moving "d" to the top puts it at row 1: c, d, b, a.
    EXPECT_EQ(w.Shown(), (Names{"c", "d", "b", "a"}));
    w.main.SetState(ssDisconnected);
}

TEST(MainWindowQueue, DeleteAndClearRemoveRowsButNotTheEntryInProgress) {
    QueueWindow w;
    w.Fill({"a", "b", "c", "d"});
    w.Select({1, 3});
    // Rows 1 and 3 are b and d, which leaves a and c.
    w.Trigger("queDelete");
    EXPECT_EQ(w.Shown(), (Names{"a", "c"}));

    w.main.SetState(ssSending);
    // While sending, row 0 ("a") is in progress, so only c is deleted.
    w.Select({0, 1});
    w.Trigger("queDelete");
    EXPECT_EQ(w.Shown(), (Names{"a"}));
    w.main.SetState(ssDisconnected);

    w.Fill({"e"});
    // Clear works here because the state is back to disconnected. "e" was the only row left
    // besides a.
    w.Trigger("queClear");
    EXPECT_EQ(w.Model().rowCount(), 0);
}

TEST(MainWindowQueue, DeleteKeyDeletesTheSelectedRows) {
    QueueWindow w;
    w.Fill({"a", "b", "c"});
    w.Select({0, 2});
    // The key press goes to the view itself, which deletes both selected rows and keeps b.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&w.View(), &press);
    EXPECT_EQ(w.Shown(), (Names{"b"}));
}

TEST(MainWindowQueue, SelectionSurvivesEntriesAddedElsewhere) {
    QueueWindow w;
    TempDir desktop;
    desktop.Write("new.txt", "x");
    w.Fill({"a", "b", "c"});
    w.Select({1});
    // The dropped file is appended as row 3, so the selected row 1 keeps its place and stays
    // selected.
    w.main.QueueFilesDropped({desktop.File("new.txt")});
    ASSERT_EQ(w.Model().rowCount(), 4);
    EXPECT_EQ(w.SelectedInView(), std::vector<int>{1});
}

TEST(MainWindowQueue, EditTargetRetargetsTheSelectedRows) {
    QueueWindow w;
    w.Fill({"a", "b"});
    w.Select({1});
    QString asked;
    // Handles the input dialog the trigger opens. It records the prefilled text, which must be the
    // selected row's current target, and types a new one.
    AnswerModal<QInputDialog>(
        [&](QInputDialog& box) {
            asked = box.textValue();
            box.setTextValue("/elsewhere/b.bin");
            box.accept();
        },
        [&] { w.Trigger("queEditTarget"); });
    EXPECT_EQ(asked, "/tmp/in/b");
    EXPECT_EQ(w.Model().data(w.Model().index(1, 2)).toString(), "/elsewhere/b.bin");
    // Only the selected row is retargeted. Row 0 keeps its own target.
    EXPECT_EQ(w.Model().data(w.Model().index(0, 2)).toString(), "/tmp/in/a");
}

// A name is a byte string: a target that is not UTF-8 keeps its bytes through the editor, whether
// the user accepts it as shown or changes another part of it.
TEST(MainWindowQueue, EditTargetKeepsNamesThatAreNotUtf8) {
    const std::string name = "caf\xe9 \xff\xfe.bin";
    struct Case {
        const char* what;
        std::function<QString(QString)> edit;
        std::string expected;
    } cases[] = {
        {"accepted as shown", [](QString text) { return text; }, "/tmp/in/" + name},
        {"its folder changed",
         [](QString text) { return text.replace("/tmp/in/", Utf8("/srv/目录/")); },
         "/srv/目录/" + name},
        {"a valid name typed over it", [](QString) { return Utf8("/tmp/文件.bin"); },
         "/tmp/文件.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QueueWindow w;
        w.main.Enqueue({qkFileDownload, "/pub/" + name, "1", "/tmp/in/" + name});
        w.ui.QueueChanged();
        w.Select({0});
        AnswerModal<QInputDialog>(
            [&](QInputDialog& box) {
                box.setTextValue(c.edit(box.textValue()));
                box.accept();
            },
            [&] { w.Trigger("queEditTarget"); });
        ASSERT_EQ(w.main.Queue().Count(), 1u);
        // Compared as bytes in the controller's entry, not as displayed text.
        EXPECT_EQ(w.main.Queue()[0].Target, c.expected);
    }
}

TEST(MainWindowQueue, QueueInformationShowsTheTotals) {
    QueueWindow w;
    w.Fill({"a", "b"});
    // Captures the text of the message box the action shows.
    const QString text = MessageBoxText([&] { w.Trigger("queQueueInfo"); });
    EXPECT_TRUE(text.startsWith(Utf8("队列概要:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(Utf8("合计文件:2"))) << text.toStdString();
}

TEST(MainWindowQueue, DraggingARowOntoAnotherMovesIt) {
    QueueWindow w;
    w.Fill({"a", "b", "c", "d"});
    // In a, b, c, d, dropping a onto c moves it down past c. Then d dropped onto c (row 2) moves
    // up and lands before c.
    EXPECT_TRUE(w.DragQueueRow(0, 2));
    EXPECT_EQ(w.Shown(), (Names{"b", "c", "a", "d"})) << "moving down lands after the row";
    EXPECT_TRUE(w.DragQueueRow(3, 1));
    EXPECT_EQ(w.Shown(), (Names{"b", "d", "c", "a"})) << "moving up lands before the row";
    // A row dropped onto itself or below the rows is refused, and the order is unchanged.
    EXPECT_FALSE(w.DragQueueRow(1, 1));
    EXPECT_FALSE(w.DragQueueRow(1, -1)) << "below the rows";
    EXPECT_EQ(w.Shown(), (Names{"b", "d", "c", "a"}));

    w.main.SetState(ssReceiving);
    // While receiving, row 0 ("b") is in progress: nothing may be dropped onto it and it may not
    // be dragged.
    EXPECT_FALSE(w.DragQueueRow(2, 0)) << "onto the entry in progress";
    EXPECT_FALSE(w.DragQueueRow(0, 2)) << "the entry in progress";
    EXPECT_EQ(w.Shown(), (Names{"b", "d", "c", "a"}));
    EXPECT_TRUE(w.DragQueueRow(3, 1));
    // a (row 3) dropped onto d (row 1) moves up before d: b, a, d, c.
    EXPECT_EQ(w.Shown(), (Names{"b", "a", "d", "c"}));
    w.main.SetState(ssDisconnected);
}

// Finds a row by the display text of column 0, returning -1 when the name is absent.
int PaneRow(PaneItemModel& model, const QString& name) {
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.data(model.index(row, 0)).toString() == name) return row;
    return -1;
}

TEST(MainWindowQueue, LocalRowsDroppedOnTheQueueBecomeUploads) {
    QueueWindow w;
    TempDir files;
    files.Write("x.txt", "12345");
    files.Write("y.txt", "1");
    std::filesystem::create_directory(files.File("sub"));
    ASSERT_TRUE(w.main.LocalPathChosen(files.path() + "/"));
    PaneItemModel& local = w.window.LocalModel();
    const int x = PaneRow(local, "x.txt");
    const int sub = PaneRow(local, "sub");
    ASSERT_GE(x, 0);
    ASSERT_GE(sub, 0);
    // The rows are dragged without being clicked first (a drag from the icon view's corner).
    ASSERT_TRUE(
        w.DropOnQueue(local, {local.index(x, 0), local.index(sub, 0), local.index(sub, 1)}, -1));
    ASSERT_EQ(w.main.Queue().Count(), 2u);
    const TQueueEntry& first = w.main.Queue()[0];
    const TQueueEntry& second = w.main.Queue()[1];
    // The test does not fix the order of the two entries, so it picks each by kind.
    const TQueueEntry& file = first.Kind == qkFileUpload ? first : second;
    const TQueueEntry& folder = first.Kind == qkFileUpload ? second : first;
    EXPECT_EQ(file, (TQueueEntry{qkFileUpload, files.File("x.txt"), "5", "~/x.txt"}));
    // A folder entry has an empty size and a target ending in a slash, under the remote folder
    // "~/".
    EXPECT_EQ(folder, (TQueueEntry{qkFolderUpload, files.File("sub"), "", "~/sub/"}));
    // The drop also makes the dragged rows the pane's selection, two rows despite three indexes.
    EXPECT_EQ(w.main.Panes().LocalView.SelectedCount(), 2u)
        << "the dragged rows are the pane's selection";
    EXPECT_EQ(w.Model().rowCount(), 2);
}

TEST(MainWindowQueue, RemoteRowsDroppedOnTheQueueBecomeDownloads) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    QueueWindow w;
    const TestServer& server = Vsftpd();
    TempDir in;
    ASSERT_TRUE(w.main.LocalPathChosen(in.path()));
    ASSERT_TRUE(w.LogIn(server)) << w.window.LogText().toStdString();
    PaneItemModel& remote = w.window.RemoteModel();
    int row = -1;
    // Takes the first row whose image marks a plain file, skipping folders.
    for (int r = 0; r < remote.rowCount() && row < 0; ++r)
        if (w.main.Panes().RemoteView.Row(static_cast<size_t>(r)).ImageIndex == kImageFile) row = r;
    ASSERT_GE(row, 0) << "the server's root holds a file";
    const std::string name = w.main.Panes().RemoteView.Row(static_cast<size_t>(row)).Caption;

    ASSERT_TRUE(w.DropOnQueue(remote, {remote.index(row, 0)}, -1));
    ASSERT_EQ(w.main.Queue().Count(), 1u);
    EXPECT_EQ(w.main.Queue()[0].Kind, qkFileDownload);
    // The source joins the remote folder and the file name, and the target is the name inside the
    // chosen local folder.
    EXPECT_EQ(w.main.Queue()[0].Source, w.main.RemoteDirectory() + name);
    EXPECT_EQ(w.main.Queue()[0].Target, in.File(name));
}

// A file the run could not transfer leaves the queue; the log names it and the pop-up menu puts it
// back, once.
TEST(MainWindowQueue, PopupMenuQueuesTheFailedFilesOfTheLastRunAgain) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    QueueWindow w;
    TempDir in;
    ASSERT_TRUE(w.main.LocalPathChosen(in.path()));
    ASSERT_TRUE(w.LogIn(Vsftpd())) << w.window.LogText().toStdString();
    // A download of a path the server does not have, followed by one that exists.
    const TQueueEntry failing{qkFileDownload, "/no-such-file.bin", "10", in.File("missing.bin")};
    w.main.Enqueue(failing);
    w.main.Enqueue({qkFileDownload, "/hello.txt", "", in.File("hello.txt")});
    w.ui.QueueChanged();
    // Before any run there are no failed files, so the requeue item is hidden or disabled.
    EXPECT_EQ(w.OpenMenu().count("queRequeueFailed"), 0u) << "no run has failed yet";

    w.Trigger("queTransfer");
    // The run changes the local folder as it goes: the local path box waits for its end.
    bool sawTransfer = false, boxEnabledInTransfer = false;
    // Polls for up to 30 s, noting whether a transfer was seen and whether the local path box was
    // ever enabled during it.
    ASSERT_TRUE(w.loop.RunUntil(
        [&] {
            if (w.main.TransferInProgress()) {
                sawTransfer = true;
                boxEnabledInTransfer |= w.window.LocalPathBox()->isEnabled();
            }
            // The run is over when the session is idle, no run is active and the queue is empty.
            // The failed entry left the queue too.
            return w.main.State == ssIdle && !w.main.RunActive() && w.main.Queue().Empty();
        },
        30000))
        << w.window.LogText().toStdString();
    EXPECT_TRUE(sawTransfer);
    EXPECT_FALSE(boxEnabledInTransfer);
    EXPECT_TRUE(w.window.LocalPathBox()->isEnabled());
    const std::string log = w.window.LogText().toStdString();
    // The log names the failed source after the failure prefix.
    EXPECT_NE(log.find("传输失败: /no-such-file.bin (5"), std::string::npos) << log;
    EXPECT_TRUE(FileExists(in.File("hello.txt")));

    QAction* requeue = nullptr;
    for (QAction* item : w.window.QueuePopupMenu()->actions())
        if (item->objectName() == "queRequeueFailed") requeue = item;
    ASSERT_NE(requeue, nullptr);
    // The action is checked directly as well, since the menu helper sees only enabled items.
    EXPECT_EQ(requeue->text(), Utf8("重新排队失败的文件(&R)"));
    EXPECT_EQ(w.OpenMenu().count("queRequeueFailed"), 1u);
    w.Trigger("queRequeueFailed");
    EXPECT_EQ(w.Shown(), (Names{"no-such-file.bin"}));
    ASSERT_EQ(w.main.Queue().Count(), 1u);
    // The requeued entry equals the original field for field.
    EXPECT_EQ(w.main.Queue()[0], failing);
    EXPECT_EQ(w.OpenMenu().count("queRequeueFailed"), 0u) << "each failed file goes back once";
}

TEST(MainWindowQueue, LoadCommandAsksForAQueueFileAndAppendsItsEntries) {
    QueueWindow w;
    TempDir dir;
    w.Fill({"a", "b"});
    std::string error;
    // Saved while both a and b are queued, so the file holds both after a is deleted.
    ASSERT_TRUE(w.main.SaveQueueTo(dir.File("saved.qqf"), error)) << error;
    w.Select({0});
    w.Trigger("queDelete");

    QString title;
    QString filter;
    QString answer;
    // Replaces the file dialog with a lambda that records the title and filter and returns the
    // current answer.
    w.window.SetQueueFileChooser([&](QWidget*, const QString& t, const QString& f) {
        title = t;
        filter = f;
        return answer;
    });
    w.Trigger("queLoadQueue");
    EXPECT_EQ(title, Utf8("载入队列"));
    EXPECT_EQ(filter, Utf8("Quillon 站点队列(*.qsq);;Quillon 队列(*.qqf)"));
    // The first answer is left unset, and the queue keeps only b.
    EXPECT_EQ(w.Shown(), (Names{"b"})) << "cancelled";

    answer = QString::fromStdString(dir.File("saved.qqf"));
    w.Trigger("queLoadQueue");
    // Loading appends after the existing b rather than replacing it: b, a, b.
    EXPECT_EQ(w.Shown(), (Names{"b", "a", "b"}));
}

// A site-queue file loaded in the window replaces the queue and runs it on the file's own server,
// not on the one the window was connected to.
TEST(MainWindowQueue, LoadCommandRunsSiteQueueFilesOnTheirOwnServer) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    QUILLON_REQUIRE_SERVER(PureFtpd());
    QueueWindow w;
    TempDir dir;
    // Logged in to the other server first, so the run must switch servers.
    ASSERT_TRUE(w.LogIn(PureFtpd()));
    w.Fill({"stale"});
    TSiteQueueHost host;
    host.host = Vsftpd().host;
    host.port = std::to_string(Vsftpd().port);
    host.user = Vsftpd().user;
    host.password = Vsftpd().password;
    // A site-queue file naming the second server, with one download into dir.
    const std::string path = dir.Write(
        "site.qsq",
        FormatSiteQueueFile(host, {{qkFileDownload, "/hello.txt", "", dir.File("hello.txt")}}));
    w.window.SetQueueFileChooser(
        [&](QWidget*, const QString&, const QString&) { return QString::fromStdString(path); });
    w.Trigger("queLoadQueue");
    EXPECT_TRUE(w.loop.RunUntil([&] { return FileExists(dir.File("hello.txt")); }, 15000));
    EXPECT_TRUE(w.loop.RunUntil([&] { return w.main.State == ssIdle; }, 15000));
    std::string expected;
    ASSERT_TRUE(ReadWholeFile(ServerRoot(Vsftpd()) + "/hello.txt", expected));
    EXPECT_EQ(dir.Read("hello.txt"), expected);
    // The quick-connect fields now show the site file's port, proving the window switched servers.
    EXPECT_EQ(w.main.QuickFields().port, std::to_string(Vsftpd().port));
    EXPECT_TRUE(w.main.Queue().Empty()) << "the stale entry went with the old queue";
}

TEST(MainWindowQueue, SaveCommandWritesTheQueueFromTheSaveDialog) {
    QueueWindow w;
    TempDir dir;
    w.Fill({"a", "b"});
    const std::string path = dir.File("out.qqf");
    // Fills the queue dialog: picks the plain queue format, types the path and saves. AnswerModal
    // returns whether the dialog appeared.
    const bool seen = AnswerModal<TfrmQueue>(
        [&](TfrmQueue& dialog) {
            Find<QRadioButton>(dialog, "rdoQQF")->click();
            Find<QLineEdit>(dialog, "txtPathname")->setText(QString::fromStdString(path));
            Find<QPushButton>(dialog, "btnSave")->click();
        },
        [&] { w.Trigger("queSaveQueue"); });
    ASSERT_TRUE(seen) << "no save dialog";
    ASSERT_TRUE(std::filesystem::exists(path));
    w.Trigger("queClear");
    // Reloading the written file after clearing must give back a and b in order.
    w.main.LoadQueueFrom(path);
    EXPECT_EQ(w.Shown(), (Names{"a", "b"}));
}

TEST(MainWindowQueue, PaneRowsDroppedOnTheOtherPaneTransferAtOnce) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    QueueWindow w;
    TempDir local;
    // Writing a file inside creates the folder "in" for the remote file to land in.
    local.Write("in/.keep", "");
    ASSERT_TRUE(w.main.LocalPathChosen(local.path() + "/"));
    PaneItemModel& localModel = w.window.LocalModel();
    PaneItemModel& remoteModel = w.window.RemoteModel();
    QTreeView& localPane = *w.window.LocalPane();
    QTreeView& remotePane = *w.window.RemotePane();
    const int in = PaneRow(localModel, "in");
    ASSERT_GE(in, 0);
    // Without a session the remote pane takes nothing.
    EXPECT_FALSE(QueueWindow::DropOn(remotePane, {5, 5}, localModel, {localModel.index(in, 0)}));

    const TestServer& server = Vsftpd();
    ASSERT_TRUE(w.LogIn(server)) << w.window.LogText().toStdString();
    const int hello = PaneRow(remoteModel, "hello.txt");
    ASSERT_GE(hello, 0);
    // Within one pane a row goes only into a folder, never onto itself.
    const QPoint onHello = remotePane.visualRect(remoteModel.index(hello, 0)).center();
    EXPECT_FALSE(
        QueueWindow::DropOn(remotePane, onHello, remoteModel, {remoteModel.index(hello, 0)}));

    // Onto the local folder row: the file comes down into that folder.
    const QPoint onIn = localPane.visualRect(localModel.index(in, 0)).center();
    // A remote row dropped onto the local folder row starts a download into that folder.
    ASSERT_TRUE(QueueWindow::DropOn(localPane, onIn, remoteModel, {remoteModel.index(hello, 0)}));
    EXPECT_EQ(w.main.State, ssIdle) << "the run starts after the drop's own handling";
    // Letting the loop run starts the transfer, which must be receiving and show the progress
    // display.
    QApplication::processEvents();
    EXPECT_EQ(w.main.State, ssReceiving);
    EXPECT_TRUE(w.window.Progress()->isVisible()) << "the run shows the transfer display";
    ASSERT_TRUE(w.loop.RunUntil([&] { return w.main.State == ssIdle; }, 15000));
    std::string expected;
    ASSERT_TRUE(ReadWholeFile(ServerRoot(server) + "/hello.txt", expected));
    // The downloaded copy must match the server's file byte for byte, and the progress display is
    // hidden once the run ends.
    EXPECT_EQ(local.Read("in/hello.txt"), expected);
    EXPECT_FALSE(w.window.Progress()->isVisible());
}

}  // namespace
}  // namespace quillon::test
