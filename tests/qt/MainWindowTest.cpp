/*
 * Drives the main window's Qt widgets in gtest tests the way a person would, by sending key
 * presses, mouse clicks and signals, and then checks the window and its TfrmMain controller. The
 * Window fixture wraps TestWindow, shows the window, and adds helpers to type, click, find rows in
 * the remote pane and wait until the session is idle or disconnected. Some tests run against a
 * scripted FakeFtpServer. Others need the vsftpd test server and are guarded by
 * QUILLON_REQUIRE_SERVER. A few tests build their own TfrmMain, MainWindow or BareWindow to change
 * the settings or the UI hooks before the window starts.
 */
#include "gui/MainWindow.h"
#include "gui/WinConsole.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/PaneItemModel.h"
#include "platform/ExceptionReporter.h"
#include "platform/Files.h"
#include "qt/TestWindow.h"
#include "session/MainForm.h"
#include "support/FakeFtpServer.h"
#include "support/TestServers.h"

namespace quillon::test {
namespace {

// A shown window; a session left open is closed before the window goes.
struct Window : TestWindow {
    Window() {
        // A single connection attempt keeps refused or unreachable cases short, so tests that
        // connect to port 1 settle well inside the wait.
        settings.retry = 1;
        // The window is shown first so its widgets can take focus and lay out before any events
        // are sent to them.
        window.show();
    }
    ~Window() {
        // Only an idle session is disconnected. The predicate is always false, so the loop runs
        // for the full 50 ms and lets the disconnect's traffic go out before the window is
        // destroyed.
        if (window.Controller().State == ssIdle) {
            window.Controller().Disconnect();
            loop.RunUntil([] { return false; }, 50);
        }
    }
    // Key presses, so the window sees the same signals as from a person typing.
    static void Type(QWidget* widget, const QString& text) {
        for (QChar ch : text) {
            // Printable characters have their upper-case code as key (what completion reads).
            const int key = ch.toUpper().unicode();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &release);
        }
    }
    // Types the vsftpd test server's address into the server box and connects; true once idle.
    bool ConnectToVsftpd() {
        const TestServer& server = Vsftpd();
        // The host:user:password:port form is the same one the quick-connect bar splits into its
        // four boxes.
        Type(window.ServerBox()->lineEdit(),
             QString::fromStdString(server.host + ":" + server.user + ":" + server.password + ":" +
                                    std::to_string(server.port)));
        window.ConnectButton()->click();
        // A settled session can also be disconnected, so the state is checked as well as the wait.
        return WaitUntilSettled() && window.Controller().State == ssIdle;
    }
    bool WaitUntilSettled(std::uint32_t ms = 15000) {
        TfrmMain& main = window.Controller();
        // Returns false if neither idle nor disconnected is reached within ms (15 s by default).
        return loop.RunUntil([&] { return main.State == ssIdle || main.State == ssDisconnected; },
                             ms);
    }
    int RemoteRow(const QString& name) {
        PaneItemModel& model = window.RemoteModel();
        // This is a linear scan of column 0 by exact name. It returns -1 when nothing matches.
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.data(model.index(row, 0)).toString() == name) return row;
        return -1;
    }
    // A double-click as the mouse makes it: press, release, double-click, release.
    static void DoubleClick(QTreeView* pane, int row) {
        const QRect cell = pane->visualRect(pane->model()->index(row, 0));
        const QPointF at = cell.center();
        const QPointF global = pane->viewport()->mapToGlobal(at);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            // Press and double-click carry the left button as held. Each release carries no
            // buttons.
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent event(type, at, global, Qt::LeftButton,
                              down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(pane->viewport(), &event);
        }
    }
    static void Press(QWidget* widget, int key) {
        // Only a press is sent, with no release and no text; the handlers tested here react to the
        // press.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
    }
    bool RemotePaneShows(const QString& name) {
        PaneItemModel& model = window.RemoteModel();
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.data(model.index(row, 0)).toString() == name) return true;
        return false;
    }
};

