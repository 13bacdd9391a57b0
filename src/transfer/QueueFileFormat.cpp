/*
 * Guesses a file's format from its first non-empty line. A 0x01 anywhere in that line means a
 * plain queue file. A leading "[" or quote, or any "=", means a site-queue file. Anything else is
 * Unknown. DetectQueueFileFormatOf reads the file first.
 */
#include "transfer/QueueFileFormat.h"

namespace quillon {

TQueueFileFormat DetectQueueFileFormat(std::string_view text) {
    for (std::string_view line : QueueFileLines(text)) {
        if (line.empty()) continue;
        // This test comes before the site-queue tests, so a queue line whose path holds "=" is
        // still taken as a queue.
        if (line.find('\x01') != std::string_view::npos) return TQueueFileFormat::Queue;
        if (line.front() == '[' || line.front() == '"' || line.find('=') != std::string_view::npos)
            return TQueueFileFormat::SiteQueue;
        return TQueueFileFormat::Unknown;
    }
    return TQueueFileFormat::Unknown;
}

TQueueFileFormat DetectQueueFileFormatOf(const std::string& path, std::string& errorText) {
    std::string text;
    switch (ReadQueueFileText(path, text, errorText)) {
        case TQueueFileRead::Missing:
            // ReadQueueFileText sets no errorText for a missing file, so the text is supplied
            // here.
            errorText = "无法读取 " + path + ": 文件不存在";
            return TQueueFileFormat::Unknown;
        case TQueueFileRead::Failed:
            return TQueueFileFormat::Unknown;
        case TQueueFileRead::Read:
            break;
    }
    return DetectQueueFileFormat(text);
}

}  // namespace quillon
