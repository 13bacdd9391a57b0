#pragma once
// Site-queue files (".qsq"): the host to connect to, how to log in and what to do afterwards,
// then the queue, one entry per line as four quoted fields separated by commas.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/Queue.h"
#include "transfer/QueueLog.h"

namespace quillon {

inline constexpr const char* kNoDialEntry = "<无>";
inline constexpr const char* kLoadingSiteQueueLine = "正载入站点队列文件...";
inline constexpr const char* kSiteQueueDuringRunMessage =
    "传输正在进行时不能载入站点队列文件: 它会替换整个队列并连接到它自己的服务器.";

// What the save dialog holds.
struct TSiteQueueHost {
    std::string host;
    std::string port;
    std::string user;
    std::string password;  // plain; the file holds it scrambled
    bool anonymous = false;
    std::string dialEntry;  // empty or kNoDialEntry: none
    bool hangUpAfter = false;
    bool quitAfter = false;
};

// What a site-queue file sets. A value is present only when the file has its key.
struct TSiteQueueFile {
    std::optional<std::string> host;  // only a non-empty host counts
    std::optional<std::string> port;
    std::optional<std::string> user;
    std::optional<std::string> password;  // unscrambled
    std::string dialEntry;
    bool hangUpAfter = false;  // "HANGUP" with any value
    bool quitAfter = false;    // "QUIT" with any value
    std::vector<TQueueEntry> entries;
    TQueueLog log;

    friend bool operator==(const TSiteQueueFile&, const TSiteQueueFile&) = default;
};

// Empty when the host data can be written as it is; otherwise why not (a line break in a value
// would start a line of its own).
std::string SiteQueueHostFault(const TSiteQueueHost& host);

std::string FormatSiteQueueFile(const TSiteQueueHost& host,
                                const std::vector<TQueueEntry>& entries);

// fileName only names the file in log lines.
TSiteQueueFile ParseSiteQueueFile(std::string_view text, const std::string& fileName);

// Writes the file in one step; on failure errorText says why and any old file is whole. An empty
// path writes nothing.
bool SaveSiteQueue(const std::string& path, const TSiteQueueHost& host,
                   const std::vector<TQueueEntry>& entries, std::string& errorText);

// A command-line argument "QUEUE=<path>" (any letter case) or a plain path.
std::string SiteQueuePath(std::string_view argument);

struct TSiteQueueLoad {
    bool read = false;  // false: the file could not be read and the queue is as it was
    TSiteQueueFile file;
    // Entries were loaded and a host given: connect now and run the queue after the login.
    bool connect = false;
};

// Replaces the queue by the file's entries. A file that cannot be read leaves the queue alone.
TSiteQueueLoad LoadSiteQueue(std::string_view argument, TTransferQueue& queue, TQueueLog& log);

}  // namespace quillon
