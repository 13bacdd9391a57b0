#pragma once
// The log console of the desktop window: draws the lines of a TConsoleStore word-wrapped in their
// colours, follows new lines unless the user scrolled up, copies every drag-selection to the
// clipboard at once and reports clicks on recognised links.
#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPoint>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/ConsoleStore.h"

class QMenu;

namespace quillon {

// sdUp: new lines are added at the bottom and the text moves up; sdDown: new lines appear at the
// top and the text moves down.
enum TScrollDir { sdDown, sdUp };

class TWinConsole final : public QAbstractScrollArea {
    Q_OBJECT

  public:
    // The store outlives the control; the control plugs its line wrapper into it.
    explicit TWinConsole(TConsoleStore& store, QWidget* parent = nullptr);
    ~TWinConsole() override;

    TConsoleStore& Store() { return store_; }

    TScrollDir ScrollDir() const { return scrollDir_; }
    void SetScrollDir(TScrollDir direction);

    bool NoColors = false;
    QColor SelectColor = QColor(0, 128, 128);
    // A click on a recognised link, when the store's URLText is enabled and clickable.
    std::function<void(const std::string& url)> OnUrlClick;

    QMenu* Menu() const { return menu_; }

    // The store committed a new line: shows it, or only extends the scroll bar when the user is
    // reading further up.
    void LineAdded();
    void CopyAll();
    void SaveToFile();
    void Clear();

    // Height of one display row in pixels.
    int RowHeight() const;
    // Where the first character of a line is drawn; nullopt when the line is not on screen.
    std::optional<QPoint> CharacterPosition(std::size_t lineIndex, std::size_t pos) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    struct VisibleRow {
        std::size_t line;
        std::size_t start;
        std::size_t end;
        int top;
    };
    struct Hit {
        std::uint64_t line;  // index + the store's RemovedLines(), so trimming cannot shift it
        std::size_t pos;
    };

    int Wrap(TConsoleLine& line) const;
    void RewrapAll();
    void SyncScrollBar();
    std::vector<VisibleRow> VisibleRows() const;
    std::optional<Hit> HitTest(const QPoint& point) const;
    int Advance(TFontStyles style, char32_t c) const;
    const QFont& FontFor(TFontStyles style) const;
    QColor Resolve(TColor color) const;
    void DrawRow(QPainter& painter, const VisibleRow& row) const;
    std::pair<std::size_t, std::size_t> SelectionIn(std::size_t line, std::size_t length) const;
    void ResetFonts();

    TConsoleStore& store_;
    QMenu* menu_ = nullptr;
    mutable std::array<std::optional<QFont>, 16> fonts_;
    mutable std::array<QHash<char32_t, int>, 16> advances_;
    int maxCharWidth_ = 8;
    bool syncing_ = false;
    // Drag selection: where the left button went down and where the pointer is now.
    std::optional<Hit> pressHit_;
    std::optional<Hit> dragHit_;
    QPoint pressPoint_;
    TScrollDir scrollDir_ = sdUp;
};

}  // namespace quillon
