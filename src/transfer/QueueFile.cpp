/*
 * Writes and reads plain queue files. FormatQueueFile puts each entry on its own line: the kind,
 * source, size text and target joined by 0x01. ParseQueueFile splits the text with QueueFileLines
 * and stops at the first line whose kind is not digits. It skips other bad lines and reports them
 * through Skipped in one summary line. SaveQueueFile refuses the whole save if any entry would not
 * read back, then writes in one step. LoadQueueFile reads the file, parses it and appends the
 * entries and the parse log to the caller's.
 */
#include "transfer/QueueFile.h"

#include <charconv>

#include "net/Ftp.h"
#include "platform/Files.h"
#include "transfer/QueueFileText.h"

namespace quillon {

namespace {

constexpr char kFieldMark = '\x01';
constexpr size_t kShortestEntryLine = 7;

bool IsDecimalNumber(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<TQueueKind> KindOf(std::string_view digits) {
    long long number = 0;
    // An all-digit kind too long for long long fails here, so the line is skipped and loading goes
    // on.
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec != std::errc()) return std::nullopt;
    return QueueKindFromNumber(number);
}

// Splits at the first three marks; anything after the third belongs to the target.
bool SplitFields(std::string_view line, std::string_view (&fields)[4]) {
    // Only three marks are split off, so a 0x01 in the target stays in it; QueueEntryFault then
    // refuses that entry.
    for (int i = 0; i < 3; ++i) {
        size_t mark = line.find(kFieldMark);
        if (mark == std::string_view::npos) return false;
        fields[i] = line.substr(0, mark);
        line.remove_prefix(mark + 1);
    }
    fields[3] = line;
    return true;
}

std::string LinePlace(const std::string& fileName, size_t lineNumber) {
    return "队列文件 " + fileName + " 第 " + std::to_string(lineNumber) + " 行";
}

// Skipped turns any number of bad lines into one log line giving their count and the first line
// number, and it marks the contents damaged.
class Skipped {
  public:
    void Note(size_t lineNumber) {
        // The post-increment means first_ is set only on the first note.
        if (count_++ == 0) first_ = lineNumber;
    }
    void Report(TQueueFileContents& contents, const std::string& fileName) const {
        if (count_ == 0) return;
        contents.damaged = true;
        LogError(contents.log, "队列文件 " + fileName + ": 忽略了 " + std::to_string(count_) +
                                   " 个无效行 (第一个在第 " + std::to_string(first_) + " 行)");
    }

  private:
    size_t count_ = 0;
    size_t first_ = 0;
};

}  // namespace

std::string FormatQueueFile(const std::vector<TQueueEntry>& entries) {
    std::string text;
    for (const auto& entry : entries) {
        text += std::to_string(static_cast<int>(entry.Kind));
        text += kFieldMark;
        text += entry.Source;
        text += kFieldMark;
        text += entry.SizeText;
        text += kFieldMark;
        text += entry.Target;
        text += '\n';
    }
    return text;
}

TQueueFileContents ParseQueueFile(std::string_view text, const std::string& fileName) {
    TQueueFileContents contents;
    Skipped skipped;
    std::vector<std::string_view> lines = QueueFileLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // Lines under 7 bytes, empty ones included, are passed over silently and do not mark the
        // file damaged.
        if (line.size() < kShortestEntryLine) continue;
        // With no mark in the line, find gives npos and the whole line becomes the kind text.
        std::string_view kindText = line.substr(0, line.find(kFieldMark));
        if (!IsDecimalNumber(kindText)) {
            contents.damaged = true;
            LogError(contents.log, LinePlace(fileName, i + 1) + ": 类型 \"" + Excerpt(kindText) +
                                       "\" 不是数字, 载入在此停止 (已载入 " +
                                       std::to_string(contents.entries.size()) + " 项)");
            break;
        }
        std::string_view fields[4];
        std::optional<TQueueKind> kind = KindOf(kindText);
        // A kind outside 0 to 3, a line longer than kMaxQueueLineBytes, or fewer than three marks
        // skips only this line.
        if (line.size() > kMaxQueueLineBytes || !kind || !SplitFields(line, fields)) {
            skipped.Note(i + 1);
            continue;
        }
        TQueueEntry entry{*kind, std::string(fields[1]), std::string(fields[2]),
                          std::string(fields[3])};
        // The same rules as at queueing apply, so an edited file cannot bring in an entry the
        // queue would refuse.
        if (!QueueEntryFault(entry).empty()) {
            skipped.Note(i + 1);
            continue;
        }
        contents.entries.push_back(std::move(entry));
    }
    skipped.Report(contents, fileName);
    return contents;
}

bool SaveQueueFile(const std::string& path, const std::vector<TQueueEntry>& entries,
                   std::string& errorText) {
    errorText.clear();
    // An empty path returns success with errorText cleared and writes nothing.
    if (path.empty()) return true;
    std::string target = TFTPclient::SafeLocalName(path);
    // Every entry is checked before anything is written, so a refusal leaves the existing file
    // untouched.
    for (const auto& entry : entries) {
        std::string refusal = QueueEntryRefusal(entry);
        if (!refusal.empty()) {
            errorText = "无法保存队列文件 " + target + ": " + refusal;
            return false;
        }
    }
    std::string why;
    if (!WriteFileAtomically(target, FormatQueueFile(entries), 0644, false, why)) {
        errorText = "无法保存队列文件 " + target + " (原文件未改动): " + why;
        return false;
    }
    return true;
}

TQueueLoadResult LoadQueueFile(const std::string& path, TTransferQueue& queue, TQueueLog& log) {
    TQueueLoadResult result;
    std::string text;
    std::string errorText;
    switch (ReadQueueFileText(path, text, errorText)) {
        case TQueueFileRead::Missing:
            return result;
        case TQueueFileRead::Failed:
            result.readFailed = true;
            LogError(log, "无法载入队列文件: " + errorText);
            return result;
        case TQueueFileRead::Read:
            break;
    }
    TQueueFileContents contents = ParseQueueFile(text, path);
    for (auto& entry : contents.entries)
        if (!queue.Add(std::move(entry))) ++result.loaded;
    // The parse log goes after the lines already in the caller's log, in order.
    log.insert(log.end(), contents.log.begin(), contents.log.end());
    result.damaged = contents.damaged;
    return result;
}

}  // namespace quillon
