#include "session/IdleCounter.h"

#include <algorithm>
#include <cstdio>

namespace quillon {

bool TIdleCounter::Tick(bool keepAliveOn, int intervalSeconds, bool sessionCanSend) {
    ++seconds_;
    // An interval of 0 or less in a hand-edited settings file means as often as the timer ticks,
    // never on every loop turn.
    if (!keepAliveOn || !sessionCanSend || seconds_ < std::max(intervalSeconds, 1)) return false;
    seconds_ = 0;
    return true;
}

std::string TIdleCounter::Text() const {
    char text[32];
    std::snprintf(text, sizeof text, "空闲 (%.2d:%.2d)", (seconds_ % 3600) / 60, seconds_ % 60);
    return text;
}

}  // namespace quillon
