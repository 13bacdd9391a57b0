#pragma once
// Where an exception that escapes an event handler ends up. Handlers run from the event loop; one
// failing handler must not stop the program, so the code that dispatches events catches everything
// and hands it here. The application installs its reporter (error.log and a dialog); until then
// the text goes to standard error.
#include <exception>
#include <functional>
#include <string>

namespace quillon {

using ExceptionReporter = std::function<void(const std::string& where, std::exception_ptr error)>;

void SetExceptionReporter(ExceptionReporter reporter);
void ReportException(const std::string& where, std::exception_ptr error);
// The message of an exception, or a fixed text for foreign ones.
std::string ExceptionText(std::exception_ptr error);

}  // namespace quillon
