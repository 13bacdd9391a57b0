#pragma once
// Telling a queue file from a site-queue file by what it holds, whatever its name.
#include <string>
#include <string_view>

#include "transfer/QueueFileText.h"

namespace quillon {

enum class TQueueFileFormat { Unknown, Queue, SiteQueue };

// The first non-empty line decides: a queue file's line holds the byte 0x01; a site-queue file
// starts with a section, a key or a quoted entry.
TQueueFileFormat DetectQueueFileFormat(std::string_view text);

// Reads the file and detects its format; Unknown with errorText when it cannot be read.
TQueueFileFormat DetectQueueFileFormatOf(const std::string& path, std::string& errorText);

}  // namespace quillon
