// The browse window from the main window's menu: its own connection, its list and log, files
// queued for the main session, and the connection ended when the window closes.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTreeView>

#include "DialogControls.h"
#include "TestWindow.h"
#include "gui/BrowseServerWindow.h"
#include "gui/PaneItemModel.h"
#include "support/TestServers.h"

namespace quillon::test {
namespace {

TEST(BrowseServerWindow, BrowsesAndQueuesWhileTheMainSessionStaysAsItWas) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    TestWindow t;
    t.window.RestoreLayout(t.ini, true);
    const TestServer& server = Vsftpd();
    // The main window's server box takes the host, user, password and port joined by colons.
    t.main.ServerTextEdited(server.host + ":" + server.user + ":" + server.password + ":" +
                            std::to_string(server.port));
    t.main.btnConnectClick();
    ASSERT_TRUE(t.loop.RunUntil([&] { return t.main.State == ssIdle; }, 30000));

    auto* browse = t.window.findChild<QAction*>("mnuBrowseServer");
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->text(), Utf8("浏览服务器(&B)"));
    EXPECT_EQ(browse->shortcut(), QKeySequence("Ctrl+B"));
    t.window.UpdateControls();
    // Each menu's aboutToShow is emitted by hand, so whatever is hooked to opening a menu runs as
    // it would for the user; only after that is the action expected to be enabled.
    for (QMenu* menu : t.window.findChildren<QMenu*>()) emit menu->aboutToShow();
    ASSERT_TRUE(browse->isEnabled());
    browse->trigger();
    // QPointer lets the test see the window being deleted later: it becomes null once the deferred
    // delete that follows close has run.
    QPointer<TfrmBrowseServer> window = t.window.findChild<TfrmBrowseServer*>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(t.loop.RunUntil(
        [&] { return window->Session().LoggedIn() && !window->Session().Busy(); }, 30000));
    EXPECT_EQ(window->windowTitle(), Utf8("浏览 ") + QString::fromStdString(server.host));
    EXPECT_EQ(window->Status()->text(), Utf8("就绪"));
    EXPECT_EQ(window->PathBox()->itemText(0), "/");
    const QAbstractItemModel* rows = window->Browse()->model();
    int hello = -1;
    for (int row = 0; row < rows->rowCount(); ++row)
        if (rows->index(row, 0).data().toString() == "hello.txt") hello = row;
    ASSERT_GE(hello, 0);

    // Emitting the view's doubleClicked signal runs the same handling as a real double click. The
    // file has to reach the main session's queue while that session stays idle.
    emit window->Browse()->doubleClicked(rows->index(hello, 0));
    ASSERT_EQ(t.main.Queue().Count(), 1u) << "a double-clicked file goes to the main queue";
    EXPECT_EQ(t.main.State, ssIdle);

    window->close();
    // Deferred deletes are delivered here explicitly, because no event loop runs between close and
    // the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "the window goes when closed";
    EXPECT_EQ(t.main.State, ssIdle) << "the main session is untouched";
}

}  // namespace
}  // namespace quillon::test
