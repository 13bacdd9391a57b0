/*
 * Tests the program's dialogs through the user-interface object of a bare main window: message and
 * input boxes with the program's button captions, the login prompt in each of its modes, and the
 * non-modal server-message window. Each test builds a fresh Screen, so the settings start from
 * their defaults, and only tests that call UseSettingsFile give the window a quillon.ini to write.
 * Modal dialogs are driven by AnswerModal: its zero-delay timer fires inside the dialog's own
 * event loop and works the dialog there. The message-window tests check what OK stores in memory
 * and on disk, and that a closed window is released so the next messages get a new one.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gui/Application.h"
#include "gui/GuiUserInterface.h"
#include "gui/LoginDialog.h"
#include "gui/MainWindow.h"
#include "gui/MessageWindow.h"
#include "platform/IniFile.h"
#include "qt/DialogControls.h"
#include "qt/QtEventLoop.h"
#include "qt/TestWindow.h"
#include "settings/Settings.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

// A main window with nothing to connect to, and a user-interface object answering for it.
struct Screen {
    // These members come before bare, so the directory, loop and settings exist before BareWindow
    // is built from them and are destroyed after it.
    TempDir dir;
    QtEventLoop loop;
    Settings settings;
    IniFile ini{dir.File("quillon.ini"), IniFile::Mode::WriteThrough};
    BareWindow bare{loop, settings, dir.path()};
    // window and ui are references into bare and stay valid for as long as the Screen lives.
    MainWindow& window = bare.window;
    GuiUserInterface& ui = bare.ui;

    // Lets the window reach quillon.ini, as the program does at start-up.
    void UseSettingsFile() { window.RestoreLayout(ini, true); }
};

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Returns the first descendant button whose caption, accelerator marker included, equals text, or
// null when none matches.
QPushButton* ButtonWithText(QWidget& parent, const QString& text) {
    for (QPushButton* button : parent.findChildren<QPushButton*>())
        if (button->text() == text) return button;
    return nullptr;
}

// Runs the login prompt; while it is open `act` inspects and fills it. A dialog that `act` left
// open is cancelled, so a failing check never leaves the test waiting on it.
LoginPromptResult Prompt(GuiUserInterface& ui, const std::string& text, LoginPromptMode mode,
                         const std::string& user, const std::function<void(QDialog&)>& act) {
    LoginPromptResult result;
    // The prompt opens inside the action; AnswerModal's timer finds it as the active modal widget
    // and hands it to act.
    const bool ran = AnswerModal<QDialog>(act, [&] { result = ui.LoginPrompt(text, mode, user); });
    EXPECT_TRUE(ran) << "the login prompt was not modal";
    return result;
}

// ---- login prompt ----

struct LoginCase {
    const char* name;
    LoginPromptMode mode;
    const char* text;
    const char* user;
    // What the dialog shows: caption (null: the program's name), the user box's text, which boxes
    // are there, the challenge line (null: hidden) and the box with the focus.
    const char* caption;
    const char* shownUser;
    bool userShown;
    bool passwordShown;
    bool saveShown;
    bool saveEnabled;
    // The full text expected in lblKey: the challenge given as text, prefixed with "Key: ".
    const char* key;
    const char* focus;
    // What the person types into the user box (null: leaves it); the password "s3cret" goes into a
    // shown password box and the save box is clicked.
    const char* typedUser;
    // Compared field by field with the prompt's result once the dialog has closed.
    LoginPromptResult expected;
};

// Message boxes and input boxes have the program's Chinese button texts, not Qt's English ones;
// each button gives its own answer.
TEST(DialogMessageBox, StandardButtonsSpeakChinese) {
    // For each button set, the captions are collected and compared as sorted lists, so the order
    // in which the buttons are laid out does not matter. The button with the clicked caption is
    // then pressed, and its answer must come back from ShowMessage.
    struct Case {
        MessageButtons buttons;
        std::vector<const char*> texts;
        const char* clicked;
        DialogResult answer;
    } cases[] = {
        {MessageButtons::Ok, {"确定(&O)"}, "确定(&O)", DialogResult::Ok},
        {MessageButtons::OkCancel, {"确定(&O)", "取消(&N)"}, "取消(&N)", DialogResult::Cancel},
        {MessageButtons::YesNo, {"是(&Y)", "否(&N)"}, "否(&N)", DialogResult::No},
        {MessageButtons::YesNoCancel,
         {"是(&Y)", "否(&N)", "取消(&C)"},
         "是(&Y)",
         DialogResult::Yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicked);
        Screen t;
        std::vector<QString> texts;
        DialogResult answer = DialogResult::Ok;
        const bool seen = AnswerModal<QMessageBox>(
            [&](QMessageBox& box) {
                for (QAbstractButton* button : box.buttons()) texts.push_back(button->text());
                for (QAbstractButton* button : box.buttons())
                    if (button->text() == Utf8(c.clicked)) button->click();
            },
            [&] { answer = t.ui.ShowMessage(MessageKind::Confirmation, "?", c.buttons); });
        ASSERT_TRUE(seen);
        std::vector<QString> expected;
        for (const char* text : c.texts) expected.push_back(Utf8(text));
        std::sort(texts.begin(), texts.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(texts, expected);
        EXPECT_EQ(answer, c.answer);
    }
    Screen t;
    std::vector<QString> texts;
    // Only the input box's captions are checked. act leaves the box open, so AnswerModal rejects
    // it, and InputBox's result is ignored.
    AnswerModal<QInputDialog>(
        [&](QInputDialog& box) {
            for (QPushButton* button : box.findChildren<QPushButton*>())
                texts.push_back(button->text());
        },
        [&] { t.ui.InputBox("添加书签", "书签名称", ""); });
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<QString>{Utf8("取消(&N)"), Utf8("确定(&O)")}));
}

// Qt's own dialogs (files, colours, ...) take their texts from Qt's Chinese translation.
TEST(DialogMessageBox, QtsOwnTextsAreTranslated) {
    // The running application must be the program's TApplication, which reports whether Qt's
    // translations were loaded; after that, a file-dialog string must translate to something other
    // than its English source.
    auto* app = dynamic_cast<TApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->QtTranslated()) << "Qt's translations are missing (qt6-translations-l10n)";
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
}

TEST(DialogLogin, EachModeShowsItsBoxesAndReturnsWhatWasTyped) {
    // A stored user of "?" shows an empty box, just as "" does, and puts the focus in the user
    // box. UserOnly mode hides the password and save boxes, so the result has no password and no
    // save flag. Challenge mode hides the user box and shows the save box disabled, so clicking it
    // leaves savePassword false.
    const LoginCase cases[] = {
        {"stored user",
         LoginPromptMode::UserAndPassword,
         "Work",
         "bob",
         "Work",
         "bob",
         true,
         true,
         true,
         true,
         nullptr,
         "txtPass",
         nullptr,
         {true, "bob", "s3cret", true}},
        {"no stored user",
         LoginPromptMode::UserAndPassword,
         "Work",
         "?",
         "Work",
         "",
         true,
         true,
         true,
         true,
         nullptr,
         "txtUser",
         "alice",
         {true, "alice", "s3cret", true}},
        {"empty user",
         LoginPromptMode::UserAndPassword,
         "Home",
         "",
         "Home",
         "",
         true,
         true,
         true,
         true,
         nullptr,
         "txtUser",
         "eve",
         {true, "eve", "s3cret", true}},
        {"one-time password site",
         LoginPromptMode::UserOnly,
         "Skey site",
         "carol",
         "Skey site",
         "carol",
         true,
         false,
         false,
         true,
         nullptr,
         "txtUser",
         nullptr,
         {true, "carol", "", false}},
        {"challenge",
         LoginPromptMode::Challenge,
         "otp-md5 99 ke1234 ext",
         "dave",
         nullptr,
         "",
         false,
         true,
         true,
         false,
         "Key: otp-md5 99 ke1234 ext",
         "txtPass",
         nullptr,
         {true, "dave", "s3cret", false}},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        LoginPromptResult result = Prompt(s.ui, c.text, c.mode, c.user, [&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(),
                      c.caption ? Utf8(c.caption) : QApplication::applicationName());
            auto* user = dialog.findChild<QLineEdit*>("txtUser");
            auto* password = dialog.findChild<QLineEdit*>("txtPass");
            auto* save = dialog.findChild<QCheckBox*>("chkSave");
            auto* key = dialog.findChild<QLabel*>("lblKey");
            // A failed ASSERT returns only from this lambda; AnswerModal then rejects the dialog
            // that is still open, so the case still ends.
            ASSERT_TRUE(user && password && save && key);
            EXPECT_EQ(user->text(), Utf8(c.shownUser));
            EXPECT_EQ(user->isVisible(), c.userShown);
            EXPECT_EQ(dialog.findChild<QLabel*>("lblUser")->isVisible(), c.userShown);
            EXPECT_EQ(password->isVisible(), c.passwordShown);
            EXPECT_EQ(dialog.findChild<QLabel*>("lblPass")->isVisible(), c.passwordShown);
            EXPECT_EQ(password->echoMode(), QLineEdit::Password);
            EXPECT_EQ(save->isVisible(), c.saveShown);
            EXPECT_EQ(save->isEnabled(), c.saveEnabled);
            EXPECT_EQ(key->isVisible(), c.key != nullptr);
            if (c.key) {
                EXPECT_EQ(key->text(), Utf8(c.key));
            }
            ASSERT_NE(dialog.focusWidget(), nullptr);
            EXPECT_EQ(dialog.focusWidget()->objectName(), c.focus);

            if (c.typedUser) user->setText(Utf8(c.typedUser));
            if (password->isVisible()) password->setText("s3cret");
            // The save box is clicked in every case; the expected savePassword shows whether the
            // dialog took the click into account.
            save->click();
            QPushButton* ok = ButtonWithText(dialog, Utf8("确定(&O)"));
            ASSERT_NE(ok, nullptr);
            ok->click();
        });
        EXPECT_EQ(result.ok, c.expected.ok);
        EXPECT_EQ(result.user, c.expected.user);
        EXPECT_EQ(result.password, c.expected.password);
        EXPECT_EQ(result.savePassword, c.expected.savePassword);
    }
}

TEST(DialogLogin, CancelReportsFailureWhateverWasTyped) {
    Screen s;
    LoginPromptResult result =
        Prompt(s.ui, "Work", LoginPromptMode::UserAndPassword, "bob", [](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("txtPass")->setText("s3cret");
            QPushButton* cancel = ButtonWithText(dialog, Utf8("取消(&N)"));
            ASSERT_NE(cancel, nullptr);
            cancel->click();
        });
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.password, "");
}

// ---- server-message window ----

const std::vector<std::string> kWelcome = {
    "220-Welcome to the archive",
    "220-   a banner drawn with spaces that is far wider than the window and must stay on one line",
    "220 ready"};

// Shows the lines as login messages under a fixed title and option caption; the default lines
// include a banner far wider than the window, for the no-wrap check.
void ShowLoginMessages(Screen& s, const std::vector<std::string>& lines = kWelcome) {
    s.ui.ShowServerMessages("服务器消息", "不显示服务器消息", TfrmMessageWindow::kLoginMessages,
                            lines);
}

// Closed message windows are deleted later. Delivering the pending deferred deletes makes this
// happen before the next check, after which MessageWindow() returns null.
void ReleaseClosedWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(DialogMessageWindow, ShowsTheLinesUnwrappedAtTheStoredSize) {
    Screen s;
    // The size is set in the record before the window opens, and the window must come up at
    // exactly that size. The text is the lines joined by newlines: three blocks, with the long
    // banner left unbroken.
    s.settings.serverMessageWidth = 610;
    s.settings.serverMessageHeight = 290;
    ShowLoginMessages(s);
    TfrmMessageWindow* w = s.ui.MessageWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->windowTitle(), Utf8("服务器消息"));
    EXPECT_EQ(w->size(), QSize(610, 290));

    QPlainTextEdit* memo = w->Memo();
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(memo->toPlainText(), Utf8("220-Welcome to the archive\n") +
                                       Utf8(kWelcome[1].c_str()) + Utf8("\n220 ready"));
    EXPECT_EQ(memo->blockCount(), 3);

    auto* option = w->findChild<QCheckBox*>("chkOption");
    auto* ok = w->findChild<QPushButton*>("btnOK");
    ASSERT_TRUE(option && ok);
    EXPECT_EQ(option->text(), Utf8("不显示服务器消息"));
    EXPECT_TRUE(option->isVisible());
    EXPECT_FALSE(option->isChecked());
    EXPECT_EQ(ok->text(), Utf8("确定(&O)"));
}

TEST(DialogMessageWindow, BottomControlsFollowTheWindowWidth) {
    Screen s;
    ShowLoginMessages(s);
    TfrmMessageWindow* w = s.ui.MessageWindow();
    ASSERT_NE(w, nullptr);
    // At each width, the bottom panel spans the window and sits at its bottom edge. The option
    // box's x is width - 182 and the OK button's x is width / 2 - 39; for a width of 526, these
    // are 344 and 224.
    for (int width : {400, 526, 901}) {
        SCOPED_TRACE(width);
        w->resize(width, 300);
        QApplication::processEvents();
        QWidget* panel = w->BottomPanel();
        EXPECT_EQ(panel->width(), width);
        EXPECT_EQ(panel->geometry().bottom(), w->height() - 1) << "the panel sits at the bottom";
        EXPECT_EQ(w->OptionBox()->x(), width - 182);
        EXPECT_EQ(w->OkButton()->x(), width / 2 - 39);
    }
}

// The message kind, the tick, whether a settings file is in use, and the expected showMessages and
// messageWin after OK.
struct OkCase {
    const char* name;
    int kind;
    bool ticked;
    bool withFile;
    bool showMessages;
    bool messageWin;
};

TEST(DialogMessageWindow, OkAppliesTheOptionAndStoresTheSize) {
    // A tick turns off only the setting for its own kind: for login messages it clears
    // showMessages, for directory messages it clears messageWin, and no tick changes neither.
    // Without a settings file, the record still changes but no quillon.ini is created.
    const OkCase cases[] = {
        {"login, ticked", TfrmMessageWindow::kLoginMessages, true, true, false, true},
        {"directory, ticked", TfrmMessageWindow::kDirectoryMessages, true, true, true, false},
        {"login, not ticked", TfrmMessageWindow::kLoginMessages, false, true, true, true},
        {"directory, not ticked", TfrmMessageWindow::kDirectoryMessages, false, true, true, true},
        {"login, no settings file", TfrmMessageWindow::kLoginMessages, true, false, false, true},
    };
    for (const OkCase& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        if (c.withFile) s.UseSettingsFile();
        s.ui.ShowServerMessages("目录信息", "不显示目录信息", c.kind, {"250-Read me", "250 ok"});
        TfrmMessageWindow* w = s.ui.MessageWindow();
        ASSERT_NE(w, nullptr);
        // The size set here must be stored on OK, in the record and also, when the file is in use,
        // in quillon.ini.
        w->resize(640, 310);
        w->OptionBox()->setChecked(c.ticked);
        w->OkButton()->click();
        ReleaseClosedWindows();
        EXPECT_EQ(s.ui.MessageWindow(), nullptr) << "OK releases the window";

        EXPECT_EQ(s.settings.showMessages, c.showMessages);
        EXPECT_EQ(s.settings.messageWin, c.messageWin);
        EXPECT_EQ(s.settings.serverMessageWidth, 640);
        EXPECT_EQ(s.settings.serverMessageHeight, 310);
        if (!c.withFile) {
            EXPECT_FALSE(std::filesystem::exists(s.dir.File("quillon.ini")));
            continue;
        }
        IniFile reread(s.dir.File("quillon.ini"), IniFile::Mode::WriteThrough);
        Settings stored = LoadSettings(reread);
        EXPECT_EQ(stored.showMessages, c.showMessages);
        EXPECT_EQ(stored.messageWin, c.messageWin);
        EXPECT_EQ(stored.serverMessageWidth, 640);
        EXPECT_EQ(stored.serverMessageHeight, 310);
    }
}

TEST(DialogMessageWindow, NewMessagesRefillTheOpenWindow) {
    Screen s;
    s.UseSettingsFile();
    ShowLoginMessages(s);
    TfrmMessageWindow* first = s.ui.MessageWindow();
    ASSERT_NE(first, nullptr);
    first->OptionBox()->setChecked(true);

    s.ui.ShowServerMessages("目录信息", "不显示目录信息", TfrmMessageWindow::kDirectoryMessages,
                            {"250-This is /pub", "250 CWD ok"});
    EXPECT_EQ(s.window.findChildren<TfrmMessageWindow*>().size(), 1);
    ASSERT_EQ(s.ui.MessageWindow(), first);
    EXPECT_EQ(first->windowTitle(), Utf8("目录信息"));
    EXPECT_EQ(first->OptionBox()->text(), Utf8("不显示目录信息"));
    EXPECT_EQ(first->Memo()->toPlainText(), Utf8("250-This is /pub\n250 CWD ok"));
    EXPECT_FALSE(first->OptionBox()->isChecked()) << "the tick was given to the login messages";

    // The option now belongs to the directory messages.
    first->OptionBox()->setChecked(true);
    // With the option now tied to the directory messages, OK clears messageWin and leaves
    // showMessages on.
    first->OkButton()->click();
    ReleaseClosedWindows();
    EXPECT_TRUE(s.settings.showMessages);
    EXPECT_FALSE(s.settings.messageWin);

    // Once released, the next messages get a fresh window.
    ASSERT_EQ(s.ui.MessageWindow(), nullptr);
    // Once OK has released the window, the next call creates a new visible window; the count of
    // one shows the old window was deleted.
    ShowLoginMessages(s, {"230 logged in"});
    ASSERT_NE(s.ui.MessageWindow(), nullptr);
    EXPECT_TRUE(s.ui.MessageWindow()->isVisible());
    EXPECT_EQ(s.ui.MessageWindow()->Memo()->toPlainText(), "230 logged in");
    EXPECT_EQ(s.window.findChildren<TfrmMessageWindow*>().size(), 1);
}

TEST(DialogMessageWindow, ClosingWithoutOkStoresNothing) {
    Screen s;
    s.UseSettingsFile();
    ShowLoginMessages(s);
    TfrmMessageWindow* w = s.ui.MessageWindow();
    ASSERT_NE(w, nullptr);
    w->resize(700, 500);
    w->OptionBox()->setChecked(true);
    w->close();
    ReleaseClosedWindows();
    EXPECT_EQ(s.ui.MessageWindow(), nullptr);
    EXPECT_TRUE(s.settings.showMessages);
    // Closing without OK leaves the tick unapplied, in memory and in the file, and the record's
    // width stays at 526 even though the window was resized to 700.
    EXPECT_EQ(s.settings.serverMessageWidth, 526);
    IniFile reread(s.dir.File("quillon.ini"), IniFile::Mode::WriteThrough);
    EXPECT_TRUE(LoadSettings(reread).showMessages);
}

TEST(DialogMessageWindow, TakesTheFocusOnlyFromTheMainWindow) {
    for (bool mainActive : {true, false}) {
        SCOPED_TRACE(mainActive ? "main window active" : "another window active");
        Screen s;
        QWidget elsewhere;
        s.window.show();
        elsewhere.show();
        (mainActive ? static_cast<QWidget&>(s.window) : elsewhere).activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(s.window.isActiveWindow(), mainActive);

        ShowLoginMessages(s);
        QApplication::processEvents();
        TfrmMessageWindow* w = s.ui.MessageWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        // The offscreen platform activates every window it shows, so the request not to is what
        // can be checked.
        EXPECT_EQ(w->testAttribute(Qt::WA_ShowWithoutActivating), !mainActive);
        if (mainActive) {
            EXPECT_TRUE(w->isActiveWindow());
        }
    }
}

TEST(DialogMessageWindow, RawListingWindowOffersNoOption) {
    Settings settings;
    // A window built directly, with the settings record and a null parent. OK must still store the
    // size and delete the window, which the QPointer shows by becoming null.
    auto* w = new TfrmMessageWindow(settings, nullptr);
    QPointer<TfrmMessageWindow> guard(w);
    // The option caption is empty and the option is hidden just after, so only OK is shown.
    w->Fill(Utf8("目录/pub"), QString(), TfrmMessageWindow::kDirectoryMessages,
            {"drwxr-xr-x 2 ftp ftp 4096 Jan 01 2024 incoming"});
    w->HideOption();
    w->resize(500, 250);
    w->show();
    EXPECT_FALSE(w->OptionBox()->isVisible());
    EXPECT_TRUE(w->OkButton()->isVisible());
    EXPECT_EQ(w->windowTitle(), Utf8("目录/pub"));
    w->OkButton()->click();
    ReleaseClosedWindows();
    EXPECT_TRUE(guard.isNull());
    // messageWin keeps its value because the option was never shown to be ticked.
    EXPECT_TRUE(settings.messageWin);
    EXPECT_EQ(settings.serverMessageWidth, 500);
    EXPECT_EQ(settings.serverMessageHeight, 250);
}

}  // namespace
}  // namespace quillon::test
