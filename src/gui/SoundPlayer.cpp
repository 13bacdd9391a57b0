/*
 * Choice 0 or below is silent, choice 6 plays an existing WAV file through the reused effect, and
 * anything else beeps.
 */
#include "gui/SoundPlayer.h"

#include <QApplication>
#include <QUrl>

#include "gui/QtText.h"
#include "platform/Files.h"

namespace quillon {

void TSoundPlayer::Play(int choice, const std::string& wavFile) {
    if (choice <= 0) return;
    if (choice != 6 || wavFile.empty() || !FileExists(wavFile)) {
        QApplication::beep();
        return;
    }
    effect_.setSource(QUrl::fromLocalFile(ToQString(wavFile)));
    effect_.play();
}

}  // namespace quillon
