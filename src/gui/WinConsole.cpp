/*
 * Draws a TConsoleStore's lines in a scroll area whose bar counts display rows, and hooks its Wrap
 * into the store so wrap positions follow this viewport's width and per-style character advances.
 * The store's scroll position is the 1-based number of the bottom row shown. VisibleRows lays rows
 * out upwards from it, and painting, hit testing and CharacterPosition share that layout. The
 * selection is two Hits whose line numbers include RemovedLines, so trimming does not move them; a
 * release either reports a link or copies the selection.
 */
#include "gui/WinConsole.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "gui/QtText.h"
#include "platform/Text.h"

namespace quillon {
namespace {

// Text starts 2 pixels in, but rows are measured from 4 and must stay 16 short of the right edge,
// so a wrapped row never touches the border or the scroll bar.
constexpr int kTextLeft = 2;
constexpr int kMeasureMargin = 4;
constexpr int kRightSlack = 16;
// resizeEvent rewraps only above this viewport width; narrower sizes keep the current wrap
// positions.
constexpr int kMinRewrapWidth = 60;

struct Decoded {
    char32_t c;
    std::size_t length;
};

// Bytes that do not form a valid sequence count as one character each, so walking a line always
// moves forward.
Decoded DecodeAt(std::string_view text, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    // The UTF-8 lead byte sets the length: 0xxxxxxx one byte, 110xxxxx two, 1110xxxx three,
    // 11110xxx four; any other byte, or a sequence cut off by the end of the text, counts alone.
    std::size_t length = b0 < 0x80           ? 1
                         : (b0 >> 5) == 0x6  ? 2
                         : (b0 >> 4) == 0xE  ? 3
                         : (b0 >> 3) == 0x1E ? 4
                                             : 1;
    if (i + length > text.size()) length = 1;
    char32_t c = length == 1   ? b0
                 : length == 2 ? (b0 & 0x1F)
                 : length == 3 ? (b0 & 0x0F)
                               : (b0 & 0x07);
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        // A byte that is not 10xxxxxx ends the attempt, and the lead byte is returned alone.
        if ((b & 0xC0) != 0x80) return {b0, 1};
        c = (c << 6) | (b & 0x3F);
    }
    return {c, length};
}

// The log doubles every "&" because a single one marks a hidden mnemonic when drawn.
QString DisplayText(std::string_view text) {
    // A lone '&' is dropped and '&&' becomes '&', so 'a&b&&c' is shown as 'ab&c'.
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                shown.push_back('&');
                ++i;
            }
            continue;
        }
        shown.push_back(text[i]);
    }
    return ToQString(shown);
}

// One step of a walk over a line: the character's byte length, what it shows and its style.
struct Step {
    std::size_t length;
    char32_t shown;  // 0 for a hidden mnemonic marker
};

// Matches DisplayText so measured widths agree with drawn ones: '&&' is one '&' over two bytes,
// and a lone '&' takes one byte and shows 0, which Advance gives no width.
Step StepAt(std::string_view text, std::size_t i) {
    if (text[i] == '&') {
        if (i + 1 < text.size() && text[i + 1] == '&') return {2, U'&'};
        return {1, 0};
    }
    const Decoded d = DecodeAt(text, i);
    return {d.length, d.c};
}

// Follows the style table while a walk moves forward.
class StyleCursor {
  public:
    // The line must outlive the cursor, and At must get positions that never go back, because
    // entries already passed are not looked at again.
    explicit StyleCursor(const TConsoleLine& line) : line_(line) {}
    // Gives the font style of the last Styles entry starting at or before pos, or the initial
    // style when none does.
    TFontStyles At(std::size_t pos) {
        const auto& styles = line_.Styles;
        while (next_ < styles.size() && styles[next_].first <= pos)
            current_ = styles[next_++].second;
        return current_.FontStyle;
    }

  private:
    const TConsoleLine& line_;
    std::size_t next_ = 0;
    TConsoleStyle current_;
};

// Row 0 starts at byte 0 and each wrap position begins another, so the size equals the row count
// Wrap returned.
std::vector<std::size_t> RowStarts(const TConsoleLine& line) {
    std::vector<std::size_t> starts{0};
    starts.insert(starts.end(), line.WrapPositions.begin(), line.WrapPositions.end());
    return starts;
}

}  // namespace