TEST(MainWindow, StartsDisconnectedWithTheQuickConnectBarReady) {
    Window t;
    // A fresh window has no session, so the title shows no host.
    EXPECT_EQ(t.window.windowTitle(), QString::fromUtf8("Quillon 2.7.6"));
    EXPECT_EQ(t.window.Controller().State, ssDisconnected);
    // The port box starts at the default FTP port. The connect button stays off while the server
    // box is empty.
    EXPECT_EQ(t.window.PortBox()->text(), "21");
    EXPECT_EQ(t.window.PasswordBox()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(t.window.ConnectButton()->isEnabled()) << "nothing to connect to yet";
    EXPECT_FALSE(t.window.DisconnectButton()->isEnabled());
    EXPECT_FALSE(t.window.AbortButton()->isEnabled());
    // The local pane is filled at start, under the local columns.
    PaneItemModel& local = t.window.LocalModel();
    ASSERT_EQ(local.columnCount(), 3);
    EXPECT_EQ(local.headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("文件名"));
    EXPECT_EQ(local.headerData(2, Qt::Horizontal).toString(), QString::fromUtf8("日期"));
    // Header column 3 is read, so the remote model has at least four columns, one more than the
    // local model.
    EXPECT_EQ(t.window.RemoteModel().headerData(3, Qt::Horizontal).toString(),
              QString::fromUtf8("属性"));
    // The pane model shows every entry of the controller's local view, no more and no fewer.
    EXPECT_EQ(static_cast<std::size_t>(local.rowCount()),
              t.window.Controller().Panes().LocalView.Count());
}

TEST(MainWindow, ClosingTheWindowQuitsTheSessionAndDeletesTheListingCache) {
    using namespace script;
    FakeFtpServer server;
    const std::uint16_t data = server.OpenDataListener();
    // The script lets any USER through and refuses REST 100 with 500. It serves one listing line
    // over the passive data connection and then requires QUIT, so WaitFinished only succeeds if
    // closing the window logged out.
    server.Run({Send("220 hi\r\n"), ExpectThenSend("USER *", "230 ok\r\n"),
                ExpectThenSend("SYST", "215 UNIX\r\n"), ExpectThenSend("REST 100", "500 no\r\n"),
                ExpectThenSend("PWD", "257 \"/\"\r\n"), ExpectThenSend("TYPE A", "200 ok\r\n"),
                ExpectThenSend("PASV", PasvReply(data)), AcceptData(),
                ExpectThenSend("LIST", "150 here\r\n"),
                SendData("-rw-r--r-- 1 u g 37 Jan 1 2020 hello.txt\r\n"), CloseData(),
                Send("226 done\r\n"), Expect("QUIT")});
    Window t;
    // This is set after the fixture is built but before connecting, so the PASV step of the script
    // is the one used.
    t.settings.usePasv = true;
    Window::Type(t.window.ServerBox()->lineEdit(),
                 QString::fromStdString("127.0.0.1:" + std::to_string(server.port())));
    t.window.ConnectButton()->click();
    ASSERT_TRUE(t.WaitUntilSettled());
    ASSERT_EQ(t.main.State, ssIdle) << server.Describe();
    // The root listing leaves exactly one cache entry, whose file must exist before the close.
    ASSERT_EQ(t.main.Panes().ListingCache.Entries().size(), 1u);
    const std::string cacheFile = t.main.Panes().ListingCache.Entries()[0].File;
    ASSERT_TRUE(FileExists(cacheFile));

    EXPECT_TRUE(t.window.close());
    EXPECT_TRUE(server.WaitFinished(5000)) << server.Describe();
    EXPECT_FALSE(FileExists(cacheFile)) << "no listing file is left in the temporary folder";
    EXPECT_EQ(t.main.State, ssDisconnected);
}

TEST(MainWindow, TheQuickConnectBarShowsWhatTheConnectionUses) {
    struct Case {
        std::string typed;
        std::string server, user, password, port;
    } cases[] = {
        {"127.0.0.1:bob:secret:1", "127.0.0.1", "bob", "secret", "1"},
        {"ftp://alice:pw@127.0.0.1:1/pub/", "127.0.0.1", "alice", "pw", "1"},
        {std::string(1100, 'h'), "", "", "", "21"},
        {":1", "", "anonymous", "", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.substr(0, 40));
        Window t;
        Window::Type(t.window.ServerBox()->lineEdit(), QString::fromStdString(c.typed));
        t.window.ConnectButton()->click();
        // Whatever the form, the server box ends holding only the host, never the user or password
        // typed with it.
        EXPECT_EQ(t.window.ServerBox()->currentText().toStdString(), c.server)
            << "no password stays in the server box";
        EXPECT_EQ(t.window.UserBox()->text().toStdString(), c.user);
        // A password is checked only when the case gives one. For the anonymous case the box's
        // content is not specified.
        if (!c.password.empty()) {
            EXPECT_EQ(t.window.PasswordBox()->text().toStdString(), c.password);
        }
        EXPECT_EQ(t.window.PortBox()->text().toStdString(), c.port);
        ASSERT_TRUE(t.WaitUntilSettled());
        // Every case ends disconnected: port 1 refuses and an empty server never connects.
        EXPECT_EQ(t.main.State, ssDisconnected);
        EXPECT_FALSE(t.window.DisconnectButton()->isEnabled()) << "nothing is connecting";
        // Connect is re-enabled only when a host was left in the server box.
        EXPECT_EQ(t.window.ConnectButton()->isEnabled(), !c.server.empty());
    }
}

TEST(MainWindow, TheStoredLinkMenuStatesReachTheRemotePane) {
    for (bool stored : {false, true}) {
        Window t;
        t.ini.WriteBool("Setup", "ShowLinks", stored);
        // The two keys get opposite values, so a swap between them fails in both rounds.
        t.ini.WriteBool("Setup", "ResolveFile", !stored);
        // The second argument is false for every case here; the stored menu states must still
        // reach the remote pane's rules.
        t.window.RestoreLayout(t.ini, false);
        EXPECT_EQ(t.main.Panes().RemoteRules.ShowLinks, stored);
        EXPECT_EQ(t.main.Panes().RemoteRules.ResolveFile, !stored);
    }
}

// The settings of a window that starts in a folder holding one file of one byte and one folder.
Settings StartingIn(const TempDir& folder) {
    folder.Write("a.txt", "x");
    // Writing into sub creates the folder, so the start folder holds exactly one folder and one
    // file of one byte.
    folder.Write("sub/b.txt", "yy");
    Settings settings;
    settings.path = folder.path();
    return settings;
}

TEST(MainWindow, TheLocalPaneIsCompleteAtStart) {
    TempDir start;
    TempDir data;
    QtEventLoop loop;
    Settings settings = StartingIn(start);
    // The data folder is passed with a trailing slash, as the controller built in the exception
    // test also gets it.
    BareWindow bare{loop, settings, data.path() + "/"};
    MainWindow& window = bare.window;
    window.show();
    // Processing events lets the first layout and the column sizing run before widths are
    // measured.
    QApplication::processEvents();

    // The path box: the root and every level down to the current folder, which is selected.
    QComboBox* box = window.LocalPathBox();
    const std::string current = start.path() + "/";
    ASSERT_GT(box->count(), 1);
    EXPECT_EQ(box->currentIndex(), box->count() - 1);
    // Each path box item carries its full path, with a trailing slash, as UserRole data. The last
    // item is the current folder.
    EXPECT_EQ(box->itemData(box->currentIndex(), Qt::UserRole).toString().toStdString(), current);
    EXPECT_EQ(box->itemData(0, Qt::UserRole).toString().toStdString(), "/");

    // The summary counts one folder, one file and one byte: the sub folder and a.txt of the
    // starting folder.
    EXPECT_EQ(window.LocalCountPanel()->text(),
              QString::fromUtf8("1 文件夹, 1 文件, 1 字节 已列表 [*.*]"));

    // Every date and size is shown whole, and the columns fill the pane.
    QTreeView* pane = window.LocalPane();
    const QFontMetrics metrics(pane->font());
    PaneItemModel& model = window.LocalModel();
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column : {1, 2}) {
            const QString text = model.data(model.index(row, column)).toString();
            // A 4-pixel margin is required beyond the text's width, so neither the size column nor
            // the date column truncates.
            EXPECT_LE(metrics.horizontalAdvance(text) + 4, pane->header()->sectionSize(column))
                << text.toStdString();
        }
    }
    int total = 0;
    for (int column = 0; column < pane->header()->count(); ++column)
        total += pane->header()->sectionSize(column);
    // The columns together may fall short of the viewport by at most 4 pixels and never exceed it,
    // so there is no horizontal scroll.
    EXPECT_GE(total, pane->viewport()->width() - 4);
    EXPECT_LE(total, pane->viewport()->width());
    EXPECT_GE(pane->header()->sectionSize(1), 65);
    EXPECT_GE(pane->header()->sectionSize(2), 100);

    // A wider window gives the name column the room.
    const int name = pane->header()->sectionSize(0);
    window.resize(window.width() + 200, window.height());
    QApplication::processEvents();
    // The extra 200 pixels must widen the name column, not only the fixed size and date columns.
    EXPECT_GT(pane->header()->sectionSize(0), name);
}

