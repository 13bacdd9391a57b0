#pragma once
// A folder entry of the queue replaced by the entries of that folder, in the order the pane shows
// them, so a tree is walked depth-first. The rows come from a listing (downloads) or the local
// folder (uploads); a name that would leave the folder ("..", "a/b", ...) is left out with one log
// line, so nothing is ever written outside the folder the user chose.
#include <string>
#include <vector>

#include "transfer/QueueBuilding.h"
#include "transfer/QueueEntry.h"
#include "transfer/QueueLog.h"

namespace quillon {

struct TFolderRow {
    std::string name;
    std::string sizeText;
    bool isFolder = false;  // shown with the folder image; files and links are files
};

// The entries that take the folder entry's place, in row order. For a download source is the
// remote folder and target the local one; for an upload the other way round.
TQueueAddition ExpandFolder(const TQueueEntry& folder, const std::vector<TFolderRow>& rows);

}  // namespace quillon