TWinConsole::TWinConsole(TConsoleStore& store, QWidget* parent)
    : QAbstractScrollArea(parent), store_(store) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(false);
    // Fonts and maxCharWidth_ must be ready before the store can call Wrap through the hook set
    // below.
    ResetFonts();
    store_.Wrap = [this](TConsoleLine& line) { return Wrap(line); };

    menu_ = new QMenu(this);
    connect(menu_->addAction(QString::fromUtf8("复制到剪贴板(&C)")), &QAction::triggered, this,
            &TWinConsole::CopyAll);
    connect(menu_->addAction(QString::fromUtf8("保存为文件(&S)")), &QAction::triggered, this,
            &TWinConsole::SaveToFile);
    connect(menu_->addAction(QString::fromUtf8("清除(&L)")), &QAction::triggered, this,
            &TWinConsole::Clear);
    SyncScrollBar();
}

TWinConsole::~TWinConsole() {
    // The store lives on; it must not call back into a destroyed control.
    store_.Wrap = nullptr;
}

int TWinConsole::RowHeight() const {
    return QFontMetrics(font()).height();
}

// Drops all 16 cached fonts and advance tables so they are rebuilt from the current font.
// maxCharWidth_, the bold font's widest character and at least 1, feeds Wrap's too-narrow test and
// the click tolerance on release.
void TWinConsole::ResetFonts() {
    for (auto& f : fonts_) f.reset();
    for (auto& a : advances_) a.clear();
    maxCharWidth_ = std::max(1, QFontMetrics(FontFor(fsBold)).maxWidth());
}

const QFont& TWinConsole::FontFor(TFontStyles style) const {
    // The low four style bits pick one of 16 slots, each built from the widget font on first use.
    std::optional<QFont>& slot = fonts_[style & 0x0F];
    if (!slot) {
        QFont f = font();
        f.setBold((style & fsBold) != 0);
        f.setItalic((style & fsItalic) != 0);
        f.setUnderline((style & fsUnderline) != 0);
        f.setStrikeOut((style & fsStrikeOut) != 0);
        slot = f;
    }
    return *slot;
}

int TWinConsole::Advance(TFontStyles style, char32_t c) const {
    if (c == 0) return 0;
    QHash<char32_t, int>& cache = advances_[style & 0x0F];
    auto it = cache.constFind(c);
    if (it != cache.constEnd()) return *it;
    const int width = QFontMetrics(FontFor(style)).horizontalAdvance(QString::fromUcs4(&c, 1));
    cache.insert(c, width);
    return width;
}

QColor TWinConsole::Resolve(TColor color) const {
    if (color == clWindow) return palette().color(QPalette::Base);
    if (IsSystemColor(color)) return palette().color(QPalette::Text);
    // Other colours take red from bits 16 to 23 and blue from the low byte, so 0xFF8000 gives 255,
    // 128, 0.
    return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

// Recomputes WrapPositions and returns the row count, one more than the breaks. Characters join a
// row until the next would pass the limit; the new row then starts after the row's last blank if
// it has one, else at that character.
int TWinConsole::Wrap(TConsoleLine& line) const {
    line.WrapPositions.clear();
    const int width = viewport()->width();
    // When the viewport is narrower than two of the widest characters, it returns 0 rows and no
    // breaks; VisibleRows skips lines whose Rows is 0.
    if (width < 2 * maxCharWidth_) return 0;
    const int limit = width - kRightSlack;
    const std::string_view text = line.Text;
    StyleCursor styles(line);
    std::size_t rowStart = 0;
    std::size_t afterBlank = 0;  // start of the text after the row's last blank; 0 when none
    int rowWidth = 0;
    int widthToBlank = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Step step = StepAt(text, i);
        const int advance = Advance(styles.At(i), step.shown);
        // A row always takes at least one character, so one wider than the limit still advances
        // the walk. With width 300 the limit is 284, and a 275-pixel row cannot take an 8-pixel
        // character: 4 + 275 + 8 = 287.
        if (i > rowStart && kMeasureMargin + rowWidth + advance > limit) {
            // The blank stays on the old row and the text after it moves down with its width: a
            // 50-pixel row with 30 up to and including the blank leaves 20.
            if (afterBlank > rowStart && afterBlank <= i) {
                rowStart = afterBlank;
                rowWidth -= widthToBlank;
            } else {
                rowStart = i;
                rowWidth = 0;
            }
            line.WrapPositions.push_back(rowStart);
            afterBlank = 0;
        }
        rowWidth += advance;
        if (step.shown == U' ') {
            afterBlank = i + step.length;
            widthToBlank = rowWidth;
        }
        i += step.length;
    }
    return static_cast<int>(line.WrapPositions.size()) + 1;
}

