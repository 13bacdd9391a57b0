#pragma once
// Lines the queue operations want shown in the log console. The core does not know the console;
// the caller writes these, errors in the error colour.
#include <string>
#include <vector>

namespace quillon {

struct TQueueLogLine {
    std::string Text;
    bool IsError = false;

    friend bool operator==(const TQueueLogLine&, const TQueueLogLine&) = default;
};

using TQueueLog = std::vector<TQueueLogLine>;

inline void LogInfo(TQueueLog& log, std::string text) {
    log.push_back({std::move(text), false});
}

inline void LogError(TQueueLog& log, std::string text) {
    log.push_back({std::move(text), true});
}

}  // namespace quillon
