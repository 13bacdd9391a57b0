/*
 * Builds the fixed texts for the log and the status bar. The texts are a log colour by number, a
 * connection status by number (with a flag for unknown numbers), the line that ends a transfer,
 * and the text for a refused login. The functions share no state. StatusReporting picks the
 * numbers and passes in the engine's values.
 */
#include "session/StatusTexts.h"

#include "platform/Locale.h"

namespace quillon {

TColor LogTColor(int colour) {
    static constexpr TColor kColours[] = {clWindowText, Rgb(0, 128, 0), Rgb(0, 0, 128),
                                          Rgb(255, 0, 0)};
    // Colours outside 0 to 3 fall back to the first entry, so 7 gives clWindowText.
    return kColours[colour >= 0 && colour <= 3 ? colour : 0];
}

StatusText ConnectionStatusText(int number, std::string_view server, int port,
                                std::int64_t attempt) {
    std::string text;
    switch (number) {
        case 0:
            text = "没有连接";
            break;
        case 1:
            text = "解析 ";
            text += server;
            break;
        case 2:
        case 3:
            text = "连接到 ";
            text += server;
            text += ":";
            text += std::to_string(port);
            // Only number 2 adds the attempt: server "h", port 21, attempt 3 gives "连接到 h:21
            // (#3)".
            if (number == 2) {
                text += " (#";
                text += std::to_string(attempt);
                text += ")";
            }
            break;
        case 4:
            text = "登录到";
            break;
        case 5:
            text = "刷新目录";
            break;
        case 6:
            text = "更改目录";
            break;
        case 7:
            text = "删除文件";
            break;
        case 8:
            text = "连接尝试超时";
            break;
        case 9:
            text = "从服务器断开";
            break;
        case 10:
            text = "连接到代理服务器";
            break;
        case 11:
            text = "代理服务器已连接:正等待登录主机";
            break;
        case 13:
            text = "空闲 (00:00)";
            break;
        case 14:
            text = "服务器断开.";
            break;
        case 15:
            text = "连接丢失. 请等待 60 秒与外部同步";
            break;
        case 16:
            text = "服务器断开.正尝试重新连接...";
            break;
        // Any other number, such as 12, reports no change, so the caller leaves the panel as it
        // is.
        default:
            return StatusText{false, {}};
    }
    return StatusText{true, text};
}

std::string TransferCompleteText(std::string_view addinfo, std::int64_t bytes,
                                 std::uint32_t elapsedMs, bool showCps) {
    // A zero elapsed time is counted as 1 ms for the rates only, so the division is never by zero;
    // the seconds shown still use the real value.
    std::uint32_t ms = elapsedMs == 0 ? 1 : elapsedMs;
    std::string line(addinfo);
    line += " ";
    line += FormatThousands(bytes);
    line += " 字节 共 ";
    line += FormatFixed(elapsedMs / 1000.0, 3);
    line += " 秒 (";
    if (showCps) {
        // For 2048 bytes in 500 ms, cps is 2048 / 500 × 1000 = 4096.00, while the other branch
        // shows bytes per millisecond, 4.096, to two decimals, as KB/s.
        line += FormatFixed(static_cast<double>(bytes) / ms * 1000.0, 2);
        line += " cps)";
    } else {
        line += FormatFixed(static_cast<double>(bytes) / ms, 2);
        line += " KB/s)";
    }
    return line;
}

// The server's reply follows a fixed prefix unchanged; fiConnectFailed uses this text both for its
// log line and for its message box.
std::string LoginRefusedText(std::string_view reply) {
    std::string text = "登录被服务器拒绝: ";
    text += reply;
    return text;
}

}  // namespace quillon