// Rewraps every line for the new width. A view at the end stays at the end; otherwise the line
// holding the bottom row stays at the bottom.
void TWinConsole::RewrapAll() {
    const auto& lines = store_.Lines();
    const bool atEnd = store_.ScrollPos() == store_.TotalRows();
    // The line at the bottom of the view stays there.
    std::size_t bottomLine = 0;
    int rows = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        rows += lines[i].Rows;
        bottomLine = i;
        if (rows >= store_.ScrollPos() && lines[i].Rows > 0) break;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) store_.Rewrap(i);
    if (atEnd) {
        store_.SetScrollPos(store_.TotalRows());
    } else {
        int pos = 0;
        for (std::size_t i = 0; i <= bottomLine && i < lines.size(); ++i) pos += lines[i].Rows;
        store_.SetScrollPos(pos);
    }
}

// The range starts at 1 because the scroll position numbers rows from 1; an empty store gives 0 to
// 0. syncing_ keeps scrollContentsBy from writing these changes back to the store.
void TWinConsole::SyncScrollBar() {
    syncing_ = true;
    QScrollBar* bar = verticalScrollBar();
    const int total = store_.TotalRows();
    bar->setRange(total > 0 ? 1 : 0, total);
    bar->setPageStep(std::max(1, viewport()->height() / std::max(1, RowHeight())));
    bar->setValue(store_.ScrollPos());
    syncing_ = false;
}

void TWinConsole::LineAdded() {
    SyncScrollBar();
    if (store_.LineCount() == 0) return;
    const TConsoleLine& line = store_.Lines().back();
    // The log is drawn by hand: a screen reader reads the newest line from the description.
    setAccessibleDescription(ToQString(line.Text));
    // A line with no rows, or a user reading further up, only changes the bar.
    if (line.Rows <= 0 || store_.ScrollPos() != store_.TotalRows()) return;
    // Every fifth stored line repaints the whole view; otherwise the picture shifts up for sdUp
    // and down for sdDown.
    if (store_.LineCount() % 5 == 0) {
        viewport()->update();
    } else {
        // Moving the picture up and drawing only the freed strip keeps a busy log cheap.
        const int shift = line.Rows * RowHeight();
        viewport()->scroll(0, scrollDir_ == sdUp ? -shift : shift);
    }
}

void TWinConsole::CopyAll() {
    if (const auto text = store_.CopyAllText())
        QGuiApplication::clipboard()->setText(ToQString(*text));
}

void TWinConsole::SaveToFile() {
    const QString name = QFileDialog::getSaveFileName(
        this, QString::fromUtf8("保存日志窗口"), QString(), QString::fromUtf8("文本文档 (*.txt)"));
    if (!name.isEmpty()) store_.SaveToFile(FromQString(name), true);
}

void TWinConsole::Clear() {
    store_.Clear();
    pressHit_.reset();
    dragHit_.reset();
    SyncScrollBar();
    viewport()->update();
}

// Lays rows out from the viewport bottom upwards, newest line first. end is the global number of
// line i's last row, and lines starting past the scroll position lie below the view. Stacking
// stops once a row reaches the top, and that row may be cut off.
std::vector<TWinConsole::VisibleRow> TWinConsole::VisibleRows() const {
    std::vector<VisibleRow> rows;
    const auto& lines = store_.Lines();
    const int height = RowHeight();
    int end = store_.TotalRows();  // global row number of the last row of line i
    int y = viewport()->height();
    for (std::size_t i = lines.size(); i-- > 0 && y > 0;) {
        const TConsoleLine& line = lines[i];
        const int first = end - line.Rows + 1;
        if (line.Rows > 0 && first <= store_.ScrollPos()) {
            const std::vector<std::size_t> starts = RowStarts(line);
            // Gives the lowest row shown, counted within the line: a 3-row line ending at global
            // row 10 with position 9 shows rows 1 and 0.
            const int lastShown = std::min(end, store_.ScrollPos()) - first;
            for (int r = lastShown; r >= 0 && y > 0; --r) {
                y -= height;
                const auto index = static_cast<std::size_t>(r);
                const std::size_t rowEnd =
                    index + 1 < starts.size() ? starts[index + 1] : line.Text.size();
                rows.push_back({i, starts[index], rowEnd, y});
            }
        }
        end -= line.Rows;
    }
    if (scrollDir_ == sdDown) {
        // The same rows with the order of the lines reversed: the newest line at the top, each
        // line's own rows still reading downwards. Rows come newest line first, last row first.
        const int viewHeight = viewport()->height();
        std::size_t first = 0;
        while (first < rows.size()) {
            std::size_t last = first;
            while (last + 1 < rows.size() && rows[last + 1].line == rows[first].line) ++last;
            // rows[first] is the line's bottom row, rows[last] its top row.
            const int blockTop = rows[last].top;
            const int blockBottom = rows[first].top + height;
            // With a 100-pixel view and 16-pixel rows, a newest line at tops 68 and 84 moves to 0
            // and 16; the next line, spanning 36 to 68, moves to 32 and 48.
            const int mirroredTop = viewHeight - blockBottom;
            for (std::size_t i = first; i <= last; ++i)
                rows[i].top = mirroredTop + (rows[i].top - blockTop);
            first = last + 1;
        }
    }
    return rows;
}