TEST(MainWindow, TypingAServerResetsUserPasswordAndPort) {
    Window t;
    Window::Type(t.window.UserBox(), "bob");
    // Typing appends to the default "21", which gives "210" in the controller's quick fields.
    Window::Type(t.window.PortBox(), "0");
    EXPECT_EQ(t.window.Controller().QuickFields().user, "bob");
    EXPECT_EQ(t.window.Controller().QuickFields().port, "210");
    Window::Type(t.window.ServerBox()->lineEdit(), "h");
    EXPECT_EQ(t.window.Controller().QuickFields().server, "h");
    // Any keystroke in the server box clears the user and restores port 21, dropping what was
    // typed for another server.
    EXPECT_EQ(t.window.UserBox()->text(), "");
    EXPECT_EQ(t.window.PortBox()->text(), "21");
    EXPECT_TRUE(t.window.ConnectButton()->isEnabled());
}

// The server box takes a history entry of another server and user, completed from "127.0.0.1" or
// picked from its list; the user, password and port typed after it are the ones the connection
// uses.
TEST(MainWindow, TheLoginTypedAfterAHistoryEntryWins) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    const TestServer& server = Vsftpd();
    enum How { kTypedOver, kPickedAndTypedOver, kEnterInTheServerBox };
    for (How how : {kTypedOver, kPickedAndTypedOver, kEnterInTheServerBox}) {
        SCOPED_TRACE(how);
        const bool typedOver = how != kEnterInTheServerBox;
        Window t;
        // Nothing listens on the entry's port: the entry connects nowhere (and asks nothing).
        t.history.RecordHistory(true, server.host, "web", "not-the-password", "1");
        // The server box's list is rebuilt from the history that was just recorded.
        t.window.HistoryChanged();
        QLineEdit* serverBox = t.window.ServerBox()->lineEdit();
        // Completion works in the box that has the focus, as where a person types.
        QApplication::setActiveWindow(&t.window);
        serverBox->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(serverBox->hasFocus());
        if (how == kPickedAndTypedOver) {
            // Picking from the list is simulated by selecting item 0 and emitting activated, as
            // the combo box would on a choice.
            t.window.ServerBox()->setCurrentIndex(0);
            emit t.window.ServerBox()->activated(0);
        } else {
            Window::Type(serverBox, QString::fromStdString(server.host));
        }
        // Typing the host alone completes the whole entry, with the password shown as asterisks.
        ASSERT_EQ(serverBox->text().toStdString(), server.host + ":web:********:1")
            << "the box completes the entry";
        EXPECT_EQ(t.window.UserBox()->text(), "web") << "the entry's login is shown";
        EXPECT_EQ(t.window.PortBox()->text(), "1");
        if (!typedOver) {
            // Connecting straight away uses the entry the box shows, with its stored password.
            Window::Press(serverBox, Qt::Key_Return);
            ASSERT_TRUE(t.WaitUntilSettled());
            EXPECT_EQ(t.main.Engine().Port, 1);
            EXPECT_EQ(t.main.Engine().UserName, "web");
            EXPECT_EQ(t.main.Engine().UserPassword, "not-the-password");
            continue;
        }
        for (QLineEdit* box : {t.window.UserBox(), t.window.PasswordBox(), t.window.PortBox()})
            box->selectAll();
        Window::Type(t.window.UserBox(), QString::fromStdString(server.user));
        Window::Type(t.window.PasswordBox(), QString::fromStdString(server.password));
        Window::Type(t.window.PortBox(), QString::number(server.port));
        // Return in the port box also starts the connection, with the values just typed.
        Window::Press(t.window.PortBox(), Qt::Key_Return);
        ASSERT_TRUE(t.WaitUntilSettled());
        EXPECT_EQ(t.main.State, ssIdle) << t.window.LogText().toStdString();
        EXPECT_EQ(t.main.Engine().Port, server.port);
        EXPECT_EQ(t.main.Engine().UserName, server.user);
        EXPECT_EQ(t.window.UserBox()->text().toStdString(), server.user);
        // Once connected, the server box shows only the host, not the completed entry.
        EXPECT_EQ(t.window.ServerBox()->currentText().toStdString(), server.host);
    }
}

