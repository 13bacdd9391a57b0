/*
 * Lines are built in pending_ with Append, or in one step with AddLine, and Commit moves them into
 * lines_. Commit then marks links, has the view's Wrap measure the line, and adds its size to the
 * character and row totals. When the store holds more than MaxRecords lines, Commit drops a batch
 * of the oldest lines through Trim and RemoveOldest. Every change to totalRows_ also moves
 * scrollPos_: a view that sat on the last row stays there, and any other view keeps showing the
 * same lines.
 */
#include "ui/ConsoleStore.h"

#include <algorithm>
#include <fstream>

#include "platform/Text.h"
#include "ui/UrlRecognition.h"

namespace quillon {
namespace {

// Never leaves half a UTF-8 sequence at the end of a cut text.
std::string_view CutAtCharacter(std::string_view text, std::size_t limit) {
    // Only a text longer than the limit is cut. If text[limit] is a UTF-8 continuation byte, end
    // steps back to the lead byte of that character, so the whole character is dropped.
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

// Styles is sorted, so the scan stops at the first start past pos and keeps the last one at or
// before it. For example, with {0: A, 5: B}, position 4 gives A and position 5 gives B. With no
// entries the default style is returned.
TConsoleStyle TConsoleLine::StyleAt(std::size_t pos) const {
    TConsoleStyle style;
    for (const auto& [start, s] : Styles) {
        if (start > pos) break;
        style = s;
    }
    return style;
}

// The first range that holds pos wins. The view points into Text and stays valid only while Text
// is unchanged.
std::optional<std::string_view> TConsoleLine::UrlAt(std::size_t pos) const {
    for (const auto& [first, end] : Urls) {
        if (pos >= first && pos < end) return std::string_view(Text).substr(first, end - first);
    }
    return std::nullopt;
}

void MarkUrls(TConsoleLine& line, const TURLData& style) {
    const TConsoleStyle urlStyle{style.ForeColor, style.BackColor, style.FontStyle};
    const std::string_view text = line.Text;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string_view::npos) end = text.size();
        if (end > pos && IsUrlWord(text.substr(pos, end - pos))) {
            // This must be read before any entries are removed, because it is the style the
            // character after the word had.
            const TConsoleStyle resume = line.StyleAt(end);
            auto& styles = line.Styles;
            // Starts inside the word, and one exactly at its end, are removed so that the resume
            // entry below is the only one there.
            styles.erase(
                std::remove_if(styles.begin(), styles.end(),
                               [&](const auto& e) { return e.first >= pos && e.first <= end; }),
                styles.end());
            auto at = std::lower_bound(styles.begin(), styles.end(), pos,
                                       [](const auto& e, std::size_t p) { return e.first < p; });
            // insert returns the new element, so at + 1 places the resume entry right after it and
            // keeps Styles sorted.
            at = styles.insert(at, {pos, urlStyle});
            if (end < text.size()) styles.insert(at + 1, {end, resume});
            line.Urls.emplace_back(pos, end);
        }
        pos = end + 1;
    }
}

TConsoleStore::TConsoleStore() = default;

// Example: lowering the bound from 500 to 300 while 420 lines are stored trims the 120 oldest at
// once.
void TConsoleStore::SetMaxRecords(int value) {
    if (value < 0 || value > 32768) return;
    maxRecords_ = value;
    if (maxRemove_ > maxRecords_) maxRemove_ = maxRecords_;
    if (lines_.size() > static_cast<std::size_t>(maxRecords_)) {
        Trim(lines_.size() - static_cast<std::size_t>(maxRecords_));
    }
}

void TConsoleStore::SetMaxRemove(int value) {
    if (value < 0 || value > 200 || value >= maxRecords_) return;
    maxRemove_ = value;
}

TConsoleCommit TConsoleStore::AddLine(std::string_view text, TColor color) {
    // Because pending_ is reset, a line half-built with Append is discarded.
    if (text.empty()) return {};
    pending_ = TConsoleLine{};
    Append(text, TConsoleStyle{color, BackgroundColor, FontStyle});
    return Commit();
}

void TConsoleStore::Append(std::string_view text, const TConsoleStyle& style) {
    // Once the line reaches 1024 bytes, room is 0 and every further piece is dropped.
    const std::size_t room = kMaxConsoleLineLength - pending_.Text.size();
    text = CutAtCharacter(text, room);
    if (text.empty()) return;
    const std::size_t start = pending_.Text.size();
    // Styles is non-empty here, so StyleAt(start) is the style of the last segment. A piece in
    // that same style simply extends the segment.
    if (pending_.Styles.empty() || !(pending_.StyleAt(start) == style)) {
        pending_.Styles.emplace_back(start, style);
    }
    pending_.Text.append(text);
}

TConsoleCommit TConsoleStore::Commit() {
    TConsoleCommit result;
    if (pending_.Text.empty()) {
        pending_ = TConsoleLine{};
        return result;
    }
    // This must be taken before the new rows are counted. It records whether the view was
    // following the end.
    const bool atEnd = scrollPos_ == totalRows_;
    lines_.push_back(std::move(pending_));
    pending_ = TConsoleLine{};
    TConsoleLine& line = lines_.back();
    if (URLText.Enabled) MarkUrls(line, URLText);
    line.Rows = Wrap ? Wrap(line) : 1;
    totalChars_ += line.Text.size();
    const int newRows = line.Rows;
    // An unmeasured line (0 rows) changes neither the row total nor the scroll position.
    if (newRows > 0) {
        totalRows_ += newRows;
        if (atEnd) scrollPos_ = totalRows_;
    }

    // The store is trimmed even while the control is too narrow to measure lines, so a hidden or
    // collapsed console cannot grow without bound.
    if (lines_.size() > static_cast<std::size_t>(maxRecords_)) {
        // Lines are removed in batches, not one at a time. For example, with 500 and 10, the 501st
        // line leaves 491. With MaxRecords 0 the new line itself is removed, so DrawNewLine below
        // is false.
        Trim(static_cast<std::size_t>(std::max(maxRemove_, 1)));
    }

    result.Committed = true;
    result.DrawNewLine = atEnd && newRows > 0 && !lines_.empty();
    result.FullRepaint = !lines_.empty() && lines_.size() % 5 == 0;
    return result;
}

void TConsoleStore::Trim(std::size_t count) {
    // The count is capped at the number of stored lines, which RemoveOldest requires.
    RemoveOldest(std::min(count, lines_.size()));
}

void TConsoleStore::RemoveOldest(std::size_t count) {
    int removedRows = 0;
    for (std::size_t i = 0; i < count; ++i) {
        totalChars_ -= lines_.front().Text.size();
        removedRows += lines_.front().Rows;
        lines_.pop_front();
    }
    // The count keeps growing across trims, so an index plus RemovedLines names the same line
    // after old lines go.
    removedLines_ += count;
    const bool atEnd = scrollPos_ == totalRows_;
    totalRows_ -= removedRows;
    // The lines the user is looking at stay in view: their row numbers moved up.
    scrollPos_ = atEnd ? totalRows_ : std::max(scrollPos_ - removedRows, totalRows_ > 0 ? 1 : 0);
}

void TConsoleStore::Clear() {
    // Cleared lines count as removed, so identifiers handed out earlier do not name new lines.
    removedLines_ += lines_.size();
    lines_.clear();
    pending_ = TConsoleLine{};
    totalChars_ = 0;
    totalRows_ = 0;
    scrollPos_ = 0;
}

void TConsoleStore::SetScrollPos(int pos) {
    scrollPos_ = totalRows_ == 0 ? 0 : std::clamp(pos, 1, totalRows_);
}

// The line's old row count is swapped for the new one. A view that was at the end keeps following
// it.
void TConsoleStore::Rewrap(std::size_t index) {
    if (index >= lines_.size() || !Wrap) return;
    TConsoleLine& line = lines_[index];
    const bool atEnd = scrollPos_ == totalRows_;
    totalRows_ -= line.Rows;
    line.Rows = Wrap(line);
    totalRows_ += line.Rows;
    if (atEnd) scrollPos_ = totalRows_;
}

std::optional<std::string> TConsoleStore::CopyAllText() const {
    if (lines_.empty()) return std::nullopt;
    std::string text;
    // Two bytes per line are reserved for the CR LF.
    text.reserve(totalChars_ + 2 * lines_.size());
    for (const auto& line : lines_) {
        text.append(UnescapeAmpersands(line.Text));
        text.append("\r\n");
    }
    return text;
}

bool TConsoleStore::SaveToFile(const std::string& fileName, bool replace) const {
    // Binary mode writes '\n' unchanged. When replace is false, lines go to the end of an existing
    // file.
    std::ofstream out(
        fileName, replace ? std::ios::binary | std::ios::trunc : std::ios::binary | std::ios::app);
    if (!out) return false;
    for (const auto& line : lines_) {
        const std::string shown = UnescapeAmpersands(line.Text);
        out.write(shown.data(), static_cast<std::streamsize>(shown.size()));
        out.put('\n');
    }
    out.flush();
    // The stream state after flush is returned, so a failed write or flush gives false.
    return static_cast<bool>(out);
}

}  // namespace quillon
