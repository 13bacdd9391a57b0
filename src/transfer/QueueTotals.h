#pragma once
// The figures kept beside the queue for progress display and the queue information message.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Locale.h"
#include "transfer/QueueEntry.h"

namespace quillon {

// The application title at each recomputation while a queue run is active.
inline constexpr const char* kQueueWaitingTitle = "FTP: 等待 (--:--:--)";

struct QueueTotals {
    std::int64_t totalBytes = 0;  // sizes of the file entries
    std::int64_t filesLeft = 0;   // file entries minus the one in progress, never below 0
    std::int64_t folders = 0;
    std::int64_t files = 0;

    friend bool operator==(const QueueTotals&, const QueueTotals&) = default;
};

// A size text with every thousands separator removed, read as a decimal number; 0 when it is not
// one (or does not fit).
std::int64_t QueueSizeTextToNumber(std::string_view text,
                                   const LocaleFormats& fmt = CurrentLocale());

QueueTotals ComputeQueueTotals(const std::vector<TQueueEntry>& entries,
                               const LocaleFormats& fmt = CurrentLocale());

// The queue information message: the counts of file and folder entries and the bytes of the files.
std::string QueueInformationText(const QueueTotals& totals,
                                 const LocaleFormats& fmt = CurrentLocale());

}  // namespace quillon
