/*
 * Tests the preferences dialog's path into the settings file. PreferenceControls lists each
 * control with its kind, key and member pointer. SetChecked, SetChoice and SetText move typed
 * values into a Settings record, and CheckedIn, ChoiceIn and TextIn read them back.
 * StorePreferences writes a TPreferenceValues to an IniFile and returns the record as stored, and
 * PreferencesToShow builds what the dialog shows from the record and the file. The checks cover
 * each key's written text, refused numbers and the keys with rules of their own.
 */
#include "settings/Preferences.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "settings/PreferenceControls.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

using Mode = IniFile::Mode;

// A value for every control that differs from the record's default, as the user would type or
// pick it; texts are made of the control's name so two boxes cannot swap unnoticed.
Settings EveryControlChanged(std::vector<std::string>& typed) {
    // A check is flipped from its default. A choice takes its last position, or the first when the
    // last is the default, and a number takes one below its maximum. Each value goes to typed in
    // control order, the order the caller walks again.
    Settings s;
    const Settings defaults;
    for (const TPreferenceControl& c : PreferenceControls()) {
        switch (c.kind) {
            case TPreferenceKind::Check:
                SetChecked(c, s, !CheckedIn(c, defaults));
                typed.push_back(CheckedIn(c, s) ? "1" : "0");
                break;
            case TPreferenceKind::Choice:
            case TPreferenceKind::Radio: {
                const int last = static_cast<int>(c.choices.size()) - 1;
                SetChoice(c, s, ChoiceIn(c, defaults) == last ? 0 : last);
                // A flag shown as two choices is written as the flag, a number as the position.
                typed.push_back(c.flag ? (s.*c.flag ? "1" : "0") : std::to_string(ChoiceIn(c, s)));
                break;
            }
            case TPreferenceKind::Number: {
                const std::string text = std::to_string(c.maximum - 1);
                // An empty answer from SetText means the text was taken.
                EXPECT_EQ(SetText(c, s, text), "") << c.name;
                typed.push_back(text);
                break;
            }
            case TPreferenceKind::Text:
            case TPreferenceKind::Password: {
                const std::string text = std::string("值 ") + c.name;
                EXPECT_EQ(SetText(c, s, text), "") << c.name;
                typed.push_back(text);
                break;
            }
        }
    }
    return s;
}

TEST(Preferences, EveryControlIsWrittenAsTypedAndReadBack) {
    TempDir dir;
    IniFile file(dir.File("quillon.ini"), Mode::WriteThrough, true);
    std::vector<std::string> typed;
    TPreferenceValues values{EveryControlChanged(typed), {{".htm;.html", "/usr/bin/gedit"}}};
    // Made an existing folder, as the record always holds one.
    values.settings.path = dir.path() + "/";
    // stored is the record as written, compared below with what was set.
    const Settings stored = StorePreferences(file, values);

    IniFile reread(dir.File("quillon.ini"), Mode::WriteThrough);
    size_t i = 0;
    for (const TPreferenceControl& c : PreferenceControls()) {
        const std::string& expected = typed[i++];
        // Only the Enabled key lives in the Skip section; every other control's key is in the
        // setup section.
        const char* section = std::string_view(c.key) == "Enabled" ? "Skip" : kSetupSection;
        const bool scrambled = std::string_view(c.key) == "ProxyPass";
        // The scrambled proxy password and Path are left out of the text check. Path was
        // overwritten with the folder after its text was typed.
        if (!scrambled && std::string_view(c.key) != "Path") {
            EXPECT_EQ(reread.ReadString(section, c.key, "?"), expected) << c.name;
        }
        switch (c.kind) {
            case TPreferenceKind::Check:
                EXPECT_EQ(CheckedIn(c, stored), CheckedIn(c, values.settings)) << c.name;
                break;
            case TPreferenceKind::Choice:
            case TPreferenceKind::Radio:
                EXPECT_EQ(ChoiceIn(c, stored), ChoiceIn(c, values.settings)) << c.name;
                break;
            // Numbers, texts and passwords are compared as text.
            default:
                EXPECT_EQ(TextIn(c, stored), TextIn(c, values.settings)) << c.name;
        }
    }
    EXPECT_NE(reread.ReadString(kSetupSection, "ProxyPass", ""), values.settings.proxyPass)
        << "the proxy password is not kept in clear";
    EXPECT_EQ(ReadEditors(reread), values.editors);
}

TEST(Preferences, EveryKeyTheDialogWritesHasItsControl) {
    TempDir dir;
    IniFile file(dir.File("quillon.ini"), Mode::WriteThrough);
    Settings s;
    s.customIP = "10.1.1.1";
    WritePreferences(file, s, {});
    std::set<std::string> controlled = {
        // Written from the font chooser, the viewer choice and the directory-message box, and
        // kept from the client: no plain control of their own.
        "FontName", "FontSize", "DefaultViewer", "ShowDirMessage", "CustomIP"};
    for (const TPreferenceControl& c : PreferenceControls()) controlled.insert(c.key);
    // Every key written to the setup section must belong to a control or a listed exception, so a
    // key written with no way to change it fails here.
    for (const std::string& key : file.KeyNames(kSetupSection))
        EXPECT_TRUE(controlled.count(key)) << key << " has no control";
}

