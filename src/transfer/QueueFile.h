#pragma once
// Queue files (".qqf", also the restart file): one entry per line, its kind as a decimal number,
// source, size text and target separated by the byte 0x01.
#include <string>
#include <string_view>
#include <vector>

#include "transfer/Queue.h"
#include "transfer/QueueLog.h"

namespace quillon {

std::string FormatQueueFile(const std::vector<TQueueEntry>& entries);

struct TQueueFileContents {
    std::vector<TQueueEntry> entries;
    TQueueLog log;
    // The file ended early at a line whose kind is not a number, or held lines that are not
    // entries; the entries before stay good.
    bool damaged = false;
};

// fileName only names the file in log lines. Empty lines and lines under 7 bytes are skipped.
TQueueFileContents ParseQueueFile(std::string_view text, const std::string& fileName);

// Writes the entries to path (its last component made a safe file name), replacing any file there
// in one step: on failure errorText says why and the old file is whole. An empty path writes
// nothing. An entry that would read back differently fails the save before anything is written.
bool SaveQueueFile(const std::string& path, const std::vector<TQueueEntry>& entries,
                   std::string& errorText);

struct TQueueLoadResult {
    size_t loaded = 0;
    bool readFailed = false;  // the file exists but could not be read
    bool damaged = false;
};

// Appends the file's entries to the queue; a missing file adds nothing and says nothing.
TQueueLoadResult LoadQueueFile(const std::string& path, TTransferQueue& queue, TQueueLog& log);

}  // namespace quillon