void TWinConsole::SetScrollDir(TScrollDir direction) {
    if (direction == scrollDir_) return;
    scrollDir_ = direction;
    // The end of the log is where the newest line is: at the top of the bar for sdDown.
    verticalScrollBar()->setInvertedAppearance(direction == sdDown);
    verticalScrollBar()->setInvertedControls(direction == sdDown);
    viewport()->update();
}

std::pair<std::size_t, std::size_t> TWinConsole::SelectionIn(std::size_t line,
                                                             std::size_t length) const {
    if (!pressHit_ || !dragHit_) return {0, 0};
    Hit a = *pressHit_;
    Hit b = *dragHit_;
    if (b.line < a.line || (b.line == a.line && b.pos < a.pos)) std::swap(a, b);
    line += store_.RemovedLines();
    if (line < a.line || line > b.line) return {0, 0};
    const std::size_t from = line == a.line ? a.pos : 0;
    const std::size_t to = line == b.line ? b.pos : length;
    return {from, std::max(from, to)};
}

// Cuts the row at style changes and selection edges, so each piece has one font and one colour
// pair and lies wholly inside or outside the selection. NoColors replaces the line's colours with
// the store background and the window text colour.
void TWinConsole::DrawRow(QPainter& painter, const VisibleRow& row) const {
    const TConsoleLine& line = store_.Lines()[row.line];
    const auto [selFrom, selTo] = SelectionIn(row.line, line.Text.size());
    std::vector<std::size_t> cuts{row.start, row.end};
    for (const auto& entry : line.Styles)
        if (entry.first > row.start && entry.first < row.end) cuts.push_back(entry.first);
    for (std::size_t cut : {selFrom, selTo})
        if (cut > row.start && cut < row.end) cuts.push_back(cut);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    const int height = RowHeight();
    int x = kTextLeft;
    const QColor ownBack = Resolve(store_.BackgroundColor);
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        const std::size_t from = cuts[k];
        const std::size_t to = cuts[k + 1];
        const TConsoleStyle style = line.StyleAt(from);
        const bool selected = from >= selFrom && to <= selTo && selFrom < selTo;
        const QString text = DisplayText(std::string_view(line.Text).substr(from, to - from));
        const QFont& f = FontFor(style.FontStyle);
        const int width = QFontMetrics(f).horizontalAdvance(text);
        const QColor back = selected ? SelectColor : NoColors ? ownBack : Resolve(style.BackColor);
        const QColor fore = NoColors ? Resolve(clWindowText) : Resolve(style.ForeColor);
        const QRect rect(x, row.top, width, height);
        painter.fillRect(rect, back);
        painter.setFont(f);
        painter.setPen(fore);
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        x += width;
    }
}

// The viewport is opaque, so the damaged area is filled first. Rows wholly outside that area are
// skipped, so after LineAdded's shift only the freed strip is drawn.
void TWinConsole::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), Resolve(store_.BackgroundColor));
    const int height = RowHeight();
    for (const VisibleRow& row : VisibleRows()) {
        if (row.top + height <= event->rect().top() || row.top > event->rect().bottom()) continue;
        DrawRow(painter, row);
    }
}

void TWinConsole::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (viewport()->width() > kMinRewrapWidth) RewrapAll();
    SyncScrollBar();
    viewport()->update();
}

void TWinConsole::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // The caches are cleared before rewrapping because Wrap measures with them.
    if (event->type() == QEvent::FontChange) {
        ResetFonts();
        RewrapAll();
        SyncScrollBar();
        viewport()->update();
    }
}

// The pixel delta is ignored: the bar's value becomes the store's scroll position and the view is
// redrawn, except while SyncScrollBar is setting the bar from the store.
void TWinConsole::scrollContentsBy(int, int) {
    if (syncing_) return;
    store_.SetScrollPos(verticalScrollBar()->value());
    viewport()->update();
}

