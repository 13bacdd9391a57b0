/*
 * Turns a stored password value back into the password, unscrambling only marked values.
 */
#include "settings/StoredPassword.h"

#include "platform/PasswordScramble.h"

namespace quillon {

std::string PasswordFromStored(std::string_view stored) {
    if (stored.empty() || stored.front() != kScrambleMarker) return std::string(stored);
    return UnscramblePassword(stored);
}

}  // namespace quillon
