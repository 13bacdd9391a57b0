// Feeds arbitrary bytes to both queue-file readers and the format detection. Nothing may crash or
// hang; every entry read must be one a queue can hold, and whatever was read must save in both
// formats and read back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "transfer/Queue.h"
#include "transfer/QueueFile.h"
#include "transfer/QueueFileFormat.h"
#include "transfer/SiteQueueFile.h"

using namespace quillon;

namespace {

void CheckEntries(const std::vector<TQueueEntry>& entries) {
    for (const auto& entry : entries) {
        if (!QueueEntryFault(entry).empty()) abort();
        if (!QueueKindFromNumber(entry.Kind)) abort();
    }
    if (ParseQueueFile(FormatQueueFile(entries), "again").entries != entries) abort();
    TSiteQueueHost host;
    host.host = "h";
    host.anonymous = true;
    if (ParseSiteQueueFile(FormatSiteQueueFile(host, entries), "again").entries != entries) abort();
    TTransferQueue queue;
    for (const auto& entry : entries)
        if (queue.Add(entry)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)DetectQueueFileFormat(text);

    TQueueFileContents queueFile = ParseQueueFile(text, "fuzz.qqf");
    CheckEntries(queueFile.entries);

    TSiteQueueFile siteFile = ParseSiteQueueFile(text, "fuzz.qsq");
    CheckEntries(siteFile.entries);
    if (siteFile.host && siteFile.host->empty()) abort();
    return 0;
}
