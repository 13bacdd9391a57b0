/*
 * Reads the text as a whole number first and only then digit by digit, so "-5" stays -5 rather
 * than 5.
 */
#include "platform/SizeText.h"

#include <string>

#include "platform/Text.h"

namespace quillon {

std::int64_t SizeTextToNumber(std::string_view text) {
    if (auto direct = ParseInt64(text)) return *direct;
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits.push_back(c);
    if (auto stripped = ParseInt64(digits)) return *stripped;
    return 0;
}

}  // namespace quillon
