/*
 * Overrides notify so that an exception escaping any event delivery is reported under the label
 * "Qt event" and the event then counts as handled, leaving the loop running.
 */
#include "gui/GuardedApplication.h"

#include <exception>

#include "platform/ExceptionReporter.h"

namespace quillon {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportException("Qt event", std::current_exception());
        return true;
    }
}

}  // namespace quillon
