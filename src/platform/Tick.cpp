/*
 * Steady-clock milliseconds, keeping only the low 32 bits so the count wraps as TickDiff expects.
 */
#include "platform/Tick.h"

#include <chrono>

namespace quillon {

std::uint32_t GetTickCount() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<std::uint32_t>(ms);
}

}  // namespace quillon
