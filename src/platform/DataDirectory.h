#pragma once
// Where the program keeps quillon.ini, sites.ini, stats.dat, qfile.dat and error.log.
#include <string>
#include <vector>

namespace quillon {

// $XDG_CONFIG_HOME/quillon/ (default ~/.config/quillon/), with a trailing "/".
std::string DefaultDataDirectory();

struct DataDirectoryChoice {
    std::string directory;  // always with a trailing separator
    std::string errorText;  // non-empty when a DATA= parameter named a missing directory
};

// The first parameter whose text before its first "=" is "DATA" in any letter case names the data
// directory (the text after the "="). When it exists it is used; otherwise errorText says so and
// the default stays. Later parameters are not examined.
DataDirectoryChoice ChooseDataDirectory(const std::vector<std::string>& params);

// Creates the directory (with parents, owner-only) when missing and checks that it is writable.
// On failure errorText explains it; the program then runs on with defaults and keeps no files.
bool PrepareDataDirectory(const std::string& directory, std::string& errorText);

}  // namespace quillon
