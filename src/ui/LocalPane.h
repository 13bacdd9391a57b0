#pragma once
// Filling the local pane from a directory of this machine. The caller makes the directory the
// process's current one, rebuilds the path box and sends the DDE lines; the rules it depends on
// (filters, transfer running, ForceParent) come in as values.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Locale.h"
#include "ui/PaneCounts.h"
#include "ui/PaneModel.h"

namespace quillon {

struct TLocalEntry {
    std::string Name;
    bool IsDir = false;
    std::int64_t Size = 0;
    std::optional<std::time_t> ModTime;
};

// Every entry of the directory but ".", with ".." first unless the directory is the root (which
// has no parent). Symbolic links are described by their targets; a dangling one as a file.
std::vector<TLocalEntry> EnumerateDirectory(const std::string& directory);
// The directory exists and its entries can be listed.
bool DirectoryReadable(const std::string& directory);

struct TLocalFillRules {
    std::string FilterMask = "*.*";
    bool FilterDirectories = false;  // mnuFilterDirectories
    bool TransferRunning = false;    // session state ssReceiving or ssSending
    bool ForceParent = false;        // setting
};

// Adds the rows for the entries of directory (steps of a fill without the enumeration) and returns
// what they count. The parent row is forced in, when asked, for any directory but the root.
TPaneCounts AddLocalRows(TQuillListView& pane, std::string_view directory,
                         const std::vector<TLocalEntry>& entries, const TLocalFillRules& rules,
                         const LocaleFormats& fmt = CurrentLocale());

struct TLocalFill {
    std::string Directory;  // the directory shown, with a trailing separator
    TPaneCounts Counts;
};

// Rebuilds the pane for directory; when it no longer exists, for defaultPath instead.
TLocalFill FillLocalPane(TQuillListView& pane, const std::string& directory,
                         const std::string& defaultPath, const TLocalFillRules& rules,
                         const LocaleFormats& fmt = CurrentLocale());

}  // namespace quillon
