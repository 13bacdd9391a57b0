#include "gui/Application.h"

#include <exception>

#include "platform/ExceptionReporter.h"

namespace quillon {

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportException("Qt event", std::current_exception());
        return true;
    }
}

}  // namespace quillon
