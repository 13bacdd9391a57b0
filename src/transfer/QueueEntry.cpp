/*
 * Classifies queue kinds and decides whether an entry can survive being written to a queue file
 * and read back. QueueEntryFault checks all three fields for line breaks or 0x01 first, then for a
 * quote followed by a comma, then the combined length, and reports the first rule broken.
 * QueueEntryRefusal wraps that fault in a log line naming the source.
 */
#include "transfer/QueueEntry.h"

namespace quillon {

namespace {

bool HoldsLineBreakOrFieldMark(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\x01", 3)) != std::string_view::npos;
}

bool HoldsQuoteComma(std::string_view text) {
    return text.find("\",") != std::string_view::npos;
}

// A queue-file reader skips lines shorter than 7 bytes; the kind and three separators take 4.
bool TooShortForQueueFile(const TQueueEntry& entry) {
    // The kind is one digit, so with the three separators it takes 4 bytes. Fields totalling 2
    // bytes would make a 6-byte line that the reader skips, while 3 bytes reach the 7-byte
    // minimum.
    return entry.Source.size() + entry.SizeText.size() + entry.Target.size() < 3;
}

}  // namespace

bool IsFolderKind(TQueueKind kind) {
    return kind == qkFolderDownload || kind == qkFolderUpload;
}

bool IsUploadKind(TQueueKind kind) {
    return kind == qkFolderUpload || kind == qkFileUpload;
}

std::optional<TQueueKind> QueueKindFromNumber(long long number) {
    // This relies on the kinds running from 0 to 3 without gaps, so 7 or -1 give nullopt.
    if (number < qkFolderDownload || number > qkFileUpload) return std::nullopt;
    return static_cast<TQueueKind>(number);
}

std::string_view QueueKindImageKey(TQueueKind kind) {
    static constexpr std::string_view kKeys[] = {"FD", "ID", "FU", "IU"};
    auto index = static_cast<size_t>(kind);
    // A kind cast from any other number gets an empty key rather than a read past the table.
    return index < std::size(kKeys) ? kKeys[index] : std::string_view();
}

std::string QueueEntryFault(const TQueueEntry& entry) {
    for (const std::string* field : {&entry.Source, &entry.SizeText, &entry.Target})
        if (HoldsLineBreakOrFieldMark(*field)) return "含有换行符或控制字符 0x01";
    for (const std::string* field : {&entry.Source, &entry.SizeText, &entry.Target})
        if (HoldsQuoteComma(*field)) return "含有引号加逗号 (\",)";
    if (TooShortForQueueFile(entry)) return "路径太短";
    return {};
}

std::string QueueEntryRefusal(const TQueueEntry& entry) {
    std::string fault = QueueEntryFault(entry);
    if (fault.empty()) return {};
    return "已拒绝队列项目 " + entry.Source + ": " + fault + ", 队列文件无法原样保存它.";
}

}  // namespace quillon
