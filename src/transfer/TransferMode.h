#pragma once
// Which mode a file travels in: the switch of the status bar decides, and in automatic mode the
// ASCII masks decide by the file's extension.
#include <string>
#include <string_view>
#include <vector>

#include "net/FtpTypes.h"

namespace quillon {

class TFTPclient;
struct Settings;

inline constexpr const char* kModeAscii = "ASCII";
inline constexpr const char* kModeBinary = "二进制";
inline constexpr const char* kModeAuto = "自动";
inline constexpr const char* kTransferModeHint = "传输模式(点击此处更改)";

struct TAsciiRules {
    std::vector<std::string> masks;
    bool asciiNoExtensions = false;  // names without an extension travel as ASCII
};

TTransferType TransferModeFor(std::string_view path, std::string_view switchText,
                              const TAsciiRules& rules);
// Sets the client's TransferMode for the file named by path.
void SetTransferModeFor(TFTPclient& client, std::string_view path, std::string_view switchText,
                        const Settings& settings);

// A click on the switch: "自动" -> "ASCII" -> "二进制" -> "自动". An unknown text starts over at
// "自动".
std::string NextTransferModeText(std::string_view current);
// The switch text of a stored mode: 0 ASCII, 1 binary, 2 automatic (3, the user's default, also
// selects automatic). Anything else: automatic.
std::string TransferModeText(int mode);
// The stored number of a switch text (the inverse of TransferModeText).
int TransferModeNumber(std::string_view text);
// The switch text the commands "ASCII", "BINARY" and "AUTO" (any letter case) set; empty for any
// other word.
std::string TransferModeTextForCommand(std::string_view command);

}  // namespace quillon
