#pragma once
// The desktop program's QApplication. The window's handlers catch their own exceptions (see
// Guarded.h); any other that reaches Qt's event delivery ends here, in the program's error
// handler, instead of ending the program.
#include <QApplication>
#include <QTranslator>

namespace quillon {

class TApplication final : public QApplication {
  public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
    // Qt's own texts (file dialogs, standard buttons) are in Chinese like the program's: Qt's
    // translation from its translations folder (Debian: qt6-translations-l10n). False when it
    // is not installed; those texts then stay in English.
    bool QtTranslated() const { return qtTranslated_; }

  private:
    QTranslator qtTranslator_;
    bool qtTranslated_ = false;
};

}  // namespace quillon
