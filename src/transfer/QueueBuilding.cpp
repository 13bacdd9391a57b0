/*
 * Builds queue entries from a pane selection or from dropped local paths, and returns them with a
 * log line for each one left out. Every candidate passes through Keep, which checks it with
 * QueueEntryRefusal; pane rows are first screened with IsPlainName. Uploads aim at the remote
 * directory, or at kRemoteBaseMarker when that is empty, and downloads aim at the local one.
 */
#include "transfer/QueueBuilding.h"

#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/Paths.h"
#include "transfer/SafeNames.h"

namespace quillon {

namespace {

// An empty remote directory gives kRemoteBaseMarker as the target prefix; any other gets its
// trailing separator.
std::string UploadDirectory(const std::string& remoteDirectory) {
    return remoteDirectory.empty() ? std::string(kRemoteBaseMarker)
                                   : IncludeTrailingSeparator(remoteDirectory);
}

// Kept entries stay in input order; each refused one costs one log line.
void Keep(TQueueAddition& addition, TQueueEntry entry) {
    std::string refusal = QueueEntryRefusal(entry);
    if (!refusal.empty()) {
        LogError(addition.log, std::move(refusal));
        return;
    }
    addition.entries.push_back(std::move(entry));
}

// "/pub/docs/" names the folder "docs", as "/pub/docs" does.
std::string LastComponent(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Once trailing separators are trimmed (a lone "/" is kept), the last component is taken, so
    // "/pub/docs//" gives "docs".
    return std::string(ExtractFileName(path));
}

}  // namespace

TQueueAddition AddSelectionToQueue(TQueuePane pane, const std::vector<TPaneRowData>& rows,
                                   const std::string& sourceDirectory,
                                   const std::string& targetDirectory) {
    // In the local pane, rows are local files uploaded to the remote directory. Otherwise, rows
    // are remote entries downloaded into the local directory.
    bool upload = pane == TQueuePane::Local;
    std::string source = IncludeTrailingSeparator(sourceDirectory);
    std::string target =
        upload ? UploadDirectory(targetDirectory) : IncludeTrailingSeparator(targetDirectory);
    TQueueAddition addition;
    for (const auto& row : rows) {
        // The parent row ".." is skipped without a log line; other names that are not plain are
        // logged below.
        if (row.name == "..") continue;
        if (!IsPlainName(row.name)) {
            // A name from a hostile listing would put the target outside the chosen folder.
            LogError(addition.log, UnsafeNameLine(row.name));
            continue;
        }
        TQueueEntry entry;
        // A file's target is the bare join. A folder's target gets a trailing separator, so target
        // "/up/" and row "src" give "/up/src/".
        if (row.isFile) {
            entry.Kind = upload ? qkFileUpload : qkFileDownload;
            entry.Target = target + row.name;
        } else {
            entry.Kind = upload ? qkFolderUpload : qkFolderDownload;
            entry.Target = IncludeTrailingSeparator(target + row.name);
        }
        entry.Source = source + row.name;
        entry.SizeText = row.sizeText;
        Keep(addition, std::move(entry));
    }
    return addition;
}

TQueueAddition QueueFileDrop(const std::vector<std::string>& paths,
                             const std::string& remoteDirectory) {
    std::string target = UploadDirectory(remoteDirectory);
    TQueueAddition addition;
    for (const auto& path : paths) {
        TQueueEntry entry;
        entry.Source = path;
        // A directory becomes a folder upload; any other path becomes a file upload, even one that
        // no longer exists.
        if (DirectoryExists(path)) {
            entry.Kind = qkFolderUpload;
            entry.Target = IncludeTrailingSeparator(target + LastComponent(path));
        } else {
            entry.Kind = qkFileUpload;
            std::int64_t size = FileSize(path);
            // Only a non-negative size is shown, with thousands separators; otherwise the size
            // text stays empty.
            if (size >= 0) entry.SizeText = FormatThousands(size);
            entry.Target = target + LastComponent(path);
        }
        Keep(addition, std::move(entry));
    }
    return addition;
}

}  // namespace quillon
