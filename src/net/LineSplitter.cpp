/*
 * Joins the waiting tail with the new data, hands each complete line to onLine in order, and keeps
 * the unfinished rest in pending for the next call. On kTooLong, pending stays empty because it
 * was cleared before splitting.
 */
#include "net/LineSplitter.h"

namespace quillon {

SplitResult SplitLines(std::string& pending, std::string_view data, size_t maxLine,
                       const std::function<bool(const std::string& line)>& onLine) {
    std::string text = std::move(pending);
    pending.clear();
    text.append(data);
    size_t start = 0;
    for (size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', start)) {
        size_t end = lf;
        if (end > start && text[end - 1] == '\r') --end;
        // The limit applies after the CR is dropped, so "ab\r\n" counts as two characters.
        if (end - start > maxLine) return SplitResult::kTooLong;
        std::string line = text.substr(start, end - start);
        start = lf + 1;
        if (!onLine(line)) return SplitResult::kStopped;
    }
    if (text.size() - start > maxLine) return SplitResult::kTooLong;
    pending = text.substr(start);
    return SplitResult::kDone;
}

}  // namespace quillon
