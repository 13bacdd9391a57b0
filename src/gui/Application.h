#pragma once
// The desktop program's QApplication. The window's handlers catch their own exceptions (see
// Guarded.h); any other that reaches Qt's event delivery ends here, in the program's error
// handler, instead of ending the program.
#include <QApplication>

namespace quillon {

class TApplication final : public QApplication {
  public:
    TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace quillon
