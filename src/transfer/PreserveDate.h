#pragma once
// "PreserveDate": a downloaded file gets the date the server listed for it. The date text is the
// one the remote pane shows, in the system's date and time format; a text that does not read as
// a date leaves the file's date alone.
#include <string>

#include "platform/Locale.h"

namespace quillon {

// True when the file now carries the listed date (local time).
bool PreserveRemoteDate(const std::string& localFile, const std::string& dateText,
                        const LocaleFormats& fmt = CurrentLocale());

}  // namespace quillon
