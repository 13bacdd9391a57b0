// The progress shown once per second of a transfer, from the figures of the client and the queue.
#include <gtest/gtest.h>

#include "transfer/TransferProgress.h"

namespace quillon::test {
namespace {

TEST(TransferProgress, ShownFiguresForTheTypicalStates) {
    // The input figures as these rows use them: seconds elapsed, bytes this run, bytes there
    // before, file size, bytes of the queue in all, further files, and a flag for bytes per
    // second. In the resumed row, 800,000 of 1,000,000 makes 80%. 200,000 in 10 s is 20,000 B/s,
    // or 19.53 KB/s at 1024, and the 200,000 left take 10 s. In the long row, 1,000 B/s over
    // 3,725,000 left in the file and 11,175,000 left in the queue gives 01:02:05 and 03:06:15. The
    // file count is the further files plus one.
    struct Case {
        const char* name;
        TProgressInput input;
        TProgressView expected;
    } cases[] = {
        {"the first second shows nothing but the title",
         {0, 5000, 0, 100000, 100000, 0, false},
         {"", false, 0, "", "", "FTP - 1 文件 (--:--:--)"}},
        {"a resumed download: 600,000 of 1,000,000 before, 200,000 more in 10 s",
         {10, 200000, 600000, 1000000, 1000000, 0, false},
         {"逝去:00:00:10", true, 80, "800,000 (19.53 KB/s)", "剩余:00:00:10",
          "FTP - 1 文件  (00:00:10)"}},
        {"the same in bytes per second",
         {10, 200000, 600000, 1000000, 1000000, 0, true},
         {"逝去:00:00:10", true, 80, "800,000 (20000 cps)", "剩余:00:00:10",
          "FTP - 1 文件  (00:00:10)"}},
        {"nothing left in the queue's bytes: no estimate",
         {10, 200000, 600000, 1000000, 0, 0, false},
         {"逝去:00:00:10", true, 0, "800,000 (19.53 KB/s)", "", "FTP - 1 文件 (--:--:--)"}},
        {"no byte yet after a second",
         {1, 0, 0, 1000, 1000, 2, false},
         {"逝去:00:00:01", false, 0, "", "", "FTP - 3 文件 (--:--:--)"}},
        {"an hour and more, several files behind",
         {3725, 3725000, 0, 7450000, 14900000, 4, false},
         {"逝去:01:02:05", true, 50, "3,725,000 (0.98 KB/s)", "剩余:01:02:05",
          "FTP - 5 文件  (03:06:15)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComputeProgress(c.input, LocaleFormats::TestLocale()), c.expected);
    }
}

TEST(TransferProgress, FilesTextAndClock) {
    EXPECT_EQ(FilesText(1), "1 文件");
    EXPECT_EQ(FilesText(0), "0 文件");
    EXPECT_EQ(FilesText(12), "12 文件");
    // ClockText takes seconds and does not wrap the hours: 360,000 s is 100 hours.
    EXPECT_EQ(ClockText(0), "00:00:00");
    EXPECT_EQ(ClockText(360000), "100:00:00");
}

}  // namespace
}  // namespace quillon::test