TEST(MainWindow, QuickConnectShowsTheRemoteRoot) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    Window t;
    Window::Type(t.window.ServerBox()->lineEdit(), "127.0.0.1:ftptest:ftptest:2121");
    t.window.ConnectButton()->click();
    // The disconnect button turns on as soon as the attempt starts, before the session settles.
    EXPECT_TRUE(t.window.DisconnectButton()->isEnabled()) << "a connection is under way";
    ASSERT_TRUE(t.WaitUntilSettled());
    ASSERT_EQ(t.window.Controller().State, ssIdle) << t.window.LogText().toStdString();
    EXPECT_TRUE(t.RemotePaneShows("hello.txt"));
    EXPECT_EQ(t.window.windowTitle(), QString::fromUtf8("Quillon 2.7.6 - 127.0.0.1"));
    // The status panel shows the idle text with an elapsed time of 00:00 right after connecting.
    EXPECT_EQ(t.window.StatusPanel(0), QString::fromUtf8("空闲 (00:00)"));
    EXPECT_TRUE(t.window.DisconnectButton()->isEnabled());
    EXPECT_FALSE(t.window.ConnectButton()->isEnabled()) << "a session is open";
    EXPECT_TRUE(t.window.AbortButton()->isEnabled()) << "Abort while idle sends ABOR";
    EXPECT_TRUE(t.window.RemotePathBox()->isEnabled());
    // The new quick connection is offered again in the server box's list.
    EXPECT_GE(t.window.ServerBox()->count(), 1);

    // Clicking the name column twice flips the order of the rows.
    PaneItemModel& remote = t.window.RemoteModel();
    // At least two rows are needed, or flipping the order could leave the same first row.
    ASSERT_GE(remote.rowCount(), 2);
    QHeaderView* header = t.window.RemotePane()->header();
    // The header's signal is emitted directly, as a click on the name column would.
    const auto clickName = [header] { emit header->sectionClicked(0); };
    clickName();
    QString first = remote.data(remote.index(0, 0)).toString();
    clickName();
    EXPECT_NE(remote.data(remote.index(0, 0)).toString(), first);

    t.window.DisconnectButton()->click();
    // The disconnect click acts at once: the host leaves the title without waiting on the loop.
    EXPECT_EQ(t.window.windowTitle(), QString::fromUtf8("Quillon 2.7.6"));
    EXPECT_FALSE(t.window.DisconnectButton()->isEnabled());
    EXPECT_TRUE(t.window.ConnectButton()->isEnabled());
    EXPECT_FALSE(t.window.RemotePathBox()->isEnabled());
    EXPECT_EQ(t.window.RemotePathBox()->count(), 0) << "no server, no remote directories";
}

