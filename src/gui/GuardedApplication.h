#pragma once
// The application object of the desktop program. Qt delivers button clicks, key presses and every
// other widget event through notify(); an exception escaping a slot or an event handler there
// would otherwise unwind through Qt and end the program. It is caught here and reported like any
// other failure of an event handler (error.log and a message), and the program goes on.
#include <QApplication>

namespace quillon {

class GuardedApplication : public QApplication {
  public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace quillon
