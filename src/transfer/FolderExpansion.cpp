/*
 * Replaces a folder entry with one entry per listed row. Each name is joined to the folder's
 * source and target, and sub-folders stay folder entries so they expand in their turn. Names that
 * are not plain, and entries a saved queue could not hold, are dropped with one log line each
 * while the remaining rows still expand.
 */
#include "transfer/FolderExpansion.h"

#include "platform/Paths.h"
#include "transfer/SafeNames.h"

namespace quillon {

TQueueAddition ExpandFolder(const TQueueEntry& folder, const std::vector<TFolderRow>& rows) {
    const bool upload = IsUploadKind(folder.Kind);
    // Both ends get a trailing separator so names join directly: source "/pub" and row "a.txt"
    // give "/pub/a.txt".
    const std::string source = IncludeTrailingSeparator(folder.Source);
    const std::string target = IncludeTrailingSeparator(folder.Target);
    TQueueAddition addition;
    for (const TFolderRow& row : rows) {
        if (row.name == "." || row.name == "..") continue;  // the listing's own entries
        if (!IsPlainName(row.name)) {
            LogError(addition.log, UnsafeNameLine(source + row.name));
            continue;
        }
        TQueueEntry entry;
        entry.Source = source + row.name;
        // Only files carry the listed size text; a sub-folder's target ends in "/".
        if (row.isFolder) {
            entry.Kind = upload ? qkFolderUpload : qkFolderDownload;
            entry.Target = target + row.name + "/";
        } else {
            entry.Kind = upload ? qkFileUpload : qkFileDownload;
            entry.SizeText = row.sizeText;
            entry.Target = target + row.name;
        }
        // A refused entry costs one log line and is skipped; it never stops the loop.
        if (const std::string refusal = QueueEntryRefusal(entry); !refusal.empty()) {
            LogError(addition.log, refusal);
            continue;
        }
        addition.entries.push_back(std::move(entry));
    }
    return addition;
}

}  // namespace quillon