// Finds the row band holding the point, then adds advances until a character ends right of it;
// that character is hit. A point left of the text hits the first character, one right of it gives
// the row end, and a point on no row gives nullopt.
std::optional<TWinConsole::Hit> TWinConsole::HitTest(const QPoint& point) const {
    const int height = RowHeight();
    for (const VisibleRow& row : VisibleRows()) {
        if (point.y() < row.top || point.y() >= row.top + height) continue;
        const TConsoleLine& line = store_.Lines()[row.line];
        const std::string_view text = line.Text;
        StyleCursor styles(line);
        int x = kTextLeft;
        for (std::size_t i = row.start; i < row.end;) {
            const Step step = StepAt(text, i);
            x += Advance(styles.At(i), step.shown);
            if (point.x() < x) return Hit{row.line + store_.RemovedLines(), i};
            i += step.length;
        }
        return Hit{row.line + store_.RemovedLines(), row.end};
    }
    return std::nullopt;
}

// Takes a store index, not a global number. Returns the middle of the character holding byte pos,
// on the shown row's centre line; positions off screen give nullopt.
std::optional<QPoint> TWinConsole::CharacterPosition(std::size_t lineIndex, std::size_t pos) const {
    if (lineIndex >= store_.LineCount()) return std::nullopt;
    const TConsoleLine& line = store_.Lines()[lineIndex];
    for (const VisibleRow& row : VisibleRows()) {
        if (row.line != lineIndex || pos < row.start || pos >= row.end) continue;
        StyleCursor styles(line);
        int x = kTextLeft;
        for (std::size_t i = row.start; i < row.end;) {
            const Step step = StepAt(line.Text, i);
            const int advance = Advance(styles.At(i), step.shown);
            if (i + step.length > pos) return QPoint(x + advance / 2, row.top + RowHeight() / 2);
            x += advance;
            i += step.length;
        }
    }
    return std::nullopt;
}

// Both hits start equal, so a click without movement selects an empty range; other buttons wait
// for the release.
void TWinConsole::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressPoint_ = event->position().toPoint();
    pressHit_ = HitTest(pressPoint_);
    dragHit_ = pressHit_;
}

void TWinConsole::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || !pressHit_) return;
    if (const auto hit = HitTest(event->position().toPoint())) {
        dragHit_ = hit;
        viewport()->update();
    }
}

void TWinConsole::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        menu_->popup(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton || !pressHit_) return;
    const QPoint point = event->position().toPoint();
    if (const auto hit = HitTest(point)) dragHit_ = hit;
    const QPoint moved = point - pressPoint_;
    // Moving no more than one widest character and one row counts as a click; a click on a link
    // reports the link, clears the selection and copies nothing.
    if (std::abs(moved.x()) <= maxCharWidth_ && std::abs(moved.y()) <= RowHeight()) {
        const TURLData& urls = store_.URLText;
        const std::uint64_t first = store_.RemovedLines();
        // The pressed line must still be in the store for its link to be looked up.
        const bool kept = pressHit_->line >= first && pressHit_->line - first < store_.LineCount();
        if (urls.Enabled && urls.Clickable && OnUrlClick && kept) {
            const auto url = store_.Lines()[pressHit_->line - first].UrlAt(pressHit_->pos);
            if (url) {
                const std::string text(*url);
                pressHit_.reset();
                dragHit_.reset();
                OnUrlClick(text);
                viewport()->update();
                return;
            }
        }
    }

    // Otherwise, each selected line's bytes go through UnescapeAmpersands, each followed by CR LF;
    // an empty selection leaves the clipboard alone.
    std::string selected;
    Hit a = *pressHit_;
    Hit b = *dragHit_;
    if (b.line < a.line || (b.line == a.line && b.pos < a.pos)) std::swap(a, b);
    const auto& lines = store_.Lines();
    // Lines logged meanwhile may have pushed the first selected ones out of the store.
    const std::uint64_t first = store_.RemovedLines();
    const std::size_t start = a.line > first ? static_cast<std::size_t>(a.line - first) : 0;
    const std::size_t last = b.line >= first ? static_cast<std::size_t>(b.line - first) : 0;
    for (std::size_t i = start; b.line >= first && i <= last && i < lines.size(); ++i) {
        const auto [from, to] = SelectionIn(i, lines[i].Text.size());
        if (from >= to) continue;
        selected.append(
            UnescapeAmpersands(std::string_view(lines[i].Text).substr(from, to - from)));
        selected.append("\r\n");
    }
    pressHit_.reset();
    dragHit_.reset();
    if (!selected.empty()) QGuiApplication::clipboard()->setText(ToQString(selected));
    viewport()->update();
}

void TWinConsole::contextMenuEvent(QContextMenuEvent* event) {
    // The menu opens on the button's release instead.
    event->accept();
}

}  // namespace quillon
