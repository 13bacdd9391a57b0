/*
 * Compares two pane rows for sorting a list: OrderForColumn picks name, size or date ordering from
 * the column number and caption, and CompareRows dispatches to a private comparer. Without the
 * mixed flag each comparer first separates rows by image index (parent, folder, link, file). With
 * it, only the parent row (by name) or rows with empty text (by size or date) are set apart before
 * values are compared. The direction is applied only to the value comparison, so that grouping
 * holds in descending order too. Size text becomes a number again by stripping the locale's
 * thousands separator.
 */
#include "ui/PaneOrdering.h"

#include "platform/Text.h"

namespace quillon {
namespace {

int Sign(long long v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

int Directed(int comparison, bool ascending) {
    return ascending ? comparison : -comparison;
}

int CompareNames(const TPaneRow& a, const TPaneRow& b, const TOrderState& s) {
    if (!s.mixed) {
        // Not passed through Directed: folders stay above files in both directions.
        if (a.ImageIndex != b.ImageIndex) return a.ImageIndex - b.ImageIndex;
    } else {
        const bool aParent = a.ImageIndex == kImageParent;
        const bool bParent = b.ImageIndex == kImageParent;
        if (aParent != bParent) return aParent ? -1 : 1;
    }
    return Directed(CompareTextAscii(a.Caption, b.Caption), s.ascending);
}

int CompareSizes(const TPaneRow& a, const TPaneRow& b, const TOrderState& s,
                 const LocaleFormats& fmt) {
    if (!s.mixed) {
        const bool aParent = a.ImageIndex == kImageParent;
        const bool bParent = b.ImageIndex == kImageParent;
        if (aParent != bParent) return aParent ? -1 : 1;
        if (a.ImageIndex != b.ImageIndex) return a.ImageIndex - b.ImageIndex;
    } else {
        const bool aEmpty = a.SizeText.empty();
        const bool bEmpty = b.SizeText.empty();
        // In mixed order rows without size text go before sized ones in both directions; two empty
        // ones tie.
        if (aEmpty || bEmpty) return aEmpty == bEmpty ? 0 : (aEmpty ? -1 : 1);
    }
    const long long av = SizeTextValue(a.SizeText, fmt);
    const long long bv = SizeTextValue(b.SizeText, fmt);
    // Compared as numbers, not text, so "9" goes before "10".
    return Directed(av < bv ? -1 : (av > bv ? 1 : 0), s.ascending);
}

// Newest first while ascending; text that is not a date orders by its text.
int CompareDateTexts(const std::string& a, const std::string& b, const TOrderState& s,
                     const LocaleFormats& fmt) {
    const auto ad = ParseDateTime(a, fmt);
    const auto bd = ParseDateTime(b, fmt);
    if (ad && bd) {
        // b minus a, so a later a yields -1 and goes first when ascending. Example: a at 12:00 and
        // b at 11:00 give Sign(-3600), that is -1.
        const int byTime = Sign(SerialSeconds(*bd) - SerialSeconds(*ad));
        // Equal times fall through to a text comparison, except in mixed order where they tie.
        if (byTime != 0 || s.mixed) return Directed(byTime, s.ascending);
    }
    return Directed(CompareTextAscii(a, b), s.ascending);
}

int CompareDates(const TPaneRow& a, const TPaneRow& b, const TOrderState& s,
                 const LocaleFormats& fmt) {
    // column - 1 picks the sub-item: column 2 reads sub-item 1, DateText, and columns past 3 read
    // an empty text.
    const std::string& at = a.SubItem(s.column - 1);
    const std::string& bt = b.SubItem(s.column - 1);
    if (!s.mixed) {
        if (a.ImageIndex != b.ImageIndex) return a.ImageIndex - b.ImageIndex;
    } else if (at.empty() || bt.empty()) {
        return at.empty() == bt.empty() ? 0 : (at.empty() ? -1 : 1);
    }
    return CompareDateTexts(at, bt, s, fmt);
}

std::string_view Extension(std::string_view name) {
    const auto dot = name.rfind('.');
    // The dot stays in the result; a name without a dot has an empty extension.
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

}  // namespace

TRowOrder OrderForColumn(int column, std::string_view caption) {
    // The caption wins over the number: a column 1 captioned "Target" orders by name, not size.
    if (column == 0 || column == 3 || caption == "Target") return TRowOrder::Name;
    if (column == 1) return TRowOrder::Size;
    // Every other column, negative numbers included, orders by date.
    return TRowOrder::Date;
}

long long SizeTextValue(std::string_view sizeText, const LocaleFormats& fmt) {
    std::string digits;
    digits.reserve(sizeText.size());
    const std::string& sep = fmt.thousandsSeparator;
    // Example: with separator ",", "1,234,567" gives "1234567"; other characters are kept, and
    // text ParseInt64 rejects counts as 0.
    for (std::size_t i = 0; i < sizeText.size();) {
        // An empty separator would match at every position without advancing i, hence the check.
        if (!sep.empty() && sizeText.substr(i, sep.size()) == sep) {
            i += sep.size();
        } else {
            digits.push_back(sizeText[i++]);
        }
    }
    return ParseInt64(digits).value_or(0);
}

int CompareRows(const TPaneRow& a, const TPaneRow& b, const TOrderState& state,
                std::string_view caption, const LocaleFormats& fmt) {
    switch (OrderForColumn(state.column, caption)) {
        case TRowOrder::Name:
            return CompareNames(a, b, state);
        case TRowOrder::Size:
            return CompareSizes(a, b, state, fmt);
        case TRowOrder::Date:
            break;
    }
    return CompareDates(a, b, state, fmt);
}

int CompareByExtension(const TPaneRow& a, const TPaneRow& b) {
    // Image index first, so folders group before files, then extension order within each group.
    if (a.ImageIndex != b.ImageIndex) return a.ImageIndex - b.ImageIndex;
    return CompareTextAscii(Extension(a.Caption), Extension(b.Caption));
}

}  // namespace quillon
