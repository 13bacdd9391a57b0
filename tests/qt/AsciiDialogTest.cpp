/*
 * Tests the ASCII-extensions dialog against a settings file written fresh for each test: what it
 * shows, when Add and Delete are enabled, what they do to the list, and what OK and Cancel leave
 * in memory and on disk. Each test builds a Stored fixture, opens TfrmASCII on its Settings and
 * IniFile, and gathers the controls by object name in AsciiControls, asserting that all were found
 * before any is used. OK is checked twice: in the file's text and in the settings loaded again
 * from a newly opened file.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <string>
#include <vector>

#include "gui/AsciiDialog.h"
#include "platform/IniFile.h"
#include "qt/DialogControls.h"
#include "settings/Settings.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

// The [Extensions] section sits between [Setup] and [Rename] here, but the OK test expects it
// after [Rename], so the rewrite removes the section and appends it. The entry .md has no star,
// yet the list shows *.md, so loading adds the star to a mask that starts with a dot.
const char* const kIni =
    "[Setup]\n"
    "Version=3.1\n"
    "AsciiNoExtensions=0\n"
    "[Extensions]\n"
    "e1=*.TXT\n"
    "e2=*.C\n"
    "e3=.md\n"
    "Count=3\n"
    "[Rename]\n"
    "r1=.htm,.html\n";

// A settings file and the record the program loaded from it.
struct Stored {
    // Members are initialised in declaration order: the directory exists before the file is
    // written, the file before IniFile opens it, and the IniFile before LoadSettings reads it.
    TempDir dir;
    std::string path = dir.Write("quillon.ini", kIni);
    IniFile ini{path, IniFile::Mode::WriteThrough};
    Settings settings = LoadSettings(ini);
};

struct AsciiControls {
    QListWidget* list;
    QLineEdit* extension;
    QPushButton* add;
    QPushButton* remove;
    QCheckBox* noExtensions;
    QPushButton* help;
    QPushButton* ok;
    QPushButton* cancel;

    // A missing control makes Find record a failure and leaves its pointer null; Complete reports
    // this, so the test can stop before it dereferences one.
    explicit AsciiControls(QWidget& d)
        : list(Find<QListWidget>(d, "ExtensionList")),
          extension(Find<QLineEdit>(d, "txtExtension")),
          add(Find<QPushButton>(d, "btnAdd")),
          remove(Find<QPushButton>(d, "btnDelete")),
          noExtensions(Find<QCheckBox>(d, "chkAsciiNoExtensions")),
          help(Find<QPushButton>(d, "btnHelp")),
          ok(Find<QPushButton>(d, "btnOk")),
          cancel(Find<QPushButton>(d, "btnCancel")) {}

    bool Complete() const {
        return list && extension && add && remove && noExtensions && help && ok && cancel;
    }
    QStringList Entries() const {
        QStringList entries;
        for (int i = 0; i < list->count(); ++i) entries.append(list->item(i)->text());
        return entries;
    }
};

// The option is set on the record after loading and before the dialog is built, so the checkbox
// has to take its state from the record and not from the file's AsciiNoExtensions=0.
TEST(DialogAscii, ShowsTheListInOrderAndTheOption) {
    for (bool noExtensions : {false, true}) {
        SCOPED_TRACE(noExtensions);
        Stored s;
        s.settings.asciiNoExtensions = noExtensions;
        TfrmASCII dialog(s.settings, s.ini);
        AsciiControls c(dialog);
        ASSERT_TRUE(c.Complete());
        EXPECT_EQ(dialog.windowTitle(), Utf8("ASCII 类型"));
        EXPECT_EQ(c.Entries(), (QStringList{"*.TXT", "*.C", "*.md"}));
        EXPECT_EQ(c.noExtensions->isChecked(), noExtensions);
        EXPECT_EQ(c.noExtensions->text(), Utf8("使用ASCII模式传输未知类型的文件"));
        EXPECT_EQ(c.add->text(), Utf8("添加(&A)"));
        EXPECT_EQ(c.remove->text(), Utf8("删除(&D)"));
        EXPECT_EQ(c.ok->text(), Utf8("确定(&O)"));
        EXPECT_EQ(c.cancel->text(), Utf8("取消(&N)"));
        EXPECT_FALSE(c.help->isEnabled()) << "no help file on this platform";
    }
}

struct EnablingCase {
    const char* typed;
    std::vector<int> selected;
    bool addEnabled;
    bool deleteEnabled;
};

TEST(DialogAscii, AddFollowsTheBoxAndDeleteTheSelection) {
    // Add is enabled for any non-empty text, a single space included, and Delete for any
    // selection, whether one row or several.
    const EnablingCase cases[] = {
        {"", {}, false, false},    {"*.LOG", {}, true, false},   {"", {1}, false, true},
        {" ", {0, 2}, true, true}, {"x", {0, 1, 2}, true, true},
    };
    for (const EnablingCase& e : cases) {
        SCOPED_TRACE(testing::Message() << "'" << e.typed << "' " << e.selected.size());
        Stored s;
        TfrmASCII dialog(s.settings, s.ini);
        AsciiControls c(dialog);
        ASSERT_TRUE(c.Complete());
        // Each control is moved off its final state first, so the rule is seen to act.
        c.extension->setText(*e.typed ? "" : "x");
        c.list->item(0)->setSelected(e.selected.empty());
        c.list->clearSelection();
        c.extension->setText(Utf8(e.typed));
        for (int row : e.selected) c.list->item(row)->setSelected(true);
        EXPECT_EQ(c.add->isEnabled(), e.addEnabled);
        EXPECT_EQ(c.remove->isEnabled(), e.deleteEnabled);
    }
}

TEST(DialogAscii, AddTakesTheTextAsTypedAndDeleteRemovesEverySelectedEntry) {
    Stored s;
    TfrmASCII dialog(s.settings, s.ini);
    AsciiControls c(dialog);
    ASSERT_TRUE(c.Complete());
    // Surrounding spaces are kept in the entry, which goes to the end of the list; the box is
    // emptied afterwards, and with that Add turns off.
    c.extension->setText(" .Log ");
    c.add->click();
    EXPECT_EQ(c.Entries(), (QStringList{"*.TXT", "*.C", "*.md", " .Log "}));
    EXPECT_TRUE(c.extension->text().isEmpty());
    EXPECT_FALSE(c.add->isEnabled());

    c.list->item(0)->setSelected(true);
    c.list->item(2)->setSelected(true);
    c.remove->click();
    EXPECT_EQ(c.Entries(), (QStringList{"*.C", " .Log "}));
    EXPECT_FALSE(c.remove->isEnabled()) << "nothing is selected any more";
}

struct OkCase {
    const char* name;
    bool startTicked;
    bool ticked;
    std::vector<int> deleted;
    std::vector<const char*> added;
    std::vector<std::string> inMemory;
    const char* file;
    std::vector<std::string> nextLoad;
};

TEST(DialogAscii, OkRewritesTheSectionAndTheRecord) {
    // In the first case, row 1 (*.C) is deleted and two masks are added. Memory and the file hold
    // .log as it was typed, while the next load returns *.log.
    const OkCase cases[] = {
        {"edited and ticked",
         false,
         true,
         {1},
         {".log", "*.CSV"},
         {"*.TXT", "*.md", ".log", "*.CSV"},
         "[Setup]\n"
         "Version=3.1\n"
         "AsciiNoExtensions=1\n"
         "[Rename]\n"
         "r1=.htm,.html\n"
         "[Extensions]\n"
         "e1=*.TXT\n"
         "e2=*.md\n"
         "e3=.log\n"
         "e4=*.CSV\n"
         "Count=4\n",
         {"*.TXT", "*.md", "*.log", "*.CSV"}},
        {"emptied and unticked",
         true,
         false,
         {0, 1, 2},
         {},
         {},
         "[Setup]\n"
         "Version=3.1\n"
         "AsciiNoExtensions=0\n"
         "[Rename]\n"
         "r1=.htm,.html\n"
         "[Extensions]\n"
         "Count=0\n",
         {}},
    };
    for (const OkCase& o : cases) {
        SCOPED_TRACE(o.name);
        Stored s;
        s.settings.asciiNoExtensions = o.startTicked;
        TfrmASCII dialog(s.settings, s.ini);
        AsciiControls c(dialog);
        ASSERT_TRUE(c.Complete());
        for (int row : o.deleted) c.list->item(row)->setSelected(true);
        // All selected rows go in a single Delete click, before any additions, so the row numbers
        // refer to the list as loaded.
        if (!o.deleted.empty()) c.remove->click();
        for (const char* text : o.added) {
            c.extension->setText(Utf8(text));
            c.add->click();
        }
        c.noExtensions->setChecked(o.ticked);
        c.ok->click();

        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(s.settings.asciiMasks, o.inMemory);
        EXPECT_EQ(s.settings.asciiNoExtensions, o.ticked);
        // The whole file is compared, so the key order, the untouched [Setup] and [Rename]
        // sections, and Count=0 for an empty list are all part of the expectation.
        EXPECT_EQ(s.dir.Read("quillon.ini"), o.file);
        IniFile reread(s.path, IniFile::Mode::WriteThrough);
        const Settings next = LoadSettings(reread);
        EXPECT_EQ(next.asciiMasks, o.nextLoad);
        EXPECT_EQ(next.asciiNoExtensions, o.ticked);
    }
}

TEST(DialogAscii, CancelChangesNothing) {
    Stored s;
    s.settings.asciiNoExtensions = false;
    // A full copy is taken before the dialog opens. After a delete, an add and a tick, Cancel must
    // leave the record equal to this copy and the file exactly as it was written.
    const Settings before = s.settings;
    TfrmASCII dialog(s.settings, s.ini);
    AsciiControls c(dialog);
    ASSERT_TRUE(c.Complete());
    c.list->item(0)->setSelected(true);
    c.remove->click();
    c.extension->setText("*.LOG");
    c.add->click();
    c.noExtensions->setChecked(true);
    c.cancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(s.settings, before);
    EXPECT_EQ(s.dir.Read("quillon.ini"), kIni);
}

}  // namespace
}  // namespace quillon::test
