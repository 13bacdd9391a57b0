#include "gui/ProgressPanel.h"

#include <QPainter>
#include <algorithm>

namespace quillon {

namespace {
// A panel squeezed to this width or less has no room for a bar.
constexpr int kCollapsedWidth = 5;
}  // namespace

ProgressPanel::ProgressPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("ProgressPanel");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QString::fromUtf8("传输进度"));
}

void ProgressPanel::SetProgress(int percent, const QString& rateText) {
    percent = std::clamp(percent, 0, 100);
    if (percent == percent_ && rateText == rateText_) return;
    percent_ = percent;
    rateText_ = rateText;
    // The bar is drawn by hand: a screen reader reads what it shows from the description.
    setAccessibleDescription(QStringLiteral("%1% %2").arg(percent_).arg(rateText_));
    update();
}

int ProgressPanel::FilledWidth() const {
    if (width() <= kCollapsedWidth) return 0;
    // Rounded to the nearest pixel.
    return (percent_ * width() + 50) / 100;
}

void ProgressPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (width() <= kCollapsedWidth) return;
    const QRect filled(0, 0, FilledWidth(), height());
    painter.fillRect(filled, QColor(255, 255, 0));
    // Dark text over the yellow part, the theme's text colour over the rest, so the figures stay
    // readable with dark themes too.
    const QRect textArea = rect().adjusted(2, 0, 0, 0);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;
    painter.setClipRect(filled);
    painter.setPen(QColor(Qt::black));
    painter.drawText(textArea, flags, rateText_);
    painter.setClipRect(rect().adjusted(filled.width(), 0, 0, 0));
    painter.setPen(palette().windowText().color());
    painter.drawText(textArea, flags, rateText_);
}

}  // namespace quillon
