#pragma once
// The texts the session shows: the connection status of the status bar's first panel, log lines,
// and the line that closes a transfer.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Text.h"
#include "ui/ConsoleStore.h"

namespace quillon {

// Colours of log lines.
enum LogColour : int {
    lcHidden = -1,  // neither shown nor forwarded
    lcNormal = 0,
    lcCommand = 1,  // green: commands sent
    lcReply = 2,    // navy: lines received
    lcError = 3,    // red
};

// The console colour of a log colour (lcNormal for one out of range).
TColor LogTColor(int colour);

// Panel 0's text for a status number; number 12 (and unknown numbers) give no text, which leaves
// the panel as it was (nullopt-like: `changes` is false).
struct StatusText {
    bool changes = true;
    std::string text;
};
StatusText ConnectionStatusText(int number, std::string_view server = {}, int port = 0,
                                std::int64_t attempt = 0);

// The server refused the login for good (reply: its 5xx reply to USER, PASS or ACCT).
std::string LoginRefusedText(std::string_view reply);

// "传输完成: 10,240 字节 共 2.000 秒 (5.12 KB/s)" and the cps form; for the rate 0 ms counts as 1.
std::string TransferCompleteText(std::string_view addinfo, std::int64_t bytes,
                                 std::uint32_t elapsedMs, bool showCps);

}  // namespace quillon
