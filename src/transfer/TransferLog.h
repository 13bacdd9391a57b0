#pragma once
// The optional transfer log: one tab-separated line per transferred file. A log that cannot be
// written is given up for the rest of the run without a word: logging never stops a transfer.
#include <cstdint>
#include <string>

namespace quillon {

struct TTransferLogRecord {
    bool upload = false;
    std::string remoteFile;
    std::int64_t bytes = 0;
    std::string localHost;
    std::string ftpServer;
    std::string startTime;  // the file's start, in the system's date and time format
    std::uint32_t elapsedMs = 0;
    bool success = false;
};

// "GET" or "PUT", remote file, bytes, local host, server, start time, whole seconds, "Success" or
// "Failed", separated by tabs. A tab or line break inside a field (a server's file name may hold
// one) is written as a blank, so every record stays one line of eight fields.
std::string TransferLogLine(const TTransferLogRecord& record);

class TTransferLog {
  public:
    // An empty path: no log.
    explicit TTransferLog(std::string path) : path_(std::move(path)) {}
    bool Enabled() const { return !path_.empty(); }
    // Appends the record; the first failure switches the log off.
    void Append(const TTransferLogRecord& record);

  private:
    std::string path_;
};

}  // namespace quillon
