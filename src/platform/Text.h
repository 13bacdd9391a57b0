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

}  // namespace quillon
