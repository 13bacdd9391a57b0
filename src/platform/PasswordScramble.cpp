/*
 * Converts passwords to the stored form and back. ScramblePassword writes the marker, then each
 * byte shifted by 21 followed by a filler byte from a source; UnscramblePassword keeps every
 * second byte after the marker and shifts it back.
 */
#include "platform/PasswordScramble.h"

#include <random>

namespace quillon {

namespace {
char FillerFrom(unsigned raw) {
    // 49 usable values: 50..99 without 58.
    unsigned value = 50 + raw % 49;
    // Skips 58: raw 8 gives 58, which becomes 59, and raw 48 gives 98, which becomes 99.
    if (value >= 58) ++value;
    return static_cast<char>(value);
}
}  // namespace

std::string ScramblePassword(std::string_view password,
                             const std::function<unsigned()>& fillerSource) {
    std::string out;
    out.reserve(1 + password.size() * 2);
    out.push_back(kScrambleMarker);
    for (char c : password) {
        out.push_back(static_cast<char>((static_cast<unsigned char>(c) + 21) & 0xFF));
        out.push_back(FillerFrom(fillerSource()));
    }
    return out;
}

std::string ScramblePassword(std::string_view password) {
    std::random_device seed;
    std::minstd_rand generator(seed());
    return ScramblePassword(password, [&generator] { return static_cast<unsigned>(generator()); });
}

std::string UnscramblePassword(std::string_view scrambled) {
    std::string out;
    out.reserve(scrambled.size() / 2);
    // Starts at index 1 to pass over the marker, which is not checked.
    for (size_t i = 1; i < scrambled.size(); i += 2) {
        out.push_back(
            static_cast<char>((static_cast<unsigned char>(scrambled[i]) + 256 - 21) & 0xFF));
    }
    return out;
}

}  // namespace quillon
