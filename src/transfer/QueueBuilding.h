#pragma once
// Turning what the user picked (rows of a pane, paths dropped from the desktop) into queue
// entries. Entries that a queue file could not hold are left out, each with a log line.
#include <string>
#include <vector>

#include "transfer/QueueEntry.h"
#include "transfer/QueueLog.h"

namespace quillon {

// The remote target of uploads queued while no remote directory is known; the run replaces it by
// the remote directory current when it starts.
inline constexpr const char* kRemoteBaseMarker = "~/";

// Where the rows come from decides the direction: the remote pane and the browse window's list
// download, the local pane uploads.
enum class TQueuePane { Remote, Local, Browse };

struct TPaneRowData {
    std::string name;
    std::string sizeText;
    // Shown with the file image. Folders, and links while links show as links, are queued as
    // folders.
    bool isFile = false;
};

struct TQueueAddition {
    std::vector<TQueueEntry> entries;
    TQueueLog log;
};

// One entry per row except "..". sourceDirectory is the pane's current directory; targetDirectory
// is the other side's (for the local pane an empty one means the remote base, "~/"; for the browse
// window it is the browse target directory).
TQueueAddition AddSelectionToQueue(TQueuePane pane, const std::vector<TPaneRowData>& rows,
                                   const std::string& sourceDirectory,
                                   const std::string& targetDirectory);

// Paths dropped on the queue from the desktop: each becomes an upload into remoteDirectory (the
// remote base when empty), a folder upload when it is a directory.
TQueueAddition QueueFileDrop(const std::vector<std::string>& paths,
                             const std::string& remoteDirectory);

}  // namespace quillon
