/*
 * Sums the queue for the information message and progress display. Folder entries are only
 * counted. File entries are counted, and their size texts are parsed using the locale's thousands
 * separator and added with saturation, so big sums cannot overflow. QueueInformationText formats
 * the totals with the same locale.
 */
#include "transfer/QueueTotals.h"

#include <charconv>
#include <limits>

namespace quillon {

namespace {

// The sum clamps at the int64 limits; for example, the maximum minus 10 plus 20 gives the maximum.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    if (b > 0 && a > std::numeric_limits<std::int64_t>::max() - b)
        return std::numeric_limits<std::int64_t>::max();
    if (b < 0 && a < std::numeric_limits<std::int64_t>::min() - b)
        return std::numeric_limits<std::int64_t>::min();
    return a + b;
}

std::string WithoutSeparators(std::string_view text, std::string_view separator) {
    if (separator.empty()) return std::string(text);
    std::string result;
    result.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        // With the separator ",", "1,234,567" becomes "1234567"; a separator of several bytes is
        // matched whole.
        if (text.substr(pos, separator.size()) == separator) {
            pos += separator.size();
        } else {
            result.push_back(text[pos++]);
        }
    }
    return result;
}

}  // namespace

std::int64_t QueueSizeTextToNumber(std::string_view text, const LocaleFormats& fmt) {
    std::string digits = WithoutSeparators(text, fmt.thousandsSeparator);
    std::int64_t value = 0;
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    // Trailing text, as in "12 KB", or an empty text gives 0, so such a size adds nothing.
    if (ec != std::errc() || ptr != end || digits.empty()) return 0;
    return value;
}

QueueTotals ComputeQueueTotals(const std::vector<TQueueEntry>& entries, const LocaleFormats& fmt) {
    QueueTotals totals;
    for (const auto& entry : entries) {
        if (IsFolderKind(entry.Kind)) {
            ++totals.folders;
        } else {
            ++totals.files;
            totals.totalBytes =
                SaturatingAdd(totals.totalBytes, QueueSizeTextToNumber(entry.SizeText, fmt));
        }
    }
    // The first file is counted as the one in progress; zero files give 0, not -1.
    totals.filesLeft = totals.files > 0 ? totals.files - 1 : 0;
    return totals;
}

std::string QueueInformationText(const QueueTotals& totals, const LocaleFormats& fmt) {
    std::string text = "队列概要:\n\n";
    text += "合计文件:" + std::to_string(totals.files) + "\n";
    text += "合计目录:" + std::to_string(totals.folders) + "\n";
    text += "合计字节:" + FormatThousands(totals.totalBytes, fmt);
    return text;
}

}  // namespace quillon
