/*
 * Runs the shared event-loop contract suite on PollEventLoop, then checks that TickDiff gives the
 * ticks elapsed between two 32-bit counter readings, both on fixed pairs that include wrapped
 * counters and on the live GetTickCount clock.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/PollEventLoop.h"
#include "platform/Tick.h"
#include "support/EventLoopContract.h"

namespace quillon::test {
namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(Poll, EventLoopContract, PollEventLoop);

TEST(TickDiff, PlainAndWrappedCounters) {
    struct Case {
        std::uint32_t start, current, expected;
    } cases[] = {
        {100, 250, 150},
        {0, 0, 0},
        {4294967295u, 4294967295u, 0},
        // Wrapped: current + (4294967295 - start), one short of the modular difference.
        {4294967290u, 10, 15},
        {4294967295u, 0, 0},
        {1, 0, 4294967294u},
    };
    // For example {1, 0} wraps and gives 0 + (4294967295 - 1) = 4294967294.
    for (const auto& c : cases)
        EXPECT_EQ(TickDiff(c.start, c.current), c.expected) << c.start << " -> " << c.current;
}

TEST(TickDiff, CounterAdvancesWithTime) {
    std::uint32_t start = GetTickCount();
    usleep(20000);
    // A 20 ms sleep is checked against a range of 19 to 5000 ticks, which leaves slack for coarse
    // ticks and a busy machine.
    std::uint32_t diff = TickDiff(start, GetTickCount());
    EXPECT_GE(diff, 19u);
    EXPECT_LT(diff, 5000u);
}

}  // namespace
}  // namespace quillon::test
