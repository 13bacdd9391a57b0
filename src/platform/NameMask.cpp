/*
 * Matches a name against a wildcard mask, where '*' spans any run of bytes and '?' exactly one
 * byte, comparing letters exactly or ignoring ASCII case.
 */
#include "platform/NameMask.h"

#include "platform/Text.h"

namespace quillon {

bool MatchesMask(std::string_view name, std::string_view mask, MaskCase caseRule) {
    if (mask == "*.*") mask = "*";
    auto same = [caseRule](char a, char b) {
        return caseRule == MaskCase::Sensitive ? a == b : ToUpperAscii(a) == ToUpperAscii(b);
    };
    // Greedy matching with one backtrack point: linear in practice, never exponential.
    size_t n = 0, m = 0;
    size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == '?' || same(mask[m], name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::string_view::npos) {
            // On a mismatch, the last star takes one more byte and matching resumes after it;
            // "a*c" against "abxc" retries at "x" and then at "c".
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

}  // namespace quillon
