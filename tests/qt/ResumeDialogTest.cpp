// The duplicate dialog: its texts, its answers, the rename prompt and the countdown.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "gui/ResumeDialog.h"
#include "qt/DialogControls.h"
#include "transfer/DuplicateDialog.h"

namespace quillon::test {
namespace {

// Builds the facts of a download duplicate. DuplicateFileLine's first argument picks which side a
// line names: true for the source, false for the target. renameFrom seeds the rename prompt.
// countdown controls whether the timer is shown, and resume whether the Resume button is enabled.
TDuplicateFacts Download(bool countdown, bool resume) {
    TDuplicateFacts facts;
    facts.name = "a.bin";
    facts.sourceLine = DuplicateFileLine(true, "1,024", "12/13/26 3:04 AM");
    facts.targetLine = DuplicateFileLine(false, "512", "12/12/26 9:00 PM");
    facts.renameFrom = "/home/u/a.bin";
    facts.resumeSupported = resume;
    facts.countdown = countdown;
    return facts;
}

TEST(ResumeDialog, TextsOfBothSides) {
    TfrmResume dialog(Download(false, true));
    EXPECT_EQ(dialog.windowTitle(), Utf8("重复文件查找"));
    EXPECT_EQ(Find<QLabel>(dialog, "lblDuplicate")->text(), Utf8("重复的本地文件:a.bin"));
    EXPECT_EQ(Find<QLabel>(dialog, "lblTop")->text(), Utf8("远程文件:1,024 字节,12/13/26 3:04 AM"));
    EXPECT_EQ(Find<QLabel>(dialog, "lblBottom")->text(),
              Utf8("本地文件:512 字节,12/12/26 9:00 PM"));
    // With countdown false, the timer label stays hidden.
    EXPECT_TRUE(Find<QLabel>(dialog, "lblTimer")->isHidden());
    // The headline's side follows its flag, so true gives the other side's wording than the dialog
    // above shows.
    EXPECT_EQ(DuplicateHeadline(true, "b"), "重复的远程文件:b");
}

// A server names its files as it likes; markup in a name stays text.
TEST(ResumeDialog, AFileNameWithMarkupIsShownAsText) {
    TDuplicateFacts facts = Download(false, true);
    facts.name = "<b>big</b><img src=x>";
    TfrmResume dialog(facts);
    QLabel* label = Find<QLabel>(dialog, "lblDuplicate");
    // The PlainText format keeps Qt from rendering the tags, so the name appears verbatim after
    // the headline's prefix.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), Utf8("重复的本地文件:<b>big</b><img src=x>"));
}

TEST(ResumeDialog, EachButtonGivesItsAnswer) {
    struct Case {
        const char* button;
        TDuplicateChoice choice;
        // AnswerForAll gives 1 for SkipAll, 2 for OverwriteAll and 0 for every other choice in
        // this table.
        int forAll;
    } cases[] = {
        {"btnOverwrite", TDuplicateChoice::Overwrite, 0},
        {"btnResume", TDuplicateChoice::Resume, 0},
        {"btnSkip", TDuplicateChoice::Skip, 0},
        {"btnSkipAll", TDuplicateChoice::SkipAll, 1},
        {"btnOverwriteAll", TDuplicateChoice::OverwriteAll, 2},
        {"btnCancel", TDuplicateChoice::Cancel, 0},
    };
    for (const Case& c : cases) {
        TfrmResume dialog(Download(false, true));
        Find<QPushButton>(dialog, c.button)->click();
        EXPECT_EQ(dialog.Choice(), c.choice) << c.button;
        EXPECT_EQ(AnswerForAll(dialog.Choice()), c.forAll) << c.button;
    }
    // With resumeSupported false, the Resume button is disabled.
    TfrmResume noRest(Download(false, false));
    EXPECT_FALSE(Find<QPushButton>(noRest, "btnResume")->isEnabled())
        << "resume needs a server that supports it";
}

TEST(ResumeDialog, RenameAsksAndACancelledPromptReturnsToTheDialog) {
    TfrmResume dialog(Download(true, true));
    int finished = 0;
    QObject::connect(&dialog, &QDialog::finished, [&] { ++finished; });
    std::vector<std::string> asked;
    std::optional<std::string> answer;
    // The asker records each initial name and returns whatever answer holds at call time. An empty
    // optional acts as a cancelled prompt.
    dialog.SetNameAsker([&](const std::string& initial) {
        asked.push_back(initial);
        return answer;
    });
    // On the first click the answer is still empty, so the dialog stays open and the timer label
    // is hidden.
    Find<QPushButton>(dialog, "btnRename")->click();
    EXPECT_EQ(asked, std::vector<std::string>{"/home/u/a.bin"});
    EXPECT_EQ(finished, 0) << "still open after a cancelled prompt";
    EXPECT_TRUE(Find<QLabel>(dialog, "lblTimer")->isHidden()) << "the countdown stopped";
    // The second click has a name to return, so the dialog finishes once, with Rename and that
    // name.
    answer = "/home/u/a (2).bin";
    Find<QPushButton>(dialog, "btnRename")->click();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(dialog.Choice(), TDuplicateChoice::Rename);
    EXPECT_EQ(dialog.NewName(), "/home/u/a (2).bin");
}

TEST(ResumeDialog, TheCountdownAnswersOverwriteAfterThirtySeconds) {
    TfrmResume dialog(Download(true, true));
    int finished = 0;
    QObject::connect(&dialog, &QDialog::finished, [&] { ++finished; });
    QLabel* timer = Find<QLabel>(dialog, "lblTimer");
    EXPECT_FALSE(timer->isHidden());
    // The count starts at 30 and each Tick lowers it by one. After 30 ticks the label reads 0 and
    // the dialog is still open.
    EXPECT_EQ(timer->text(), Utf8("计时直到默认: 30"));
    dialog.Tick();
    EXPECT_EQ(timer->text(), Utf8("计时直到默认:29"));
    for (int tick = 2; tick <= 30; ++tick) dialog.Tick();
    EXPECT_EQ(timer->text(), Utf8("计时直到默认:0"));
    EXPECT_EQ(finished, 0) << "no answer before the 31st tick";
    // The 31st tick, with the count already at 0, finishes the dialog as Overwrite and Accepted.
    dialog.Tick();
    EXPECT_EQ(dialog.Choice(), TDuplicateChoice::Overwrite);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace quillon::test