TEST(MainWindow, AnExceptionInAButtonHandlerReachesTheErrorHandler) {
    std::vector<std::string> reported;
    // The reporter collects only the message text of each exception it receives.
    SetExceptionReporter([&](const std::string&, std::exception_ptr error) {
        reported.push_back(ExceptionText(error));
    });
    // The window's notifications fail: the connect button's handler meets the exception.
    struct FailingUi : GuiUserInterface {
        bool fail = false;
        void StateChanged() override {
            // Throwing only after fail is set lets the start-up and the typing notify normally.
            if (fail) throw std::runtime_error("handler failed");
            GuiUserInterface::StateChanged();
        }
    };
    TempDir dir;
    QtEventLoop loop;
    Settings settings;
    settings.retry = 1;
    FailingUi ui;
    TfrmMain main{loop, ui, settings, nullptr, nullptr, dir.path() + "/"};
    MainWindow window{main, ui, settings, nullptr};
    main.Start();
    window.show();
    Window::Type(window.ServerBox()->lineEdit(), "127.0.0.1:1");
    // The failure is armed after typing, so only the connect button's handler meets it.
    ui.fail = true;
    QPushButton* button = window.ConnectButton();
    const QPointF at = button->rect().center();
    const QPointF global = button->mapToGlobal(at);
    // Real press and release events are delivered to the button, so the handler runs from event
    // delivery and its exception must reach the reporter.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(button, &event);
    }
    // The reporter is cleared before checking, because the lambda holds a reference to a local
    // vector.
    SetExceptionReporter(nullptr);
    // Exactly one report is expected, carrying the thrown message.
    EXPECT_EQ(reported, std::vector<std::string>{"handler failed"});
}

