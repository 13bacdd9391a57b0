#pragma once
// Byte-string helpers. Names and texts are kept as UTF-8 byte strings; letter case is folded for
// ASCII letters only, so multi-byte characters compare byte for byte.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

char ToUpperAscii(char c);
char ToLowerAscii(char c);
std::string UpperCaseAscii(std::string_view text);
std::string LowerCaseAscii(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);
// Negative, zero or positive like strcmp, ignoring ASCII letter case.
int CompareTextAscii(std::string_view a, std::string_view b);
bool StartsWithTextAscii(std::string_view text, std::string_view prefix);

// Strips blanks and control characters (bytes <= 32) from either end, as the system's Trim does.
std::string_view Trim(std::string_view text);
std::string_view TrimLeft(std::string_view text);
std::string_view TrimRight(std::string_view text);

// Whole-text decimal integer with an optional sign and surrounding blanks; nullopt when the text is
// not such a number or does not fit.
std::optional<std::int64_t> ParseInt64(std::string_view text);
std::optional<int> ParseInt32(std::string_view text);

// Text from a server made safe for a terminal, the way ls shows odd names there: control
// characters (C0, DEL and the C1 range U+0080 to U+009F) and bytes that are not UTF-8 become
// backslash escapes (\t, \n, \r or three octal digits), and a backslash is doubled, so nothing can
// move the cursor, retitle the window or hide text, and every name can still be told apart.
std::string EscapeForTerminal(std::string_view text);

// The whole text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view text);

// Menus, labels and the log take "&" for an accelerator: EscapeAmpersands doubles every "&" so a
// text shows as itself; UnescapeAmpersands turns each doubled "&" back into one.
std::string EscapeAmpersands(std::string_view text);
std::string UnescapeAmpersands(std::string_view text);

}  // namespace quillon
