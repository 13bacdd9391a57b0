#pragma once
// Wildcard name masks ("*" any run of bytes, "?" exactly one byte), used by filters, the skip list,
// ASCII masks and group selection. A mask "*.*" matches every name, as "*" does.
#include <string_view>

namespace quillon {

enum class MaskCase { Sensitive, Insensitive };

bool MatchesMask(std::string_view name, std::string_view mask, MaskCase caseRule);

}  // namespace quillon
