/*
 * Builds the contents of the two path boxes and a free-space note: the remote box holds a path and
 * its ancestors, longest first, and the local box holds the root and each level down to the
 * current directory with its depth. Select and InsertIfMissing keep one copy of each path in a
 * box.
 */
#include "ui/PathBox.h"

#include <algorithm>

#include "platform/Locale.h"
#include "platform/Paths.h"

namespace quillon {

void TPathBox::Select(std::string_view path) {
    auto it = std::find(Items.begin(), Items.end(), path);
    ItemIndex = it == Items.end() ? -1 : static_cast<int>(it - Items.begin());
}

void TPathBox::InsertIfMissing(std::string_view path) {
    if (std::find(Items.begin(), Items.end(), path) == Items.end()) {
        Items.insert(Items.begin(), std::string(path));
    }
}

std::vector<std::string> RemotePathItems(std::string_view path) {
    std::vector<std::string> items;
    if (path.empty()) return items;
    items.emplace_back(path);
    // Starts before the last character, so a trailing separator does not repeat the full path.
    // Example: "/a/b/" gives "/a/b/", "/a/" and "/".
    for (std::size_t i = path.size() - 1; i-- > 0;) {
        if (path[i] == '/' || path[i] == '\\') items.emplace_back(path.substr(0, i + 1));
    }
    return items;
}

std::string ParentOfPath(std::string_view path) {
    if (path.size() < 2) return std::string(path);
    // Searching from size - 2 skips a trailing separator. Example: "/a/b/" cuts at index 2 and
    // gives "/a/"; "/" (size 1) stays "/".
    const std::size_t cut = path.find_last_of("/\\", path.size() - 2);
    if (cut == std::string_view::npos) return std::string(path);
    return std::string(path.substr(0, cut + 1));
}

void RebuildRemotePathBox(TPathBox& box, std::string_view path) {
    box.Items = RemotePathItems(path);
    box.ItemIndex = box.Items.empty() ? -1 : 0;
}

std::vector<TLocalPathItem> LocalPathItems(std::string_view directory) {
    std::vector<TLocalPathItem> items;
    items.push_back({"/", 0, false});
    const std::string dir = IncludeTrailingSeparator(directory);
    int depth = 0;
    for (std::size_t i = 1; i < dir.size(); ++i) {
        // Each "/" after the leading one closes a level. Example: "/usr/lib" gives "/" at depth 0,
        // "/usr/" at 1 and "/usr/lib/" at 2.
        if (dir[i] == '/') items.push_back({dir.substr(0, i + 1), ++depth, false});
    }
    // items is never empty here, since the root is pushed first; the deepest level is the current
    // one.
    items.back().Current = true;
    return items;
}

std::string FreeSpaceText(std::int64_t freeBytes, const LocaleFormats& fmt) {
    std::string text = "    [";
    // Bytes divided by 1024 * 1024, so 1,572,864 bytes show as 1.50.
    text.append(FormatFixed(static_cast<double>(freeBytes) / (1024.0 * 1024.0), 2, fmt));
    text.append(" Mb 剩余]");
    return text;
}

}  // namespace quillon
