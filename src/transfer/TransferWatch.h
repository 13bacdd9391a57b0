#pragma once
// The watch kept over a running transfer once per second: a transfer whose data has ended but
// whose final reply does not come counts as finished, and (with stall protection) a transfer that
// receives nothing for too long is given up so the connection can be rebuilt and resumed.
#include <cstdint>

namespace quillon {

enum class TWatchVerdict { Carry, FileFinished, Reconnect };

struct TWatchInput {
    std::uint32_t seconds = 0;          // since the file's data connection
    bool waitingForFinalReply = false;  // transfer command sent, data done, final reply not yet
    std::uint32_t msSinceDataActivity = 0;
    std::uint32_t hangTimeoutMs = 3000;       // "HangTimeout"
    bool stallProtection = false;             // "StallProtection"
    std::int64_t packetCount = 0;             // the client's packets of this file so far
    std::uint32_t packetTimeoutSeconds = 60;  // "PacketTimeout"
};

class TTransferWatch {
  public:
    // A new file: nothing seen yet.
    void Reset() { *this = TTransferWatch{}; }
    TWatchVerdict Check(const TWatchInput& input);

  private:
    std::int64_t lastPackets_ = 0;
    std::uint32_t lastChange_ = 0;
};

}  // namespace quillon
