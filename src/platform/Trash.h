#pragma once
// The desktop's trash, laid out as file managers expect it: a file or folder moved there can
// be restored by the file manager, which reads where it came from out of its ".trashinfo" file.
#include <string>

namespace quillon {

// Moves path (a file, a folder with its contents, or a link itself) into the trash of the user's
// home ($XDG_DATA_HOME/Trash), or, for a path on another file system, into that file system's
// "$topdir/.Trash-$uid". False, with why, when it could not be moved; path is then untouched.
bool MoveToTrash(const std::string& path, std::string& why);

// The home trash folder, with a trailing "/".
std::string HomeTrashDirectory();

// How the trash info file writes a path: every byte but unreserved ones and "/" percent-encoded.
std::string TrashInfoPath(const std::string& path);

}  // namespace quillon
