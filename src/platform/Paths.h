#pragma once
#include <string>
#include <string_view>

namespace quillon {

// Appends "/" when the path contains "/", otherwise "\" (remote paths of some servers use it),
// unless the path is one character long or already ends with that separator. Every directory path
// the main window holds is kept in this form.
std::string IncludeTrailingSeparator(std::string_view path);

// The part after the last "/" (the whole text when there is none).
std::string_view ExtractFileName(std::string_view path);

// The folder part of a path up to and with its last "/" (empty when there is none).
std::string ExtractFileDir(std::string_view path);

// The path without one trailing "/" ("/" itself stays).
std::string ExcludeTrailingSlash(std::string path);

}  // namespace quillon
