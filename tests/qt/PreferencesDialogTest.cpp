// The preferences dialog: its pages and controls, the rules between them, and confirming it from
// the main window so that a change takes effect at once.
#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>

#include "DialogControls.h"
#include "TestWindow.h"
#include "gui/PreferencesDialog.h"
#include "gui/QtText.h"
#include "gui/WinConsole.h"
#include "settings/PreferenceControls.h"

namespace quillon::test {
namespace {

// Builds the dialog from a set of values and checks three things: the tab captions follow the page
// enum in order, every entry of the control table exists under its own page, and each given value
// appears in the control meant to show it.
TEST(PreferencesDialog, TenPagesWithEveryControlShowingItsValue) {
    TPreferenceValues values;
    values.settings.proxyPort = 1080;
    values.settings.proxyMode = 2;
    values.settings.idleNoop = false;
    values.settings.viewer = "/usr/bin/less";
    values.settings.skipList = {"*.bak"};
    values.editors = {{".htm;.html", "/usr/bin/gedit"}};
    values.settings.noProxyHosts = {"intranet.lan", "*.example.org"};
    TfrmPref dialog(values, QFont());
    EXPECT_EQ(dialog.windowTitle(), Utf8("偏好设置"));
    auto* pages = Find<QTabWidget>(dialog, "PageControl");
    // ASSERT rather than EXPECT, because the loops below index tabs by enum value and would reach
    // tabs that do not exist if the count were short.
    ASSERT_EQ(pages->count(), kPreferencePageCount);
    // Tab i must carry the caption of TPreferencePage i, so the tab order is the enum order; a new
    // page has to be added to both.
    for (int page = 0; page < kPreferencePageCount; ++page)
        EXPECT_EQ(pages->tabText(page),
                  Utf8(PreferencePageCaption(static_cast<TPreferencePage>(page))));
    // PreferenceControls() pairs each object name with its page; a control renamed in the dialog
    // but not in the table fails here with a null widget.
    for (const TPreferenceControl& control : PreferenceControls()) {
        SCOPED_TRACE(control.name);
        QWidget* widget = Find<QWidget>(dialog, control.name);
        ASSERT_NE(widget, nullptr);
        // isAncestorOf holds at any nesting depth, so a control may sit inside group boxes of its
        // page.
        EXPECT_TRUE(pages->widget(static_cast<int>(control.page))->isAncestorOf(widget))
            << "on its page";
    }
    // The integer port is shown as plain decimal text, 1080 as "1080".
    EXPECT_EQ(Find<QLineEdit>(dialog, "txtProxyPort")->text(), "1080");
    EXPECT_EQ(Find<QLineEdit>(dialog, "txtProxyPass")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Find<QRadioButton>(dialog, "grpPasvMode_2")->isChecked());
    // With idleNoop false, the second button of the idle-command group, index 1, is the checked
    // one.
    EXPECT_TRUE(Find<QRadioButton>(dialog, "grpIdleCommand_1")->isChecked()) << "PWD";
    // A non-empty viewer path selects the custom-viewer button rather than radDefault.
    EXPECT_TRUE(Find<QRadioButton>(dialog, "radViewer")->isChecked());
    EXPECT_EQ(Find<QListWidget>(dialog, "SkipList")->count(), 1);
    // Column 1 of the editor row holds the program path; the extension list is not checked here.
    EXPECT_EQ(Find<QTreeWidget>(dialog, "EditorList")->topLevelItem(0)->text(1), "/usr/bin/gedit");
    // The no-proxy hosts go into the memo one per line, joined by "\n" in their order, with no
    // trailing newline.
    EXPECT_EQ(Find<QPlainTextEdit>(dialog, "MemoProxy")->toPlainText(),
              "intranet.lan\n*.example.org");
    EXPECT_EQ(Find<QLabel>(dialog, "pnlFont")->text(), "Quillon");
}

// A proxy port of 70000 cannot be stored, so OK must refuse: a message names the value and the
// allowed range, the dialog stays shown and the Proxy tab becomes current; once the boxes hold
// valid numbers, OK accepts and Values() returns the edits.
TEST(PreferencesDialog, AValueItsKeyCannotHoldKeepsTheDialogOpen) {
    TfrmPref dialog(TPreferenceValues{}, QFont());
    // The dialog is shown so that isVisible() afterwards really tells whether the refused OK left
    // it open.
    dialog.show();
    Find<QLineEdit>(dialog, "txtProxyPort")->setText("70000");
    const QString text = MessageBoxText([&] { Find<QPushButton>(dialog, "btnOK")->click(); });
    EXPECT_TRUE(text.contains("70000")) << text.toStdString();
    EXPECT_TRUE(text.contains(Utf8("1 到 65535"))) << text.toStdString();
    EXPECT_TRUE(dialog.isVisible());
    // The Proxy page comes forward although no tab was switched by hand, so the rejected box is in
    // view.
    EXPECT_EQ(Find<QTabWidget>(dialog, "PageControl")->currentIndex(),
              static_cast<int>(TPreferencePage::Proxy))
        << "the page with the box comes forward";

    Find<QLineEdit>(dialog, "txtProxyPort")->setText("2121");
    // txtTimeout feeds settings.delay, as the check below shows: 90 typed, 90 read back.
    Find<QLineEdit>(dialog, "txtTimeout")->setText("90");
    Find<QPushButton>(dialog, "btnOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Values().settings.proxyPort, 2121);
    EXPECT_EQ(dialog.Values().settings.delay, 90);
}

// Checks the enabling tied to switches: the log checkbox governs the log file box and the
// timestamp box, and the connect sound combo enables its WAV path only for kWavSoundChoice; the
// test button hands the current choice and path to the sound callback.
TEST(PreferencesDialog, BoxesFollowTheirSwitchesAndTheSoundTestPlaysTheChoice) {
    TPreferenceValues values;
    values.settings.log = true;
    TfrmPref dialog(values, QFont());
    std::vector<std::pair<int, std::string>> played;
    // The recorder replaces real playback, so each click only appends the pair of combo index and
    // WAV text.
    dialog.SetSoundTest(
        [&](int choice, const std::string& wav) { played.emplace_back(choice, wav); });
    auto* log = Find<QCheckBox>(dialog, "chkLog");
    EXPECT_TRUE(Find<QLineEdit>(dialog, "txtLogFile")->isEnabled());
    log->setChecked(false);
    EXPECT_FALSE(Find<QLineEdit>(dialog, "txtLogFile")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>(dialog, "chkTimestamp")->isEnabled());

    auto* sound = Find<QComboBox>(dialog, "cboConnectSound");
    auto* wav = Find<QLineEdit>(dialog, "txtConnectWAV");
    // With the default sound choice the WAV path box starts disabled.
    EXPECT_FALSE(wav->isEnabled());
    sound->setCurrentIndex(kWavSoundChoice);
    EXPECT_TRUE(wav->isEnabled());
    wav->setText("/tmp/ding.wav");
    Find<QPushButton>(dialog, "btnTestConnectSound")->click();
    // The path typed for the WAV choice stays in the box, so the second click passes it along with
    // choice 3.
    sound->setCurrentIndex(3);
    Find<QPushButton>(dialog, "btnTestConnectSound")->click();
    // Pairs come in click order: the first carries the index that kWavSoundChoice selected, the
    // second the plain index 3, both with the same path.
    EXPECT_EQ(played, (std::vector<std::pair<int, std::string>>{{6, "/tmp/ding.wav"},
                                                                {3, "/tmp/ding.wav"}}));

    // The log folder's button gives the log file in the chosen folder.
    dialog.SetChooser([](TPreferenceChooser, const QString&) { return QString("/var/log"); });
    // Logging is switched back on before browsing, since the log controls were turned off above.
    log->setChecked(true);
    Find<QPushButton>(dialog, "txtLogFileBrowse")->click();
    // The chooser returns only a folder; the dialog appends the file name quillon.log after a
    // slash.
    EXPECT_EQ(Find<QLineEdit>(dialog, "txtLogFile")->text(), "/var/log/quillon.log");
}

// Checks that Add and Remove follow their input and selection, that an editor needs both an
// extension and a program, and that OK carries the lists, the proxy memo lines and the viewer
// choice into Values().
TEST(PreferencesDialog, TheListEditorsAndTheViewerChoice) {
    TPreferenceValues values;
    values.settings.viewer = "/usr/bin/less";
    TfrmPref dialog(values, QFont());
    auto* mask = Find<QLineEdit>(dialog, "txtSkipName");
    auto* add = Find<QPushButton>(dialog, "btnAddSkip");
    // Add stays off while the mask box is empty.
    EXPECT_FALSE(add->isEnabled());
    mask->setText("*.tmp");
    ASSERT_TRUE(add->isEnabled());
    add->click();
    // A successful add clears the box, which in turn switches Add off again.
    EXPECT_TRUE(mask->text().isEmpty());
    EXPECT_FALSE(add->isEnabled());
    auto* list = Find<QListWidget>(dialog, "SkipList");
    mask->setText("*.bak");
    add->click();
    auto* remove = Find<QPushButton>(dialog, "btnDeleteSkip");
    EXPECT_FALSE(remove->isEnabled());
    // The list is now *.tmp then *.bak; Remove needs a selection, and removing row 0 leaves only
    // *.bak, as checked after OK.
    list->item(0)->setSelected(true);
    ASSERT_TRUE(remove->isEnabled());
    remove->click();

    auto* addEditor = Find<QPushButton>(dialog, "btnAddEditor");
    Find<QLineEdit>(dialog, "txtEditExtension")->setText(".c;.h");
    EXPECT_FALSE(addEditor->isEnabled()) << "both boxes are needed";
    Find<QLineEdit>(dialog, "txtEditEditor")->setText("/usr/bin/vim");
    ASSERT_TRUE(addEditor->isEnabled());
    addEditor->click();

    Find<QPlainTextEdit>(dialog, "MemoProxy")->setPlainText("intranet.lan\nshort\n*.example.org");
    // Choosing the default viewer empties the viewer path box, so the stored viewer becomes the
    // empty string.
    Find<QRadioButton>(dialog, "radDefault")->setChecked(true);
    EXPECT_TRUE(Find<QLineEdit>(dialog, "txtViewer")->text().isEmpty());
    Find<QPushButton>(dialog, "btnOK")->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const Settings& s = dialog.Values().settings;
    EXPECT_EQ(s.skipList, std::vector<std::string>{"*.bak"});
    EXPECT_EQ(dialog.Values().editors, (std::vector<EditorEntry>{{".c;.h", "/usr/bin/vim"}}));
    EXPECT_EQ(s.noProxyHosts, (std::vector<std::string>{"intranet.lan", "short", "*.example.org"}))
        << "the length rule is the writer's";
    EXPECT_EQ(s.viewer, "");
}

// Opens the dialog through the main window's mnuPreferences action and accepts a new font, hidden
// headers, row selection, a retry count and the second sort choice; each must reach the panes, the
// log view and the settings at once and be written to quillon.ini, while a later cancelled edit
// changes neither memory nor file.
TEST(PreferencesDialog, ConfirmedChangesTakeEffectWithoutARestart) {
    TestWindow t;
    t.window.RestoreLayout(t.ini, true);
    auto* open = t.window.findChild<QAction*>("mnuPreferences");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), Utf8("偏好设置(&F)..."));
    QFont chosen("DejaVu Serif", 15);
    // The first callback drives the TfrmPref that the second one opens through the menu action;
    // seen must be true before any effect below is checked.
    const bool seen = AnswerModal<TfrmPref>(
        [&](TfrmPref& dialog) {
            // The font chooser is replaced so btnFont takes the chosen serif font at size 15
            // without a real font dialog.
            dialog.SetFontChooser([&](const QFont&) { return std::optional<QFont>(chosen); });
            Find<QPushButton>(dialog, "btnFont")->click();
            Find<QCheckBox>(dialog, "chkHideHeader")->setChecked(true);
            Find<QCheckBox>(dialog, "chkSelectLine")->setChecked(true);
            Find<QLineEdit>(dialog, "txtRetry")->setText("4");
            // The second button of the sort group is what turns on LocalView.Mixed, checked below.
            Find<QRadioButton>(dialog, "grpSortAlpha_1")->setChecked(true);
            Find<QPushButton>(dialog, "btnOK")->click();
        },
        [&] { open->trigger(); });
    ASSERT_TRUE(seen);
    // Both panes' headers hide, not only the local one.
    EXPECT_TRUE(t.window.LocalPane()->header()->isHidden());
    EXPECT_TRUE(t.window.RemotePane()->header()->isHidden());
    EXPECT_EQ(t.window.LocalPane()->selectionBehavior(), QAbstractItemView::SelectRows);
    // Size 15 reaches the file pane and the log view alike.
    EXPECT_EQ(t.window.LocalPane()->font().pointSize(), 15);
    EXPECT_EQ(t.window.LogView()->font().pointSize(), 15);
    EXPECT_EQ(t.settings.retry, 4);
    EXPECT_TRUE(t.main.Panes().LocalView.Mixed);
    // A fresh IniFile reads the file on disk, so these checks show the values were written and not
    // only kept in memory; a true flag is stored as "1".
    IniFile reread(t.dir.File("quillon.ini"), IniFile::Mode::WriteThrough);
    EXPECT_EQ(reread.ReadString(kSetupSection, "HideHeader", ""), "1");
    EXPECT_EQ(reread.ReadString(kSetupSection, "Retry", ""), "4");
    EXPECT_EQ(reread.ReadString(kSetupSection, "FontSize", ""), "15");

    // Cancel writes nothing.
    AnswerModal<TfrmPref>(
        [&](TfrmPref& dialog) {
            // Retry 7 is typed and then dropped by Cancel, so memory and file both still hold 4.
            Find<QLineEdit>(dialog, "txtRetry")->setText("7");
            Find<QPushButton>(dialog, "btnCancel")->click();
        },
        [&] { open->trigger(); });
    EXPECT_EQ(t.settings.retry, 4);
    IniFile again(t.dir.File("quillon.ini"), IniFile::Mode::WriteThrough);
    EXPECT_EQ(again.ReadString(kSetupSection, "Retry", ""), "4");
}

}  // namespace
}  // namespace quillon::test
