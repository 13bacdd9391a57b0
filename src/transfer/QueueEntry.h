#pragma once
// One row of the transfer queue. The transfer engine always works on the first row; the rest wait
// in order.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

enum TQueueKind : int {
    qkFolderDownload = 0,
    qkFileDownload = 1,
    qkFolderUpload = 2,
    qkFileUpload = 3,
};

struct TQueueEntry {
    TQueueKind Kind = qkFileDownload;
    std::string Source;    // remote path for downloads, local path for uploads
    std::string SizeText;  // as the pane showed it; empty for folders
    std::string Target;    // local path for downloads, remote path for uploads; folders end in "/"

    friend bool operator==(const TQueueEntry&, const TQueueEntry&) = default;
};

bool IsFolderKind(TQueueKind kind);
bool IsUploadKind(TQueueKind kind);
// The kind a number names, when it names one.
std::optional<TQueueKind> QueueKindFromNumber(long long number);

// The image of each kind, in kind order: "FD", "ID", "FU", "IU".
std::string_view QueueKindImageKey(TQueueKind kind);

inline constexpr std::array<const char*, 3> kQueueColumnCaptions{"文件名", "大小", "目标"};

// Why an entry cannot be kept: a field holding a line break or the byte 0x01 would split or
// shift a line of a queue file, and a double quote followed by a comma would end a field of a
// site-queue line early. Such an entry would come back from a saved file as something else, so
// it is refused when it is queued. Empty when the entry is fine.
std::string QueueEntryFault(const TQueueEntry& entry);

// The one log line telling that the entry was refused, naming it; empty when it is fine.
std::string QueueEntryRefusal(const TQueueEntry& entry);

}  // namespace quillon
