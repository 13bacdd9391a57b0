/*
 * Checks the helpers that build status texts. Connection status is chosen by a numeric code with
 * an optional host, port and attempt number, ampersands are doubled, and the transfer-complete
 * line is formatted under a fixed test locale.
 */
#include <gtest/gtest.h>

#include "platform/Locale.h"
#include "session/StatusTexts.h"

namespace quillon::test {
namespace {

TEST(StatusTexts, ConnectionStatusTable) {
    EXPECT_EQ(ConnectionStatusText(0).text, "没有连接");
    EXPECT_EQ(ConnectionStatusText(1, "ftp.example.org").text, "解析 ftp.example.org");
    EXPECT_EQ(ConnectionStatusText(2, "h", 2121, 2).text, "连接到 h:2121 (#2)");
    EXPECT_EQ(ConnectionStatusText(3, "h", 21).text, "连接到 h:21");
    EXPECT_EQ(ConnectionStatusText(13).text, "空闲 (00:00)");
    EXPECT_EQ(ConnectionStatusText(16).text, "服务器断开.正尝试重新连接...");
    // A code that changes nothing, such as 12 or an unknown 99, reports changes as false instead
    // of giving a text.
    EXPECT_FALSE(ConnectionStatusText(12).changes) << "12 leaves the panel as it was";
    EXPECT_FALSE(ConnectionStatusText(99).changes);
}

TEST(StatusTexts, AmpersandsAreDoubled) {
    EXPECT_EQ(EscapeAmpersands("R&D & more"), "R&&D && more");
    EXPECT_EQ(EscapeAmpersands(""), "");
}

TEST(StatusTexts, TransferCompleteLine) {
    // The test locale is set first so the thousands separator and the decimal point in the
    // expected lines are fixed.
    SetCurrentLocale(LocaleFormats::TestLocale());
    // 10240 bytes over 2000 ms is 5120 bytes per second, shown as 5.12 KB/s (1000 bytes to a KB),
    // or as 5120.00 cps when the last flag is true. For 5 bytes in 0 ms, the time is taken as 1
    // ms, which gives 5000 bytes per second, or 5.00 KB/s.
    EXPECT_EQ(TransferCompleteText("传输完成:", 10240, 2000, false),
              "传输完成: 10,240 字节 共 2.000 秒 (5.12 KB/s)");
    EXPECT_EQ(TransferCompleteText("传输完成:", 10240, 2000, true),
              "传输完成: 10,240 字节 共 2.000 秒 (5120.00 cps)");
    EXPECT_EQ(TransferCompleteText("传输完成:", 5, 0, false),
              "传输完成: 5 字节 共 0.000 秒 (5.00 KB/s)")
        << "0 ms counts as 1 ms for the rate";
}

}  // namespace
}  // namespace quillon::test
