// The once-a-second watch over a transfer: hung final replies and stalled data.
#include <gtest/gtest.h>

#include "transfer/TransferWatch.h"

namespace quillon::test {
namespace {

TEST(TransferWatch, AHungFinalReplyFinishesTheFile) {
    TTransferWatch watch;
    TWatchInput in;
    // While the final reply is awaited, more than 3000 ms without data activity counts as hung:
    // 3000 carries on and 3001 finishes the file.
    in.seconds = 5;
    in.waitingForFinalReply = true;
    in.msSinceDataActivity = 3000;
    EXPECT_EQ(watch.Check(in), TWatchVerdict::Carry) << "not past the hang timeout yet";
    in.msSinceDataActivity = 3001;
    EXPECT_EQ(watch.Check(in), TWatchVerdict::FileFinished);
    in.waitingForFinalReply = false;
    EXPECT_EQ(watch.Check(in), TWatchVerdict::Carry) << "data still running is no hang";
}

TEST(TransferWatch, StalledDataReconnectsOnlyWithStallProtection) {
    struct Step {
        std::uint32_t second;
        std::int64_t packets;
        TWatchVerdict verdict;
    };
    // The packet count is measured from the last second it changed. Unchanged from second 1 to 61
    // is 60 s and still carries on, the change at 62 restarts the count, and 123 is 61 s after
    // that, which reconnects.
    const Step steps[] = {
        {1, 10, TWatchVerdict::Carry},   {30, 10, TWatchVerdict::Carry},
        {61, 10, TWatchVerdict::Carry},  {62, 11, TWatchVerdict::Carry},
        {122, 11, TWatchVerdict::Carry}, {123, 11, TWatchVerdict::Reconnect},
    };
    TTransferWatch watch;
    TWatchInput in;
    in.stallProtection = true;
    for (const Step& step : steps) {
        in.seconds = step.second;
        in.packetCount = step.packets;
        EXPECT_EQ(watch.Check(in), step.verdict) << "second " << step.second;
    }
    in.stallProtection = false;
    in.seconds = 500;
    EXPECT_EQ(watch.Check(in), TWatchVerdict::Carry);
    // Reset drops the remembered count, so a new file is not measured against the stall of the old
    // one.
    watch.Reset();
    in.stallProtection = true;
    in.seconds = 2;
    in.packetCount = 0;
    EXPECT_EQ(watch.Check(in), TWatchVerdict::Carry) << "a new file starts afresh";
}

}  // namespace
}  // namespace quillon::test
