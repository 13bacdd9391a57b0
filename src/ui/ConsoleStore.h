#pragma once
// The line store behind the log console (TWinConsole): a bounded list of coloured text lines with
// running totals, link recognition, and the copy/save/clear commands. Measuring, drawing, scrolling
// the picture and mouse selection belong to the view; it plugs its line wrapper in through Wrap
// and reads the records back to paint them.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillon {

// 0x00RRGGBB, or one of the system colours below, which the view resolves.
using TColor = std::uint32_t;
constexpr TColor Rgb(unsigned r, unsigned g, unsigned b) {
    return (r << 16) | (g << 8) | b;
}
inline constexpr TColor kSystemColorFlag = 0xFF000000u;
inline constexpr TColor clWindow = kSystemColorFlag | 5;      // background of text controls
inline constexpr TColor clWindowText = kSystemColorFlag | 8;  // normal text
inline constexpr bool IsSystemColor(TColor c) {
    return (c & kSystemColorFlag) != 0;
}

using TFontStyles = std::uint8_t;
inline constexpr TFontStyles fsBold = 1;
inline constexpr TFontStyles fsItalic = 2;
inline constexpr TFontStyles fsUnderline = 4;
inline constexpr TFontStyles fsStrikeOut = 8;

struct TConsoleStyle {
    TColor ForeColor = clWindowText;
    TColor BackColor = clWindow;
    TFontStyles FontStyle = 0;

    friend bool operator==(const TConsoleStyle&, const TConsoleStyle&) = default;
};

// How recognised links look and whether they react to clicks.
struct TURLData {
    bool Enabled = false;
    bool Clickable = false;
    TColor ForeColor = Rgb(0, 0, 255);
    TColor BackColor = clWindow;
    TFontStyles FontStyle = fsUnderline;
};

struct TConsoleLine {
    std::string Text;
    // Segment starts, ordered by position: each style holds from its position to the next entry.
    std::vector<std::pair<std::size_t, TConsoleStyle>> Styles;
    // Character ranges [first, end) recognised as links.
    std::vector<std::pair<std::size_t, std::size_t>> Urls;
    // Filled by the view's wrapper; 0 while the line has not been measured.
    int Rows = 0;
    std::vector<std::size_t> WrapPositions;
    // Selected characters [SelStart, SelEnd); empty when equal.
    std::size_t SelStart = 0;
    std::size_t SelEnd = 0;

    // The style in force at a character position.
    TConsoleStyle StyleAt(std::size_t pos) const;
    // The link covering a character position, if any.
    std::optional<std::string_view> UrlAt(std::size_t pos) const;
};

inline constexpr std::size_t kMaxConsoleLineLength = 1024;

// What the view has to do after a commit.
struct TConsoleCommit {
    bool Committed = false;    // false for an empty line, which is dropped
    bool DrawNewLine = false;  // the view was at the end: scroll the picture and paint the line
    bool FullRepaint = false;  // every fifth stored line the whole control is repainted
};

class TConsoleStore {
  public:
    TConsoleStore();

    int MaxRecords() const { return maxRecords_; }
    // 0..32768, other values are ignored. Lowering it below MaxRemove lowers MaxRemove too, and the
    // store is trimmed to the new bound at once.
    void SetMaxRecords(int value);
    int MaxRemove() const { return maxRemove_; }
    // 0..200 and below MaxRecords, other values are ignored.
    void SetMaxRemove(int value);

    TURLData URLText;
    // The control's own colours and font style, used for whole lines added with AddLine.
    TColor BackgroundColor = clWindow;
    TFontStyles FontStyle = 0;

    // Measures a committed line (fills Rows and WrapPositions) and returns its rows; 0 means the
    // control is too narrow to measure. Without a wrapper every line takes one row.
    std::function<int(TConsoleLine&)> Wrap;

    // One whole line in one colour; an empty text does nothing.
    TConsoleCommit AddLine(std::string_view text, TColor color);
    // Building a line in pieces: each piece may bring its own style; Commit stores the line.
    void Append(std::string_view text, const TConsoleStyle& style);
    TConsoleCommit Commit();

    void Clear();

    // Every line followed by CR LF; nullopt when the console is empty, so the clipboard is left
    // alone.
    std::optional<std::string> CopyAllText() const;
    // Writes every line as one text line, replacing the file or appending to it.
    bool SaveToFile(const std::string& fileName, bool replace) const;

    // Lines removed from the front since the console was made (trimmed or cleared): an index plus
    // this number names a line for good, while plain indexes shift when old lines go.
    std::uint64_t RemovedLines() const { return removedLines_; }

    const std::deque<TConsoleLine>& Lines() const { return lines_; }
    std::size_t LineCount() const { return lines_.size(); }
    std::size_t TotalChars() const { return totalChars_; }
    int TotalRows() const { return totalRows_; }

    // The display row shown at the end of the view; equal to TotalRows while following new lines.
    int ScrollPos() const { return scrollPos_; }
    // Clamped to 1..TotalRows (0 when empty).
    void SetScrollPos(int pos);

    // Re-measures a line after a resize, keeping the row total right.
    void Rewrap(std::size_t index);

  private:
    void Trim(std::size_t excess);
    void RemoveOldest(std::size_t count);

    int maxRecords_ = 500;
    int maxRemove_ = 10;
    std::deque<TConsoleLine> lines_;
    TConsoleLine pending_;
    std::size_t totalChars_ = 0;
    int totalRows_ = 0;
    int scrollPos_ = 0;
    std::uint64_t removedLines_ = 0;
};

// Gives every word of the line that has a link shape the link style; the style in force before
// the word resumes after it. A line without blanks is one word.
void MarkUrls(TConsoleLine& line, const TURLData& style);

}  // namespace quillon
