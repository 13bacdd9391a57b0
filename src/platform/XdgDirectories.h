#pragma once
// The user's folders as the desktop's XDG_* variables name them.
#include <string>

namespace quillon {

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; with a trailing "/".
std::string UserDataHome();

}  // namespace quillon
