#pragma once
// The reversible scrambling of stored passwords (sites, proxy password, history, site-queue files).
// It only keeps passwords from being read at a glance; it is not encryption.
//
// Scrambled form: the byte 0x7F, then for each password byte b the byte (b + 21) mod 256 followed
// by one random filler byte. An empty password scrambles to 0x7F alone.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quillon {

inline constexpr char kScrambleMarker = '\x7f';

// Fillers are drawn from 50..99 but never ":" (58): history entries are split at colons.
std::string ScramblePassword(std::string_view password);
// Same, with the filler bytes taken from fillerSource (tests); each value is mapped into the range.
std::string ScramblePassword(std::string_view password,
                             const std::function<unsigned()>& fillerSource);

// Takes the bytes at 1-based positions 2, 4, 6, ... and subtracts 21 from each, modulo 256. Any
// filler is accepted, so files written by other versions read back.
std::string UnscramblePassword(std::string_view scrambled);

}  // namespace quillon
