#pragma once
// The window's small outputs of the remote side: the FTP address of the current remote directory
// (or of a file in it) for the clipboard, and the last raw listing saved to a file or printed with
// a header line that says where and when it was taken.
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Locale.h"

namespace quillon {

// The address of the current remote directory, from the server box's text, the port box's text
// and the remote path; fileName (when not null) is appended as it is. Spaces before the file name
// become "%20", the port is written only when it is not 21, and a password in the server text is
// left out: the text goes to a clipboard any program can read. Ends with CR LF.
std::string CopyUrlText(std::string_view serverText, std::string_view portText,
                        std::string_view remotePath, const std::string* fileName = nullptr);

// "date time<TAB><TAB>server<TAB><TAB>path", the date and time in the locale's short forms.
std::string ListingHeaderLine(const DateTime& now, std::string_view server,
                              std::string_view remotePath,
                              const LocaleFormats& fmt = CurrentLocale());
// The header of a printed listing: month, day and two-digit year with the locale's date separator,
// hours and minutes with its time separator.
std::string PrintedHeaderLine(const DateTime& now, std::string_view server,
                              std::string_view remotePath,
                              const LocaleFormats& fmt = CurrentLocale());

// The saved file: the header, an empty line, then every raw line; lines end with "\n".
std::string SavedListingText(std::string_view header, const std::vector<std::string>& lines);
// The printed text: an empty line, the header, an empty line, every raw line.
std::string PrintedListingText(std::string_view header, const std::vector<std::string>& lines);

}  // namespace quillon
