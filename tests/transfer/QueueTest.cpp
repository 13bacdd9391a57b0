/*
 * Tests TTransferQueue: deleting and reordering selected rows, moving and dragging single rows,
 * editing targets and refusing entries a queue file could not store, plus size totals and menu
 * state. Queues come from LetterQueue, so each order reads as a word. Where a case says running,
 * row 0 is the entry in progress: it keeps its place and its target, and stays selected if it was.
 */
#include "transfer/Queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QueueHelpers.h"
#include "transfer/QueueMenuState.h"
#include "transfer/QueueTotals.h"

namespace quillon::test {
namespace {

// One table row: the letters, the selected indices, whether row 0 is in progress, the expected
// order and the selection afterwards.
struct ReorderCase {
    const char* rows;
    std::vector<size_t> selected;
    bool running;
    const char* order;
    std::vector<size_t> selectedAfter;
};

void Check(const TTransferQueue& queue, const ReorderCase& c) {
    EXPECT_EQ(Letters(queue), c.order);
    EXPECT_EQ(queue.SelectedRows(), c.selectedAfter);
}

// "abcd" with rows 1 and 3 selected while running gives "ac"; selecting only row 0 while running
// removes nothing and keeps it selected.
TEST(QueueDelete, RemovesSelectedRowsButNeverTheEntryInProgress) {
    const ReorderCase cases[] = {
        {"abcd", {0, 1, 2, 3}, true, "a", {0}}, {"abcd", {0, 1, 2, 3}, false, "", {}},
        {"abcd", {1, 3}, true, "ac", {}},       {"abcd", {0}, true, "abcd", {0}},
        {"abcd", {0, 2}, false, "bd", {}},      {"abcd", {}, false, "abcd", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " running=" << c.running);
        TTransferQueue queue = LetterQueue(c.rows, c.selected);
        queue.DeleteSelected(c.running);
        Check(queue, c);
    }
}

// While running, selected rows go just below row 0: "abcde" with 2 and 4 gives "acebd", but
// "ceabd" when idle. Selecting every row when idle leaves the order as it was.
TEST(QueueMoveTop, SelectedRowsGoUpInTheirOrderBelowTheEntryInProgress) {
    const ReorderCase cases[] = {
        {"abcde", {2, 4}, false, "ceabd", {}},
        {"abcde", {2, 4}, true, "acebd", {}},
        {"abcde", {0, 2}, false, "acbde", {}},
        {"abcde", {0, 3}, true, "adbce", {0}},
        {"abcde", {0, 1, 2, 3, 4}, false, "abcde", {}},
        {"abcde", {}, false, "abcde", {}},
        {"a", {0}, true, "a", {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " running=" << c.running);
        TTransferQueue queue = LetterQueue(c.rows, c.selected);
        queue.MoveSelectedToTop(c.running);
        Check(queue, c);
    }
}

// With rows 0 and 2 selected while running, "a" stays first and only "c" moves, giving "abdec".
TEST(QueueMoveBottom, SelectedRowsGoDownInTheirOrderAndEndUnselected) {
    const ReorderCase cases[] = {
        {"abcde", {0, 1, 2, 3, 4}, false, "abcde", {}},
        {"abcde", {0, 1, 2, 3, 4}, true, "abcde", {0}},
        {"abcde", {0, 2}, false, "bdeac", {}},
        {"abcde", {0, 2}, true, "abdec", {0}},
        {"abcde", {1, 4}, false, "acdbe", {}},
        {"", {}, true, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " running=" << c.running);
        TTransferQueue queue = LetterQueue(c.rows, c.selected);
        queue.MoveSelectedToBottom(c.running);
        Check(queue, c);
    }
}

// A copy goes in before row to, which may equal the row count to mean the end, then the original
// is removed: moving 0 to 3 gives "abcade" then "bcade". A from of 2 with to 2 or 3 changes
// nothing, and a from past the end is ignored.
TEST(QueueMoveEntry, InsertsTheCopyBeforeTheGivenRowThenDropsTheOriginal) {
    struct Case {
        size_t from, to;
        const char* order;
    } cases[] = {
        {0, 3, "bcade"}, {4, 0, "eabcd"}, {1, 5, "acdeb"},
        {2, 2, "abcde"}, {2, 3, "abcde"}, {7, 0, "abcde"},
    };
    for (const auto& c : cases) {
        TTransferQueue queue = LetterQueue("abcde", {c.from});
        queue.MoveQueueEntry(c.from, c.to);
        EXPECT_EQ(Letters(queue), c.order) << c.from << "->" << c.to;
    }
    TTransferQueue queue = LetterQueue("abc", {0});
    queue.MoveQueueEntry(0, 2);
    EXPECT_EQ(queue.SelectedCount(), 0u) << "the moved copy is not selected";
}

// DragRow returns whether the drop was allowed; 1 onto 3 gives "acdbe". While running, row 0 can
// neither be dragged nor dropped onto, and dropping on the same row or past the end is refused
// with no change.
TEST(QueueDrag, TheRowLandsWhereItWasDroppedExceptOnOrFromTheEntryInProgress) {
    struct Case {
        size_t from, onto;
        bool running;
        bool allowed;
        const char* order;
    } cases[] = {
        {1, 3, false, true, "acdbe"}, {3, 1, false, true, "adbce"},  {2, 0, false, true, "cabde"},
        {0, 4, false, true, "bcdea"}, {0, 2, true, false, "abcde"},  {2, 0, true, false, "abcde"},
        {2, 1, true, true, "acbde"},  {2, 2, false, false, "abcde"}, {4, 9, false, false, "abcde"},
    };
    for (const auto& c : cases) {
        TTransferQueue queue = LetterQueue("abcde", {c.from});
        EXPECT_EQ(queue.DragRow(c.from, c.onto, c.running), c.allowed)
            << c.from << "->" << c.onto << " running=" << c.running;
        EXPECT_EQ(Letters(queue), c.order) << c.from << "->" << c.onto;
    }
}

// TargetToEdit offers the first selected target; the typed text gets a trailing slash for the
// folder entry and is taken as typed for the file.
TEST(QueueEditTarget, FoldersGetASeparatorFilesTakeTheTextAsTyped) {
    TTransferQueue queue;
    queue.Add({qkFolderDownload, "/pub/docs", "", "/home/u/docs/"});
    queue.Add({qkFileDownload, "/pub/a.txt", "12", "/home/u/a.txt"});
    queue.SelectOnly({0, 1});
    EXPECT_EQ(queue.TargetToEdit(), "/home/u/docs/");

    std::string refusal;
    ASSERT_TRUE(queue.SetSelectedTargets("/tmp/x", false, refusal));
    EXPECT_EQ(queue[0].Target, "/tmp/x/");
    EXPECT_EQ(queue[1].Target, "/tmp/x");
    EXPECT_TRUE(refusal.empty());
}

// A selection including row 0 while running locks the targets, and the whole edit is refused, so
// row 2 keeps its target too.
TEST(QueueEditTarget, TheEntryInProgressKeepsItsTarget) {
    TTransferQueue queue = LetterQueue("abc", {0, 2});
    EXPECT_TRUE(queue.TargetLocked(true));
    EXPECT_FALSE(queue.TargetLocked(false));
    std::string refusal;
    EXPECT_FALSE(queue.SetSelectedTargets("/elsewhere", true, refusal));
    EXPECT_EQ(queue[0].Target, "/home/u/a");
    EXPECT_EQ(queue[2].Target, "/home/u/c");
    EXPECT_STREQ(kTargetInProgressMessage, "当一个文件正在传输时你不能更改其目标.");

    queue.SelectOnly({1, 2});
    EXPECT_FALSE(queue.TargetLocked(true));
    EXPECT_TRUE(queue.SetSelectedTargets("/elsewhere", true, refusal));
    EXPECT_EQ(queue[1].Target, "/elsewhere");
}

// A target with a line break is refused for every selected row; the refusal names a source, here
// "/pub/a".
TEST(QueueEditTarget, ATargetNoFileCouldHoldIsRefusedAndChangesNothing) {
    TTransferQueue queue = LetterQueue("ab", {0, 1});
    std::string refusal;
    EXPECT_FALSE(queue.SetSelectedTargets("/tmp/x\ny", false, refusal));
    EXPECT_NE(refusal.find("/pub/a"), std::string::npos) << refusal;
    EXPECT_EQ(queue[0].Target, "/home/u/a");
    EXPECT_EQ(queue[1].Target, "/home/u/b");
}

// Refused: a CR, a line break or byte 0x01 in source or target, a quote and a comma in one name,
// and the root path "/"; a quote alone or a comma alone is accepted.
TEST(QueueAdd, RefusesEntriesThatAQueueFileWouldChange) {
    const TQueueEntry refused[] = {
        {qkFileDownload, "/pub/a\rb", "1", "/home/u/ab"},
        {qkFileDownload, "/pub/a\nb", "1", "/home/u/ab"},
        {qkFileUpload,
         "/home/u/a\x01"
         "b",
         "1", "/pub/ab"},
        {qkFileUpload, "/home/u/ab", "1",
         "/pub/a\x01"
         "b"},
        {qkFileDownload, "/pub/say \"hi\",all", "1", "/home/u/x"},
        {qkFileDownload, "/pub/x", "1", "/home/u/say \"hi\",all"},
        {qkFileDownload, "/", "", "/"},
    };
    for (const auto& entry : refused) {
        TTransferQueue queue;
        auto refusal = queue.Add(entry);
        ASSERT_TRUE(refusal.has_value()) << entry.Source;
        EXPECT_NE(refusal->find(entry.Source), std::string::npos) << *refusal;
        EXPECT_TRUE(queue.Empty());
    }
    const TQueueEntry accepted[] = {
        {qkFileDownload, "/pub/say \"hi\"", "1", "/home/u/say \"hi\""},
        {qkFileDownload, "/pub/a,b", "1,234", "/home/u/a,b"},
        {qkFolderUpload, "/home/u/文档 新", "", "/pub/文档 新/"},
    };
    for (const auto& entry : accepted) {
        TTransferQueue queue;
        EXPECT_FALSE(queue.Add(entry).has_value()) << entry.Source;
        EXPECT_EQ(queue.Entries(), std::vector<TQueueEntry>{entry});
    }
}

// Image keys follow kind numbers 0 to 3; numbers outside that range give no kind.
TEST(QueueEntryKinds, ImagesFollowTheKindOrder) {
    EXPECT_EQ(QueueKindImageKey(qkFolderDownload), "FD");
    EXPECT_EQ(QueueKindImageKey(qkFileDownload), "ID");
    EXPECT_EQ(QueueKindImageKey(qkFolderUpload), "FU");
    EXPECT_EQ(QueueKindImageKey(qkFileUpload), "IU");
    EXPECT_FALSE(QueueKindFromNumber(4).has_value());
    EXPECT_FALSE(QueueKindFromNumber(-1).has_value());
    EXPECT_EQ(QueueKindFromNumber(2), qkFolderUpload);
}

// Bytes are 1,234 plus 1,000,000; "<DIR>" and the 20-digit size still count as files but add no
// bytes. Four files leave 3, and an empty list leaves 0.
TEST(QueueTotalsTest, FilesCountTheirSizesFoldersOnlyTheirNumber) {
    LocaleFormats fmt = LocaleFormats::TestLocale();
    std::vector<TQueueEntry> entries = {
        {qkFileDownload, "/a", "1,234", "/x/a"},
        {qkFolderDownload, "/d", "", "/x/d/"},
        {qkFileUpload, "/b", "1,000,000", "/y/b"},
        {qkFileUpload, "/c", "<DIR>", "/y/c"},
        {qkFolderUpload, "/e", "", "/y/e/"},
        {qkFileDownload, "/f", "99999999999999999999", "/x/f"},
    };
    QueueTotals totals = ComputeQueueTotals(entries, fmt);
    EXPECT_EQ(totals.totalBytes, 1001234);
    EXPECT_EQ(totals.files, 4);
    EXPECT_EQ(totals.filesLeft, 3);
    EXPECT_EQ(totals.folders, 2);
    EXPECT_EQ(ComputeQueueTotals({}, fmt).filesLeft, 0);

    EXPECT_EQ(QueueInformationText(totals, fmt),
              "队列概要:\n\n合计文件:4\n合计目录:2\n合计字节:1,001,234");
}

// With "." as the separator, "1,234" reads as 0, as does any text that is not digits and
// separators.
TEST(QueueTotalsTest, SizesReadWithTheLocaleSeparator) {
    LocaleFormats dots = LocaleFormats::TestLocale();
    dots.thousandsSeparator = ".";
    struct Case {
        const char* text;
        std::int64_t value;
    } cases[] = {{"1.234.567", 1234567}, {"1,234", 0}, {"", 0}, {"12 kB", 0}, {"42", 42}};
    for (const auto& c : cases) EXPECT_EQ(QueueSizeTextToNumber(c.text, dots), c.value) << c.text;
}

// Each input maps to eight flags; the first case, with 0 in its first field, expects every command
// off whatever the other fields.
TEST(QueueMenu, CommandsFollowTheSelectionAndTheRun) {
    struct Case {
        QueueMenuInput input;
        QueueMenuState state;
    } cases[] = {
        {{0, 0, false, true, true}, {}},
        {{3, 0, false, false, false}, {true, true, true, false, false, false, false, false}},
        {{3, 1, false, true, true}, {true, true, true, true, true, true, true, true}},
        {{3, 2, true, true, false}, {true, false, true, true, true, false, false, false}},
        {{3, 1, false, true, false}, {true, true, true, true, true, true, true, false}},
    };
    // Cases are told apart by index in the failure message.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ComputeQueueMenuState(cases[i].input), cases[i].state) << "case " << i;
}

}  // namespace
}  // namespace quillon::test
