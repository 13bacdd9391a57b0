#pragma once
// Splitting received text into lines: a line ends at a line feed, and one carriage return right
// before it is dropped; a carriage return anywhere else stays in the line. Text after the last
// line feed waits in `pending` for the next data.
#include <functional>
#include <string>
#include <string_view>

namespace quillon {

enum class SplitResult {
    kDone,     // every complete line was delivered; the tail is in pending
    kStopped,  // the handler asked to stop (its owner is gone); pending is unspecified
    kTooLong,  // a line, or the waiting tail, is longer than maxLine; pending is cleared
};

// onLine returns false to stop at once.
SplitResult SplitLines(std::string& pending, std::string_view data, size_t maxLine,
                       const std::function<bool(const std::string& line)>& onLine);

}  // namespace quillon
