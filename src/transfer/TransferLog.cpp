/*
 * Formats one tab-separated record per file. Each record is appended with its own open, write loop
 * and close, so no descriptor stays open between records, and the first failed append empties the
 * path, which turns the log off.
 */
#include "transfer/TransferLog.h"

#include <fcntl.h>
#include <unistd.h>

namespace quillon {

namespace {

std::string Field(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return text;
}

bool AppendToFile(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* p = text.data();
    size_t left = text.size();
    bool written = true;
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        // A write may take fewer bytes than asked, so the loop continues with the rest; a zero or
        // negative result ends the attempt as a failure.
        if (n <= 0) {
            written = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The descriptor is closed even after a failed write, and the append succeeds only when both
    // the writes and the close did.
    return close(fd) == 0 && written;
}

}  // namespace

std::string TransferLogLine(const TTransferLogRecord& r) {
    std::string line = r.upload ? "PUT" : "GET";
    // Elapsed time is truncated to whole seconds: 1999 ms is written as 1.
    for (const std::string& field :
         {Field(r.remoteFile), std::to_string(r.bytes), Field(r.localHost), Field(r.ftpServer),
          Field(r.startTime), std::to_string(r.elapsedMs / 1000),
          std::string(r.success ? "Success" : "Failed")}) {
        line += '\t';
        line += field;
    }
    return line + "\n";
}

void TTransferLog::Append(const TTransferLogRecord& record) {
    if (!Enabled()) return;
    if (!AppendToFile(path_, TransferLogLine(record))) path_.clear();
}

}  // namespace quillon
