// Find in the panes, the address on the clipboard, and the last listing saved, shown raw and
// printed, from the main window's menus.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QInputDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTreeView>

#include "DialogControls.h"
#include "TestWindow.h"
#include "gui/MessageWindow.h"
#include "gui/PaneItemModel.h"
#include "gui/QtText.h"
#include "platform/Files.h"
#include "support/TestServers.h"

namespace quillon::test {
namespace {

struct ListingWindow : TestWindow {
    // Restores the window layout from the test's settings once, before any test step runs.
    ListingWindow() { window.RestoreLayout(ini, true); }
    // Refreshes the controls and emits aboutToShow on every menu, so any update tied to a menu
    // opening has run before the named action is looked up; returns null when no action has that
    // name.
    QAction* Action(const char* name) {
        window.UpdateControls();
        for (QMenu* menu : window.findChildren<QMenu*>()) emit menu->aboutToShow();
        return window.findChild<QAction*>(name);
    }
    // Types host:user:password:port into the quick-connect text and presses connect; the wait also
    // ends on ssDisconnected, so a refused login fails at once instead of using the full 30000
    // limit, and only ssIdle counts as success.
    bool Connect(const TestServer& server) {
        main.ServerTextEdited(server.host + ":" + server.user + ":" + server.password + ":" +
                              std::to_string(server.port));
        main.btnConnectClick();
        return loop.RunUntil([&] { return main.State == ssIdle || main.State == ssDisconnected; },
                             30000) &&
               main.State == ssIdle;
    }
};

TEST(ListingCommands, FindAndFindNextInThePaneUsedLast) {
    ListingWindow t;
    for (const char* name : {"alpha.txt", "beta.doc", "gamma.txt"}) t.dir.Write(name, "x");
    ASSERT_TRUE(t.main.LocalPathChosen(t.dir.path() + "/"));
    // Marks the local pane as the one used last, which is the pane Find searches.
    t.main.PaneUsed(false);
    QAction* find = t.Action("mnuFind");
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->shortcut(), QKeySequence("Ctrl+F"));
    ASSERT_TRUE(find->isEnabled());
    // The first lambda answers the input box once it opens, and the second triggers the action
    // that opens it; "TXT" in capitals still finds alpha.txt first.
    AnswerModal<QInputDialog>(
        [](QInputDialog& box) {
            box.setTextValue("TXT");
            box.accept();
        },
        [&] { find->trigger(); });
    const TQuillListView& view = t.main.Panes().LocalView;
    ASSERT_GE(view.Focused(), 0);
    EXPECT_EQ(view.Row(static_cast<std::size_t>(view.Focused())).Caption, "alpha.txt");
    EXPECT_EQ(view.SelectedCount(), 1u);

    QAction* next = t.Action("mnuFindNext");
    ASSERT_TRUE(next->isEnabled());
    // Find Next skips beta.doc and lands on gamma.txt, and the tree view's current row follows the
    // core's focused row.
    next->trigger();
    EXPECT_EQ(view.Row(static_cast<std::size_t>(view.Focused())).Caption, "gamma.txt");
    EXPECT_EQ(t.window.LocalPane()->currentIndex().row(), view.Focused());
    // With no match after gamma.txt a message box appears, and Find Next then turns off.
    const QString text = MessageBoxText([&] { next->trigger(); });
    EXPECT_EQ(text, Utf8("文件没找到"));
    EXPECT_FALSE(t.Action("mnuFindNext")->isEnabled());
}

TEST(ListingCommands, CopyUrlSaveRawAndPrintTheRemoteListing) {
    // Needs the vsftpd test server, whose host and port also build the expected address.
    QUILLON_REQUIRE_SERVER(Vsftpd());
    ListingWindow t;
    ASSERT_TRUE(t.Connect(Vsftpd())) << t.window.LogText().toStdString();
    t.main.ChangeRemoteDir("/dir1");
    ASSERT_TRUE(t.loop.RunUntil([&] { return t.main.RemoteDirectory() == "/dir1/"; }, 30000));
    ASSERT_TRUE(t.loop.RunUntil([&] { return t.main.State == ssIdle; }, 30000));

    // With no file selected, the copied address is the current directory's, ended by CRLF.
    t.Action("CopyURLtoClipboard1")->trigger();
    const std::string address = "ftp://" + Vsftpd().host + ":" + std::to_string(Vsftpd().port);
    EXPECT_EQ(FromQString(QApplication::clipboard()->text()), address + "/dir1/\r\n");
    std::vector<std::size_t> rows;
    const TQuillListView& remote = t.main.Panes().RemoteView;
    // Selects one.txt in the core and makes it the view's current row, so the popup's Copy URL
    // acts on that file.
    for (std::size_t i = 0; i < remote.Count(); ++i)
        if (remote.Row(i).Caption == "one.txt") t.main.SelectPaneRows(true, {i});
    t.window.RemotePane()->setCurrentIndex(
        t.window.RemoteModel().index(static_cast<int>(remote.SelectedIndexes().front()), 0));
    QAction* copyFile = t.Action("popCopyURL");
    ASSERT_TRUE(copyFile->isEnabled());
    copyFile->trigger();
    EXPECT_EQ(FromQString(QApplication::clipboard()->text()), address + "/dir1/one.txt\r\n");

    const std::string saved = t.dir.File("listing.txt");
    QString title;
    const std::string pdf = t.dir.File("listing.pdf");
    // Replaces the save-file and print dialogs: the first records its caption and returns the temp
    // path, the second sends output to a PDF file so no printer is needed.
    t.window.SetListingDialogs(
        [&](QWidget*, const QString& caption, const QString&) {
            title = caption;
            return ToQString(saved);
        },
        [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(ToQString(pdf));
            return true;
        });
    t.Action("mnuSaveAs")->trigger();
    EXPECT_EQ(title, Utf8("远程目录另存为"));
    std::string text;
    ASSERT_TRUE(ReadWholeFile(saved, text));
    // The first line must contain the host and the directory, each preceded by two tabs, and be
    // followed by an empty line: the substring at the header's length holds its own line end plus
    // the blank line's.
    const std::string header = text.substr(0, text.find('\n'));
    EXPECT_NE(header.find("\t\t" + Vsftpd().host + "\t\t/dir1/"), std::string::npos) << header;
    EXPECT_EQ(text.substr(header.size(), 2), "\n\n");
    EXPECT_NE(text.find("one.txt"), std::string::npos) << text;

    t.Action("mnuRawDirectory")->trigger();
    // The raw listing opens in a message window found by its object name, with its option box
    // hidden.
    auto* raw = t.window.findChild<TfrmMessageWindow*>("RawListingWindow");
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->windowTitle(), Utf8("目录/dir1/"));
    EXPECT_TRUE(raw->OptionBox()->isHidden());
    EXPECT_TRUE(raw->Memo()->toPlainText().contains("one.txt"));
    raw->close();

    t.Action("mnuPrint")->trigger();
    std::string printed;
    ASSERT_TRUE(ReadWholeFile(pdf, printed));
    // A PDF signature and more than 500 bytes show the printout was written with content.
    EXPECT_EQ(printed.substr(0, 5), "%PDF-");
    EXPECT_GT(printed.size(), 500u);
}

}  // namespace
}  // namespace quillon::test
