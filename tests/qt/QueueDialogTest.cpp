/*
 * Drives the queue save dialog, TfrmQueue, built from InitialQueueSaveDialog over a session source
 * and the queue entries. The tests cover how it fills from the session, which controls are enabled
 * for the .qsq format (with host data) or the .qqf format, the anonymous box and the file name,
 * the Advanced toggle, the Browse filter and its conversion for Qt, and saving. A save must write
 * a file that ParseQueueFile or ParseSiteQueueFile reads back to the same entries, while a refused
 * save or Cancel leaves the disk as it was. Each test makes a fresh dialog and reaches its
 * controls through QueueControls.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/FileFilter.h"
#include "gui/QtText.h"
#include "gui/QueueDialog.h"
#include "qt/DialogControls.h"
#include "support/TempDir.h"
#include "transfer/QueueFile.h"
#include "transfer/SiteQueueFile.h"

namespace quillon::test {
namespace {

// Two entries, a file download with a size and a folder upload with an empty size; every save case
// expects the parsed file to give these back unchanged.
const std::vector<TQueueEntry> kEntries = {
    {qkFileDownload, "/pub/readme.txt", "1,024", "/home/me/readme.txt"},
    {qkFolderUpload, "/home/me/site/", "", "/www/site/"},
};

// A connected session on ftp.example.com port 2121; only the login varies between cases.
TQueueSaveSource Connected(const char* user, const char* password) {
    return {true, "ftp.example.com", "2121", user, password};
}

// The dialog's controls, found by name.
struct QueueControls {
    QLineEdit* host;
    QLineEdit* port;
    QLineEdit* user;
    QLineEdit* pass;
    QCheckBox* anonymous;
    QRadioButton* qsq;
    QRadioButton* qqf;
    QLineEdit* pathname;
    QPushButton* browse;
    QPushButton* save;
    QPushButton* cancel;
    QPushButton* advanced;
    QComboBox* dial;
    QCheckBox* hangup;
    QCheckBox* close;

    // Find can give null for a missing name, so these pointers may be null until Complete() has
    // been asserted.
    explicit QueueControls(QWidget& d)
        : host(Find<QLineEdit>(d, "txtHost")),
          port(Find<QLineEdit>(d, "txtPort")),
          user(Find<QLineEdit>(d, "txtUser")),
          pass(Find<QLineEdit>(d, "txtPass")),
          anonymous(Find<QCheckBox>(d, "chkAnonymous")),
          qsq(Find<QRadioButton>(d, "rdoQSQ")),
          qqf(Find<QRadioButton>(d, "rdoQQF")),
          pathname(Find<QLineEdit>(d, "txtPathname")),
          browse(Find<QPushButton>(d, "btnBrowse")),
          save(Find<QPushButton>(d, "btnSave")),
          cancel(Find<QPushButton>(d, "btnCancel")),
          advanced(Find<QPushButton>(d, "btnAdvanced")),
          dial(Find<QComboBox>(d, "cboDial")),
          hangup(Find<QCheckBox>(d, "chkHangup")),
          close(Find<QCheckBox>(d, "chkClose")) {}

    // True only when every control was found; each test asserts it before touching any pointer.
    bool Complete() const {
        return host && port && user && pass && anonymous && qsq && qqf && pathname && browse &&
               save && cancel && advanced && dial && hangup && close;
    }
};

// Checks the captions, the masked password and the lone dial entry, then that Advanced hides and
// shows the dial combo and both after-transfer boxes together, flipping its own caption each time.
TEST(DialogQueue, ShowsItsTextsWithTheAdvancedGroupClosed) {
    TfrmQueue dialog(InitialQueueSaveDialog(Connected("bob", "pw")), kEntries);
    dialog.show();
    QueueControls c(dialog);
    ASSERT_TRUE(c.Complete());
    EXPECT_EQ(dialog.windowTitle(), Utf8("保存队列..."));
    EXPECT_EQ(c.anonymous->text(), Utf8("匿名登录"));
    EXPECT_EQ(c.qsq->text(), Utf8("保存包含主机数据(*.qsq)"));
    EXPECT_EQ(c.qqf->text(), Utf8("保存不包含主机数据(*.qqf)"));
    EXPECT_EQ(c.hangup->text(), Utf8("传输后挂断"));
    EXPECT_EQ(c.close->text(), Utf8("传输后关闭 Quillon"));
    EXPECT_EQ(c.pass->echoMode(), QLineEdit::Password);
    // With no dial-up entries the combo holds only its placeholder.
    ASSERT_EQ(c.dial->count(), 1) << "no dial-up entries on this system";
    EXPECT_EQ(c.dial->currentText(), Utf8("<无>"));

    const struct {
        bool shown;
        const char* caption;
    } steps[] = {{false, "高级 >>"}, {true, "高级 <<"}, {false, "高级 >>"}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        // Step 0 checks the state as opened; each later step follows one click.
        if (i > 0) c.advanced->click();
        EXPECT_EQ(c.dial->isVisible(), steps[i].shown);
        EXPECT_EQ(c.hangup->isVisible(), steps[i].shown);
        EXPECT_EQ(c.close->isVisible(), steps[i].shown);
        EXPECT_EQ(c.advanced->text(), Utf8(steps[i].caption));
    }
}

struct FillCase {
    const char* name;
    TQueueSaveSource source;
    const char* host;
    const char* port;
    const char* user;
    const char* pass;
    bool anonymous;
    bool qsq;
    bool hostEnabled;   // host, port and the anonymous box
    bool loginEnabled;  // user and password
};

// No session leaves every box empty, picks .qqf and disables all login controls; a session with a
// user fills everything and picks .qsq; an empty user or the user "anonymous" ticks the anonymous
// box and leaves user and password blank and disabled, so the session's password is not shown.
TEST(DialogQueue, FillsFromTheMainWindowWhenItOpens) {
    const FillCase cases[] = {
        {"no session",
         {false, "ftp.example.com", "2121", "bob", "pw"},
         "",
         "",
         "",
         "",
         false,
         false,
         false,
         false},
        {"session with a user", Connected("bob", "pw"), "ftp.example.com", "2121", "bob", "pw",
         false, true, true, true},
        {"session without a user", Connected("", ""), "ftp.example.com", "2121", "", "", true, true,
         true, false},
        {"anonymous session", Connected("anonymous", "me@example.com"), "ftp.example.com", "2121",
         "", "", true, true, true, false},
    };
    for (const FillCase& f : cases) {
        SCOPED_TRACE(f.name);
        TfrmQueue dialog(InitialQueueSaveDialog(f.source), kEntries);
        QueueControls c(dialog);
        ASSERT_TRUE(c.Complete());
        EXPECT_EQ(c.host->text(), Utf8(f.host));
        EXPECT_EQ(c.port->text(), Utf8(f.port));
        EXPECT_EQ(c.user->text(), Utf8(f.user));
        EXPECT_EQ(c.pass->text(), Utf8(f.pass));
        EXPECT_EQ(c.anonymous->isChecked(), f.anonymous);
        EXPECT_EQ(c.qsq->isChecked(), f.qsq);
        EXPECT_EQ(c.qqf->isChecked(), !f.qsq);
        EXPECT_EQ(c.host->isEnabled(), f.hostEnabled);
        EXPECT_EQ(c.port->isEnabled(), f.hostEnabled);
        EXPECT_EQ(c.anonymous->isEnabled(), f.hostEnabled);
        EXPECT_EQ(c.user->isEnabled(), f.loginEnabled);
        EXPECT_EQ(c.pass->isEnabled(), f.loginEnabled);
        EXPECT_TRUE(c.pathname->text().isEmpty());
        EXPECT_FALSE(c.save->isEnabled()) << "no file name yet";
    }
}

// One row of the enabling table: the format and anonymous state to set, the file name to type, and
// the enabling expected afterwards.
struct EnablingCase {
    bool qsq;
    bool anonymous;
    const char* pathname;
    bool hostEnabled;
    bool loginEnabled;
    bool saveEnabled;
};

// Read off the table: host, port and the anonymous box are enabled only for .qsq; user and
// password only for .qsq without anonymous; Save only for a non-empty file name, where a single
// space already counts.
TEST(DialogQueue, EnablingFollowsFormatAnonymousAndFileName) {
    const EnablingCase cases[] = {
        {true, false, "", true, true, false},       {true, false, "q.qsq", true, true, true},
        {true, true, "q.qsq", true, false, true},   {false, false, "q.qqf", false, false, true},
        {false, true, "q.qqf", false, false, true}, {false, true, "", false, false, false},
        {true, false, " ", true, true, true},
    };
    for (const EnablingCase& e : cases) {
        SCOPED_TRACE(testing::Message() << e.qsq << e.anonymous << "'" << e.pathname << "'");
        // Starts from the other state of every control, so each one is really switched.
        TQueueSaveSource source = Connected(e.anonymous ? "bob" : "", "");
        TfrmQueue dialog(InitialQueueSaveDialog(source), kEntries);
        QueueControls c(dialog);
        ASSERT_TRUE(c.Complete());
        // The name is first set to the other of empty and non-empty, so the final setText is a
        // real change and the Save rule runs again.
        c.pathname->setText(*e.pathname ? "" : "x");
        // A connected session opens on .qsq, so only .qqf needs a click.
        if (!e.qsq) c.qqf->click();
        c.anonymous->setChecked(e.anonymous);
        c.pathname->setText(Utf8(e.pathname));

        EXPECT_EQ(c.host->isEnabled(), e.hostEnabled);
        EXPECT_EQ(c.port->isEnabled(), e.hostEnabled);
        EXPECT_EQ(c.anonymous->isEnabled(), e.hostEnabled);
        EXPECT_EQ(c.user->isEnabled(), e.loginEnabled);
        EXPECT_EQ(c.pass->isEnabled(), e.loginEnabled);
        EXPECT_EQ(c.save->isEnabled(), e.saveEnabled);
    }
}

// An empty source opens on .qqf with the host fields off; picking .qsq again must bring back host,
// user and password, the anonymous box being unticked.
TEST(DialogQueue, ChoosingTheSiteFormatAgainEnablesTheHostFields) {
    TfrmQueue dialog(InitialQueueSaveDialog({}), kEntries);
    QueueControls c(dialog);
    ASSERT_TRUE(c.Complete());
    ASSERT_FALSE(c.host->isEnabled());
    c.qsq->click();
    EXPECT_TRUE(c.host->isEnabled());
    EXPECT_TRUE(c.user->isEnabled());
    EXPECT_TRUE(c.pass->isEnabled());
    EXPECT_FALSE(c.qqf->isChecked());
}

struct BrowseCase {
    bool qsq;
    const char* answer;
    const char* expectedPath;
    const char* filter;
};

// The chooser gets the dialog as parent, the dialog's title and the filter of the chosen format in
// its core "caption|pattern" form; a non-empty answer replaces the typed name and an empty one
// keeps it.
TEST(DialogQueue, BrowseAsksWithTheFilterOfTheChosenFormat) {
    const BrowseCase cases[] = {
        {true, "/tmp/run.qsq", "/tmp/run.qsq", "Quillon 站点队列(*.qsq) |*.qsq"},
        {false, "/tmp/run.qqf", "/tmp/run.qqf", "Quillon 队列 (*.qqf)|*.qqf"},
        {true, "", "typed.qsq", "Quillon 站点队列(*.qsq) |*.qsq"},
    };
    for (const BrowseCase& b : cases) {
        SCOPED_TRACE(b.filter);
        TfrmQueue dialog(InitialQueueSaveDialog(Connected("bob", "pw")), kEntries);
        QueueControls c(dialog);
        ASSERT_TRUE(c.Complete());
        (b.qsq ? c.qsq : c.qqf)->click();
        // A typed name is needed so the empty-answer case has something to keep.
        c.pathname->setText("typed.qsq");
        int asked = 0;
        dialog.SetPathChooser([&](QWidget* parent, const QString& title, const std::string& f) {
            ++asked;
            EXPECT_EQ(parent, &dialog);
            EXPECT_EQ(title, Utf8("保存队列..."));
            EXPECT_EQ(f, b.filter);
            return Utf8(b.answer);
        });
        c.browse->click();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(c.pathname->text(), Utf8(b.expectedPath));
    }
}

// QtFileFilter turns core "caption|pattern" pairs into Qt's form: a caption already ending in its
// pattern loses only its trailing space, pairs are joined by ";;", and a caption without its
// pattern gets it appended in parentheses, as in the last case.
TEST(DialogQueue, FiltersReachQtWithTheirPatternsLast) {
    const struct {
        const char* core;
        const char* qt;
    } cases[] = {
        {"Quillon 队列 (*.qqf)|*.qqf", "Quillon 队列 (*.qqf)"},
        {"Quillon 站点队列(*.qsq) |*.qsq", "Quillon 站点队列(*.qsq)"},
        {"Quillon 站点队列(*.qsq) |*.qsq|Quillon 队列(*.qqf)|*.qqf",
         "Quillon 站点队列(*.qsq);;Quillon 队列(*.qqf)"},
        {"文本|*.txt", "文本 (*.txt)"},
    };
    for (const auto& f : cases) EXPECT_EQ(QtFileFilter(f.core), Utf8(f.qt)) << f.core;
}

// One save run: the session, the format, and the states of the anonymous, hang-up and
// close-after-transfer boxes.
struct SaveCase {
    const char* name;
    TQueueSaveSource source;
    bool qsq;
    bool anonymous;
    bool hangup;
    bool quit;
};

// Each case picks format and anonymous, opens Advanced to set the after-transfer boxes, saves to a
// temporary file and parses it back with the reader of that format.
TEST(DialogQueue, SaveWritesTheChosenFormatAndCloses) {
    const SaveCase cases[] = {
        {"site queue with a login", Connected("bob", "s3cret"), true, false, true, false},
        {"anonymous site queue", Connected("bob", "s3cret"), true, true, false, true},
        {"plain queue", Connected("bob", "s3cret"), false, false, true, true},
        {"plain queue without a session", {}, false, false, false, false},
    };
    for (const SaveCase& s : cases) {
        SCOPED_TRACE(s.name);
        TempDir dir;
        const std::string path = dir.File(s.qsq ? "run.qsq" : "run.qqf");
        TfrmQueue dialog(InitialQueueSaveDialog(s.source), kEntries);
        QueueControls c(dialog);
        ASSERT_TRUE(c.Complete());
        (s.qsq ? c.qsq : c.qqf)->click();
        c.anonymous->setChecked(s.anonymous);
        c.advanced->click();
        c.hangup->setChecked(s.hangup);
        c.close->setChecked(s.quit);
        c.pathname->setText(ToQString(path));
        c.save->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);

        const std::string text = dir.Read(s.qsq ? "run.qsq" : "run.qqf");
        // A .qqf file has no host data, so only the entries and the damaged flag are checked.
        if (!s.qsq) {
            const TQueueFileContents read = ParseQueueFile(text, path);
            EXPECT_EQ(read.entries, kEntries);
            EXPECT_FALSE(read.damaged);
            continue;
        }
        const TSiteQueueFile read = ParseSiteQueueFile(text, path);
        EXPECT_EQ(read.entries, kEntries);
        EXPECT_EQ(read.host, "ftp.example.com");
        EXPECT_EQ(read.port, "2121");
        // Anonymous saves store neither user nor password, even though the session had both.
        EXPECT_EQ(read.user, s.anonymous ? std::nullopt : std::optional<std::string>("bob"));
        EXPECT_EQ(read.password, s.anonymous ? std::nullopt : std::optional<std::string>("s3cret"));
        EXPECT_EQ(read.hangUpAfter, s.hangup);
        EXPECT_EQ(read.quitAfter, s.quit);
        EXPECT_EQ(read.dialEntry, "") << "no dial-up entry chosen";
    }
}

TEST(DialogQueue, FailedSaveShowsTheReasonAndKeepsTheOldFile) {
    // A line break in a source would split the entry's line: the core refuses the whole save.
    std::vector<TQueueEntry> entries = kEntries;
    // The source path holds "\n", which makes the core refuse the whole queue.
    entries.push_back({qkFileUpload, "/home/me/two\nlines", "1", "/www/two"});
    for (bool qsq : {true, false}) {
        SCOPED_TRACE(qsq ? "site queue" : "plain queue");
        TempDir dir;
        // An existing file with known text, to show that a refused save leaves it as it was.
        const std::string path = dir.Write("run.queue", "the old queue\n");
        TfrmQueue dialog(InitialQueueSaveDialog(Connected("bob", "pw")), entries);
        dialog.show();
        QueueControls c(dialog);
        ASSERT_TRUE(c.Complete());
        (qsq ? c.qsq : c.qqf)->click();
        c.pathname->setText(ToQString(path));

        std::string expected;
        // The core is called directly to obtain the expected refusal text; it must fail on these
        // entries for either format.
        ASSERT_FALSE(SaveQueueFromDialog(dialog.State(), path, entries, expected));
        // The message box must show the core's text exactly, not one of its own.
        const QString shown = MessageBoxText([&] { c.save->click(); });
        EXPECT_EQ(shown, ToQString(expected));
        EXPECT_TRUE(shown.contains(QString::fromUtf8("含有换行符"))) << shown.toStdString();
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open for another try";
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        // Neither the direct call nor the click changed the old file.
        EXPECT_EQ(dir.Read("run.queue"), "the old queue\n");
    }
}

// Cancel rejects the dialog and no file is created at the typed path.
TEST(DialogQueue, CancelWritesNothing) {
    TempDir dir;
    TfrmQueue dialog(InitialQueueSaveDialog(Connected("bob", "pw")), kEntries);
    QueueControls c(dialog);
    ASSERT_TRUE(c.Complete());
    c.pathname->setText(ToQString(dir.File("run.qsq")));
    c.cancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(std::filesystem::exists(dir.File("run.qsq")));
}

}  // namespace
}  // namespace quillon::test