TEST(Preferences, NumberBoxesRefuseWhatTheirKeyCannotHold) {
    struct Case {
        const char* control;
        const char* typed;
        bool taken;
        int value;
    };
    // value is the member after the call: a refused text leaves the record's default, and a taken
    // one is stored after trimming spaces. Out-of-range ports, negatives, letters, empty text,
    // decimals and overflowing digits are refused.
    const Case cases[] = {
        {"txtProxyPort", "70000", false, 21},
        {"txtProxyPort", "0", false, 21},
        {"txtProxyPort", " 2121 ", true, 2121},
        {"txtTimeout", "-5", false, 30},
        {"txtTimeout", "abc", false, 30},
        {"txtRetry", "", false, 10},
        {"txtRetry", "0", true, 0},
        {"txtIdleInterval", "12.5", false, 45},
        {"txtPacketTimeout", "3600", true, 3600},
        {"txtRetryDelay", "99999999999", false, 0},
    };
    for (const Case& c : cases) {
        const TPreferenceControl* control = FindPreferenceControl(c.control);
        ASSERT_NE(control, nullptr) << c.control;
        Settings s;
        const std::string why = SetText(*control, s, c.typed);
        EXPECT_EQ(why.empty(), c.taken) << c.control << " " << c.typed;
        EXPECT_EQ(s.*control->number, c.value) << c.control << " " << c.typed;
        if (!c.taken) {
            // The refusal names the control's caption and repeats the text that was typed.
            EXPECT_NE(why.find(control->caption), std::string::npos) << why;
            EXPECT_NE(why.find(c.typed), std::string::npos) << why;
        }
    }
}

TEST(Preferences, ChoicesAndRadioGroupsMapToTheirValues) {
    Settings s;
    const TPreferenceControl& idle = *FindPreferenceControl("grpIdleCommand");
    SetChoice(idle, s, 0);
    EXPECT_TRUE(s.idleNoop) << "NOOP is the first choice";
    SetChoice(idle, s, 1);
    EXPECT_FALSE(s.idleNoop);
    const TPreferenceControl& sort = *FindPreferenceControl("grpSortAlpha");
    SetChoice(sort, s, 1);
    EXPECT_TRUE(s.alphaSort) << "the mixed order is the second choice";
    const TPreferenceControl& scheme = *FindPreferenceControl("grpPasvMode");
    SetChoice(scheme, s, 9);
    EXPECT_EQ(s.proxyMode, 5) << "a position past the list is its last choice";
    SetChoice(scheme, s, -1);
    // A negative position clamps to the first choice.
    EXPECT_EQ(s.proxyMode, 0);
    s.xferOption = 42;  // a hand-edited file
    // A stored value past the list reads as the last position, 5.
    EXPECT_EQ(ChoiceIn(*FindPreferenceControl("cboTransferOption"), s), 5);
}

TEST(Preferences, NoProxyLinesOfSixCharactersOrFewerAreDropped) {
    TempDir dir;
    IniFile file(dir.File("quillon.ini"), Mode::WriteThrough);
    TPreferenceValues values;
    values.settings.noProxyHosts = {"intranet.lan", "a.lan", "", "*.example.org"};
    const Settings stored = StorePreferences(file, values);
    // Lines of six characters or fewer are dropped, so a.lan and the empty line go. The kept ones
    // are numbered again, which makes *.example.org p2.
    EXPECT_EQ(stored.noProxyHosts, (std::vector<std::string>{"intranet.lan", "*.example.org"}));
    EXPECT_EQ(file.ReadString("Proxy", "p2", ""), "*.example.org");
}

TEST(Preferences, TheDefaultViewerIsAnEmptyViewer) {
    TempDir dir;
    IniFile file(dir.File("quillon.ini"), Mode::WriteThrough);
    TPreferenceValues values;
    values.settings.viewer = "";
    StorePreferences(file, values);
    // An empty viewer is written as empty text with DefaultViewer set to 1.
    EXPECT_EQ(file.ReadString(kSetupSection, "Viewer", "?"), "");
    EXPECT_EQ(file.ReadString(kSetupSection, "DefaultViewer", "?"), "1");
}

TEST(Preferences, HeaderSwitchesAndEditorsAreShownFromTheFile) {
    TempDir dir;
    dir.Write("quillon.ini",
              "[Setup]\nHideHeader=1\nSelectLine=1\n[Editors]\ne1=.htm;.html,/usr/bin/gedit\n"
              "e2=/usr/bin/vi\n");
    IniFile file(dir.File("quillon.ini"), Mode::WriteThrough);
    Settings current;  // the record has not seen the file's switches
    // The header switches come from the file, not from the default record. An editor line without
    // a comma gets empty extensions.
    const TPreferenceValues shown = PreferencesToShow(current, file);
    EXPECT_TRUE(shown.settings.hideHeader);
    EXPECT_TRUE(shown.settings.selectLine);
    EXPECT_EQ(shown.editors,
              (std::vector<EditorEntry>{{".htm;.html", "/usr/bin/gedit"}, {"", "/usr/bin/vi"}}));
}

TEST(Preferences, TheLogFolderGivesTheLogFileInIt) {
    EXPECT_EQ(LogFileInFolder("/var/log"), "/var/log/quillon.log");
    // A trailing slash on the folder is not doubled.
    EXPECT_EQ(LogFileInFolder("/var/log/"), "/var/log/quillon.log");
}

}  // namespace
}  // namespace quillon::test
