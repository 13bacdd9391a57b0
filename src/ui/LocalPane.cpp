/*
 * Lists a local directory with opendir, readdir and stat, turns the entries into pane rows under
 * the filter and transfer rules, and rebuilds a pane from them. FillLocalPane falls back to
 * defaultPath when the directory is gone. It then clears and refills the pane between BeginUpdate
 * and EndUpdate, so OnChanged fires once at the end, adding rows through AddLocalRows and
 * re-sorting by the pane's stored column. The returned counts cover folder and file rows only,
 * never the parent row.
 */
#include "ui/LocalPane.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "platform/DateTime.h"
#include "platform/Files.h"
#include "platform/NameMask.h"
#include "platform/Paths.h"

namespace quillon {

std::vector<TLocalEntry> EnumerateDirectory(const std::string& directory) {
    std::vector<TLocalEntry> entries;
    // The trailing separator lets each name be appended directly to form a full path, and makes
    // the root compare equal to "/".
    const std::string dir = IncludeTrailingSeparator(directory);
    // The unique_ptr closes the handle on every return path; a directory that cannot be opened
    // yields an empty list, without even a ".." entry.
    std::unique_ptr<DIR, int (*)(DIR*)> handle(opendir(dir.c_str()), closedir);
    if (!handle) return entries;
    // Readdir's own ".." is skipped below, so this one always comes first whatever order readdir
    // uses; its ModTime stays empty, so it gets no date text.
    if (dir != "/") entries.push_back({"..", true, 0, std::nullopt});
    while (const dirent* d = readdir(handle.get())) {
        const std::string name = d->d_name;
        if (name == "." || name == "..") continue;
        const std::string full = dir + name;
        struct stat st {};
        // stat follows symbolic links; when the target is missing, lstat describes the link
        // itself, which is not a directory, so a dangling link becomes a file. Entries neither
        // call can read are dropped.
        if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) continue;
        TLocalEntry entry;
        entry.Name = name;
        entry.IsDir = S_ISDIR(st.st_mode);
        // Directories carry size 0 because only file rows show a size.
        entry.Size = entry.IsDir ? 0 : static_cast<std::int64_t>(st.st_size);
        entry.ModTime = st.st_mtime;
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool DirectoryReadable(const std::string& directory) {
    std::unique_ptr<DIR, int (*)(DIR*)> handle(opendir(directory.c_str()), closedir);
    return handle != nullptr;
}

TPaneCounts AddLocalRows(TQuillListView& pane, std::string_view directory,
                         const std::vector<TLocalEntry>& entries, const TLocalFillRules& rules,
                         const LocaleFormats& fmt) {
    TPaneCounts counts;
    bool parentAdded = false;
    for (const auto& entry : entries) {
        if (entry.Name == ".") continue;
        const bool isParent = entry.Name == "..";
        // While a transfer runs no parent row appears at all, neither listed here nor forced
        // below.
        if (isParent && rules.TransferRunning) continue;
        const bool isDir = entry.IsDir || isParent;
        // Example: with mask "*.txt" and FilterDirectories off, a folder "src" is still shown
        // because it is a directory; with FilterDirectories on it must match the mask. The parent
        // row counts as a directory here.
        const bool shown = MatchesMask(entry.Name, rules.FilterMask, MaskCase::Insensitive) ||
                           (isDir && !rules.FilterDirectories);
        if (!shown) continue;

        TPaneRow row;
        row.Caption = entry.Name;
        if (isParent) {
            row.ImageIndex = kImageParent;
            parentAdded = true;
        } else {
            if (entry.ModTime) row.DateText = FormatDateTime(LocalDateTime(*entry.ModTime), fmt);
            if (isDir) {
                row.ImageIndex = kImageFolder;
                ++counts.Folders;
            } else {
                row.ImageIndex = kImageFile;
                row.SizeText = FormatThousands(entry.Size, fmt);
                ++counts.Files;
            }
        }
        pane.AddRow(std::move(row));
    }
    // The root has no parent to go to.
    if (rules.ForceParent && directory.size() > 1 && !parentAdded && !rules.TransferRunning) {
        // The forced parent row is counted in neither total.
        pane.AddRow(TPaneRow{"..", "", "", "", kImageParent});
    }
    return counts;
}

TLocalFill FillLocalPane(TQuillListView& pane, const std::string& directory,
                         const std::string& defaultPath, const TLocalFillRules& rules,
                         const LocaleFormats& fmt) {
    TLocalFill fill;
    // defaultPath gets no existence check of its own; if it cannot be opened the pane simply ends
    // up empty.
    fill.Directory = IncludeTrailingSeparator(DirectoryExists(directory) ? directory : defaultPath);
    // BeginUpdate holds back OnChanged for the Clear and each AddRow; EndUpdate raises it once
    // after the resort.
    pane.BeginUpdate();
    pane.Clear();
    fill.Counts =
        AddLocalRows(pane, fill.Directory, EnumerateDirectory(fill.Directory), rules, fmt);
    // Sorts only when the pane's AutoSort is set; otherwise rows keep readdir order with ".."
    // first.
    pane.Resort(fmt);
    pane.EndUpdate();
    return fill;
}

}  // namespace quillon
