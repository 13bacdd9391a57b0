#pragma once
// The path boxes above the panes: the remote one lists the current path and its ancestors, the
// local one the file-system root and every level down to the current directory.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Locale.h"

namespace quillon {

struct TPathBox {
    std::vector<std::string> Items;
    int ItemIndex = -1;

    // Selects the item equal to path; -1 when it is not there.
    void Select(std::string_view path);
    // Puts path at the top unless it is already an item.
    void InsertIfMissing(std::string_view path);
};

// The path, then each ancestor cut after every earlier "/" or "\", longest first.
std::vector<std::string> RemotePathItems(std::string_view path);
// The path cut after its last "/" or "\" that is not the final character; a path without such a
// separator is its own parent.
std::string ParentOfPath(std::string_view path);
// Rebuilds the box for a path; item 0 is selected.
void RebuildRemotePathBox(TPathBox& box, std::string_view path);

struct TLocalPathItem {
    std::string Path;  // with a trailing "/"
    int Indent = 0;    // depth below the root
    bool Current = false;
};

// The root and every directory level down to directory (which must be absolute).
std::vector<TLocalPathItem> LocalPathItems(std::string_view directory);

// The free-space note drawn beside the root item: "    [<MB with two decimals> Mb 剩余]".
std::string FreeSpaceText(std::int64_t freeBytes, const LocaleFormats& fmt = CurrentLocale());

}  // namespace quillon
