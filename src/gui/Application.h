#pragma once
// The desktop program's QApplication. Qt delivers every input event, and with it every button and
// key handler, through notify(); an exception thrown there would otherwise unwind through Qt's
// own code, which is not made for it. Here it goes to the program's error handler (error.log and
// a dialog) and the program goes on.
#include <QApplication>

namespace quillon {

class TApplication final : public QApplication {
  public:
    TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace quillon
