/*
 * Installs Qt's own Chinese translation when the application is built, and catches exceptions that
 * escape event delivery so they are reported rather than leaving the event loop.
 */
#include "gui/Application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <exception>

#include "platform/ExceptionReporter.h"

namespace quillon {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // True only if the translation both loads from Qt's translations folder and installs; the &&
    // skips installing after a failed load.
    qtTranslated_ = qtTranslator_.load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
                    installTranslator(&qtTranslator_);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportException("Qt event", std::current_exception());
        // Returning true marks the event as handled, so delivery goes on after the report.
        return true;
    }
}

}  // namespace quillon
