#pragma once
#include <cstdint>
#include <string_view>

namespace quillon {

// A size as shown or listed, read as a number: the text as a decimal integer; failing that, the
// text with every non-digit dropped ("1,234" -> 1234, VMS "12/24" -> 1224); failing that too, 0.
std::int64_t SizeTextToNumber(std::string_view text);

}  // namespace quillon
