#pragma once
#include <string>
#include <string_view>

namespace quillon {

// Upper case for the ASCII letters only: extensions and masks compare this way, and bytes of
// other scripts stay as they are.
std::string AsciiUpper(std::string_view text);

}  // namespace quillon
