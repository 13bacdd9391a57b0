#pragma once
// The login and end-of-transfer sounds. This desktop has one system sound, the beep, for the
// asterisk, beep, exclamation, question and stop choices alike; a WAV file plays without holding
// up the program, and one that cannot be played is a beep.
#include <QObject>
#include <QSoundEffect>
#include <string>

namespace quillon {

class TSoundPlayer {
  public:
    // choice: 0 none, 1-5 the system's sounds, 6 the WAV file.
    void Play(int choice, const std::string& wavFile);

  private:
    QSoundEffect effect_;
};

}  // namespace quillon
