#pragma once
// Where files fetched from a server are kept while the user views or edits them: a folder only
// this user may enter (mode 0700), under $XDG_RUNTIME_DIR when that is a usable folder of ours,
// else under the temporary directory, with a name nobody can guess. Each file gets a folder of
// its own inside, so two files of one name never meet and the file keeps its name (an editor
// chosen by extension, the title of a viewer). Everything goes when the object does.
#include <string>
#include <string_view>

namespace quillon {

// A remote name as a name of one file in a folder: the part after the last "/", with NUL and
// the other control characters made "_", "." and ".." (and nothing) made "file", and cut to
// what a file system takes, keeping its extension. It can never name another folder.
std::string SafeLocalFileName(std::string_view remoteName);

class TPrivateFolder {
  public:
    // parent empty: $XDG_RUNTIME_DIR, else the temporary directory. Nothing is made yet.
    explicit TPrivateFolder(std::string parent = {});
    ~TPrivateFolder();
    TPrivateFolder(const TPrivateFolder&) = delete;
    TPrivateFolder& operator=(const TPrivateFolder&) = delete;

    // A path for a new local copy of remoteName, in a fresh folder of its own; empty, with why in
    // error, when no folder could be made.
    std::string PlaceFor(std::string_view remoteName, std::string& error);
    // The private folder, empty before the first PlaceFor.
    const std::string& Path() const { return path_; }

  private:
    bool Create(std::string& error);
    std::string parent_;
    std::string path_;
};

}  // namespace quillon
