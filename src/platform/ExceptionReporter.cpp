/*
 * Routes unexpected exceptions to one settable reporter, falling back to a line on standard error.
 */
#include "platform/ExceptionReporter.h"

#include <cstdio>

namespace quillon {

namespace {
// A function-local static, so it exists before the first SetExceptionReporter call.
ExceptionReporter& Reporter() {
    static ExceptionReporter reporter;
    return reporter;
}
}  // namespace

void SetExceptionReporter(ExceptionReporter reporter) {
    Reporter() = std::move(reporter);
}

std::string ExceptionText(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    // Also the text for a null pointer and for exceptions not derived from std::exception.
    return "unknown exception";
}

void ReportException(const std::string& where, std::exception_ptr error) {
    if (Reporter()) {
        try {
            Reporter()(where, error);
            return;
        } catch (...) {
            // A failing reporter falls back to standard error below.
        }
    }
    std::fprintf(stderr, "unexpected error in %s: %s\n", where.c_str(),
                 ExceptionText(error).c_str());
}

}  // namespace quillon
