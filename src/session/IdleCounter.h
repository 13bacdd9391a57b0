#pragma once
// The idle counter of a session: the seconds since it became idle or since its last keep-alive,
// as the status bar shows them, and when the next keep-alive is due.
#include <string>

namespace quillon {

class TIdleCounter {
  public:
    void Reset() { seconds_ = 0; }
    // One second more. True when a keep-alive is to be sent now (the count then starts again):
    // the switch is on, intervalSeconds have passed and the session can take a command.
    bool Tick(bool keepAliveOn, int intervalSeconds, bool sessionCanSend);
    // "空闲 (mm:ss)"; the minutes wrap after 59:59.
    std::string Text() const;
    int Seconds() const { return seconds_; }

  private:
    int seconds_ = 0;
};

}  // namespace quillon
