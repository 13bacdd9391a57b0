#pragma once
// Millisecond tick counter, as an unsigned 32-bit value that wraps after about 49.7 days.
#include <cstdint>

namespace quillon {

// Milliseconds since an arbitrary start (monotonic clock), truncated to 32 bits.
std::uint32_t GetTickCount();

// Milliseconds between two tick counts. When the counter wrapped between them (start greater than
// current) the result is current + (4294967295 - start); stall detection relies on this exact rule.
constexpr std::uint32_t TickDiff(std::uint32_t start, std::uint32_t current) {
    if (start > current) return current + (UINT32_C(4294967295) - start);
    return current - start;
}

}  // namespace quillon