TEST(MainWindow, BrowsesTheRemotePaneWithMouseKeysAndPathBox) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    Window t;
    ASSERT_TRUE(t.ConnectToVsftpd()) << t.window.LogText().toStdString();
    QTreeView* pane = t.window.RemotePane();

    // Double-clicking a folder row changes into it, and the path box then shows that directory.
    Window::DoubleClick(pane, t.RemoteRow("dir1"));
    ASSERT_TRUE(t.WaitUntilSettled());
    EXPECT_TRUE(t.RemotePaneShows("one.txt"));
    EXPECT_EQ(t.window.RemotePathBox()->currentText(), "/dir1/");

    // The ".." row leads back to the parent, here the root.
    Window::DoubleClick(pane, t.RemoteRow(".."));
    ASSERT_TRUE(t.WaitUntilSettled());
    EXPECT_TRUE(t.RemotePaneShows("hello.txt"));
    EXPECT_EQ(t.window.RemotePathBox()->currentText(), "/");

    // Enter on the selected folder, Backspace back up.
    pane->setCurrentIndex(t.window.RemoteModel().index(t.RemoteRow("text"), 0));
    Window::Press(pane, Qt::Key_Return);
    ASSERT_TRUE(t.WaitUntilSettled());
    EXPECT_TRUE(t.RemotePaneShows("lines-lf.txt"));
    Window::Press(pane, Qt::Key_Backspace);
    ASSERT_TRUE(t.WaitUntilSettled());
    EXPECT_TRUE(t.RemotePaneShows("hello.txt"));

    // The path box keeps the directories seen; choosing one goes straight there.
    QComboBox* box = t.window.RemotePathBox();
    const int dir1 = box->findText("/dir1/");
    ASSERT_GE(dir1, 0);
    // The signal is called directly with the found index, as a choice in the path box would.
    box->activated(dir1);
    ASSERT_TRUE(t.WaitUntilSettled());
    EXPECT_TRUE(t.RemotePaneShows("sub"));
    EXPECT_EQ(box->currentText(), "/dir1/");
}

