/*
 * Tests the rename-rules dialog offscreen against a settings file written into a temporary folder.
 * Each test builds a Stored fixture and opens TfrmRename on its Settings and IniFile.
 * RenameControls finds the dialog's controls by object name, and the test drives them as a user
 * would. The tests then check the list rows and button states, and what OK or Cancel leave in the
 * Settings object and in the file on disk.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "gui/RenameDialog.h"
#include "platform/IniFile.h"
#include "qt/DialogControls.h"
#include "settings/Settings.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

// The [Rename] rules hold one, two and three comma-separated parts, so the tests can see how a
// rule with no second part and one with an extra comma are split. The [Setup] and [Extensions]
// sections around it show that saving leaves the other sections intact.
const char* const kIni =
    "[Setup]\n"
    "Version=3.1\n"
    "[Rename]\n"
    "r1=.htm,.html\n"
    "r2=.jpeg,.jpg,x\n"
    "r3=.bak\n"
    "[Extensions]\n"
    "e1=*.TXT\n"
    "Count=1\n";

// Members initialize in declaration order, so this order matters: dir exists before the file is
// written, the file exists before the IniFile opens it, and the IniFile exists before LoadSettings
// reads it.
struct Stored {
    TempDir dir;
    std::string path = dir.Write("quillon.ini", kIni);
    IniFile ini{path, IniFile::Mode::WriteThrough};
    Settings settings = LoadSettings(ini);
};

struct RenameControls {
    QTreeWidget* list;
    QLineEdit* local;
    QLineEdit* remote;
    QPushButton* add;
    QPushButton* remove;
    QPushButton* help;
    QPushButton* ok;
    QPushButton* cancel;

    // Each pointer comes from Find by object name. Complete must pass before the other members are
    // used, because Rows and Select dereference list without a check.
    explicit RenameControls(QWidget& d)
        : list(Find<QTreeWidget>(d, "RenameList")),
          local(Find<QLineEdit>(d, "txtLocal")),
          remote(Find<QLineEdit>(d, "txtRemote")),
          add(Find<QPushButton>(d, "btnAdd")),
          remove(Find<QPushButton>(d, "btnDelete")),
          help(Find<QPushButton>(d, "btnHelp")),
          ok(Find<QPushButton>(d, "btnOk")),
          cancel(Find<QPushButton>(d, "btnCancel")) {}

    bool Complete() const {
        return list && local && remote && add && remove && help && ok && cancel;
    }
    // Each row as "local|remote".
    QStringList Rows() const {
        QStringList rows;
        // Column 0 is the local side and column 1 the remote side. A rule with no remote part
        // yields "local|", as in ".bak|".
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            rows.append(item->text(0) + '|' + item->text(1));
        }
        return rows;
    }
    void Select(const std::vector<int>& rows) const {
        list->clearSelection();
        // Clearing first makes the result exactly the given rows, and an empty vector leaves
        // nothing selected. Every index must be below the row count.
        for (int row : rows) list->topLevelItem(row)->setSelected(true);
    }
};

TEST(DialogRename, ShowsEachRuleSplitAtItsFirstComma) {
    Stored s;
    TfrmRename dialog(s.settings, s.ini);
    RenameControls c(dialog);
    ASSERT_TRUE(c.Complete());
    EXPECT_EQ(dialog.windowTitle(), Utf8("重命名类型"));
    ASSERT_EQ(c.list->columnCount(), 2);
    EXPECT_EQ(c.list->headerItem()->text(0), Utf8("本地"));
    EXPECT_EQ(c.list->headerItem()->text(1), Utf8("远程"));
    // Only the first comma splits a rule: ".jpeg,.jpg,x" shows local ".jpeg" and remote ".jpg,x".
    // ".bak" has no comma, so its remote column is empty.
    EXPECT_EQ(c.Rows(), (QStringList{".htm|.html", ".jpeg|.jpg,x", ".bak|"}));
    EXPECT_EQ(c.ok->text(), Utf8("确定(&O)"));
    EXPECT_EQ(c.cancel->text(), Utf8("取消(&N)"));
    EXPECT_FALSE(c.help->isEnabled()) << "no help file on this platform";
}

struct EnablingCase {
    const char* local;
    const char* remote;
    std::vector<int> selected;
    bool addEnabled;
    bool deleteEnabled;
};

TEST(DialogRename, AddNeedsBothSidesAndDeleteASelection) {
    // Each case gives the two box texts, the rows to select and the expected enabled states. Add
    // needs both boxes non-empty, and Delete needs at least one selected row. For example, {"",
    // ".html", {0}} leaves Add off and Delete on.
    const EnablingCase cases[] = {
        {"", "", {}, false, false},       {".htm", "", {}, false, false},
        {"", ".html", {0}, false, true},  {".htm", ".html", {}, true, false},
        {".a", ".b", {0, 2}, true, true},
    };
    for (const EnablingCase& e : cases) {
        SCOPED_TRACE(testing::Message()
                     << "'" << e.local << "' '" << e.remote << "' " << e.selected.size());
        Stored s;
        TfrmRename dialog(s.settings, s.ini);
        RenameControls c(dialog);
        ASSERT_TRUE(c.Complete());
        // From the opposite state, so each rule is seen to act.
        c.local->setText("x");
        c.remote->setText("y");
        // The start selection is row 1 when the case selects nothing, and no rows when it selects
        // some. For {".htm", ".html", {}}, row 1 is selected first and then cleared by Select.
        c.Select(e.selected.empty() ? std::vector<int>{1} : std::vector<int>{});
        c.local->setText(Utf8(e.local));
        c.remote->setText(Utf8(e.remote));
        c.Select(e.selected);
        EXPECT_EQ(c.add->isEnabled(), e.addEnabled);
        EXPECT_EQ(c.remove->isEnabled(), e.deleteEnabled);
    }
}

TEST(DialogRename, AddAppendsARowAndDeleteRemovesEverySelectedRow) {
    Stored s;
    TfrmRename dialog(s.settings, s.ini);
    RenameControls c(dialog);
    ASSERT_TRUE(c.Complete());
    c.local->setText(".tar.gz");
    c.remote->setText(".TGZ");
    c.add->click();
    // The new rule is appended after the three loaded rows, and its case is kept exactly as typed
    // (".TGZ"). Both boxes are cleared afterwards, which turns Add off.
    EXPECT_EQ(c.Rows(), (QStringList{".htm|.html", ".jpeg|.jpg,x", ".bak|", ".tar.gz|.TGZ"}));
    EXPECT_TRUE(c.local->text().isEmpty());
    EXPECT_TRUE(c.remote->text().isEmpty());
    EXPECT_FALSE(c.add->isEnabled());

    // Rows 0 and 2 are not adjacent, so deleting both shows that removing one row does not move
    // the deletion onto the wrong row: ".htm" and ".bak" go, while ".jpeg" and the added rule
    // stay.
    c.Select({0, 2});
    c.remove->click();
    EXPECT_EQ(c.Rows(), (QStringList{".jpeg|.jpg,x", ".tar.gz|.TGZ"}));
    EXPECT_FALSE(c.remove->isEnabled());
}

struct OkCase {
    const char* name;
    std::vector<int> deleted;
    std::vector<std::pair<const char*, const char*>> added;
    std::vector<std::string> rules;
    const char* file;  // null: only the keys are checked
};

TEST(DialogRename, OkRewritesTheSectionAndTheRecord) {
    // In "edited", row 2 (".bak") is deleted and one rule is added. The expected file shows
    // [Rename] written after [Extensions], with keys renumbered r1 to r3 in list order. "emptied"
    // deletes all three rows and adds none.
    const OkCase cases[] = {
        {"edited",
         {2},
         {{".md", ".markdown"}},
         {".htm,.html", ".jpeg,.jpg,x", ".md,.markdown"},
         "[Setup]\n"
         "Version=3.1\n"
         "[Extensions]\n"
         "e1=*.TXT\n"
         "Count=1\n"
         "[Rename]\n"
         "r1=.htm,.html\n"
         "r2=.jpeg,.jpg,x\n"
         "r3=.md,.markdown\n"},
        {"emptied",
         {0, 1, 2},
         {},
         {},
         // Whether the emptied section keeps its header is the settings file's business.
         nullptr},
    };
    for (const OkCase& o : cases) {
        SCOPED_TRACE(o.name);
        Stored s;
        TfrmRename dialog(s.settings, s.ini);
        RenameControls c(dialog);
        ASSERT_TRUE(c.Complete());
        c.Select(o.deleted);
        c.remove->click();
        for (const auto& [local, remote] : o.added) {
            c.local->setText(Utf8(local));
            c.remote->setText(Utf8(remote));
            c.add->click();
        }
        c.ok->click();

        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Both the Settings object handed to the dialog and a fresh IniFile reread from the path
        // must hold the new rules.
        EXPECT_EQ(s.settings.renameRules, o.rules);
        IniFile reread(s.path, IniFile::Mode::WriteThrough);
        EXPECT_EQ(LoadSettings(reread).renameRules, o.rules);
        // When a full expected file is given, the whole text is compared. Otherwise only the keys
        // below are checked.
        if (o.file) {
            EXPECT_EQ(s.dir.Read("quillon.ini"), o.file);
            continue;
        }
        // The emptied section has no keys left, while the neighbouring sections keep their keys in
        // order and their values.
        EXPECT_TRUE(reread.KeyNames("Rename").empty());
        EXPECT_EQ(reread.KeyNames("Extensions"), (std::vector<std::string>{"e1", "Count"}));
        EXPECT_EQ(reread.Value("Setup", "Version"), "3.1");
    }
}

TEST(DialogRename, CancelChangesNothing) {
    Stored s;
    // The copy is taken before the dialog opens, so any change the dialog made to s.settings
    // during editing would show in the comparison.
    const Settings before = s.settings;
    TfrmRename dialog(s.settings, s.ini);
    RenameControls c(dialog);
    ASSERT_TRUE(c.Complete());
    c.Select({0});
    c.remove->click();
    c.local->setText(".a");
    c.remote->setText(".b");
    c.add->click();
    c.cancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(s.settings, before);
    // After a delete and an add followed by Cancel, the file must still equal kIni byte for byte.
    EXPECT_EQ(s.dir.Read("quillon.ini"), kIni);
}

}  // namespace
}  // namespace quillon::test
