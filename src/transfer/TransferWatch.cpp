/*
 * Checks a transfer once per second. The hang timeout takes precedence over stall protection, and
 * with stall protection a packet count that has not grown for more than packetTimeoutSeconds asks
 * for a reconnect.
 */
#include "transfer/TransferWatch.h"

namespace quillon {

TWatchVerdict TTransferWatch::Check(const TWatchInput& in) {
    if (in.waitingForFinalReply && in.msSinceDataActivity > in.hangTimeoutMs)
        return TWatchVerdict::FileFinished;
    if (!in.stallProtection) return TWatchVerdict::Carry;
    if (in.packetCount > lastPackets_) {
        lastPackets_ = in.packetCount;
        lastChange_ = in.seconds;
        return TWatchVerdict::Carry;
    }
    if (lastChange_ + in.packetTimeoutSeconds < in.seconds) return TWatchVerdict::Reconnect;
    return TWatchVerdict::Carry;
}

}  // namespace quillon