TEST(MainWindow, ListingArrivesWhileAModalBoxIsOpen) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    Window t;
    ASSERT_TRUE(t.ConnectToVsftpd()) << t.window.LogText().toStdString();

    // The directory change and its listing run while the box's own loop is the only one.
    TfrmMain& main = t.window.Controller();
    // The double-click is called on the controller, so the change of directory starts
    // synchronously and the state is busy at once.
    main.RemoteDoubleClick(t.RemoteRow("dir1"));
    ASSERT_EQ(main.State, ssBusy);
    QMessageBox box(QMessageBox::Information, "Quillon", "modal", QMessageBox::Ok, &t.window);
    bool listedWhileOpen = false;
    QTimer poll;
    // Every 10 ms the poll checks whether the listing reached the pane while only the box's loop
    // runs, and closes the box once it has.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (main.State == ssIdle && t.RemotePaneShows("one.txt")) {
            listedWhileOpen = true;
            box.accept();
        }
    });
    poll.start(10);
    // If the listing never arrives, the box closes after 10 s and listedWhileOpen stays false.
    QTimer::singleShot(10000, &box, &QMessageBox::accept);  // never hang the suite
    box.exec();
    EXPECT_TRUE(listedWhileOpen) << "the listing stalled behind the modal box";
}

TEST(MainWindow, RefusedConnectionLeavesTheWindowDisconnected) {
    Window t;
    Window::Type(t.window.ServerBox()->lineEdit(), "127.0.0.1:1");
    // A bare key press with no text is enough for Return in the server box to connect.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(t.window.ServerBox()->lineEdit(), &enter);
    ASSERT_TRUE(t.WaitUntilSettled());
    EXPECT_EQ(t.window.Controller().State, ssDisconnected);
    const QString log = t.window.LogText();
    // The log must carry the connection-refused error text.
    EXPECT_TRUE(log.contains(QString::fromUtf8("错误: 连接被拒绝"))) << log.toStdString();
    EXPECT_EQ(t.window.windowTitle(), QString::fromUtf8("Quillon 2.7.6"));
    EXPECT_FALSE(t.window.DisconnectButton()->isEnabled());
    // A refused session leaves the remote pane empty.
    EXPECT_EQ(t.window.RemoteModel().rowCount(), 0);
}

TEST(MainWindow, AnFtpLinkInTheLogGoesIntoTheServerBox) {
    Window t;
    TWinConsole& console = *t.window.LogView();
    // The log view must have a link handler installed, and URL detection must be on in the
    // controller's console.
    ASSERT_TRUE(console.OnUrlClick);
    EXPECT_TRUE(t.window.Controller().Console().URLText.Enabled);
    // Calling the handler directly acts as a click on the link.
    console.OnUrlClick("ftp://ftp.example.org/pub");
    // The link is copied unchanged into both the server box and the controller's quick fields,
    // which enables connect.
    EXPECT_EQ(t.window.ServerBox()->currentText(), "ftp://ftp.example.org/pub");
    EXPECT_EQ(t.window.Controller().QuickFields().server, "ftp://ftp.example.org/pub");
    EXPECT_TRUE(t.window.ConnectButton()->isEnabled());
}

}  // namespace
}  // namespace quillon::test
