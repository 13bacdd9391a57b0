/*
 * Builds the server-message window: a read-only memo over a fixed-height bottom panel that holds
 * the OK button and the option box. Fill loads the caption, option text, kind and lines, then
 * places the panel's controls; the panel has no layout, so an event filter on it places them again
 * on each resize. On OK, the tick and the window's size go into the settings, and into the
 * settings file when one was given, before the window closes and deletes itself.
 */
#include "gui/MessageWindow.h"

#include <QCheckBox>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/QtText.h"
#include "settings/Settings.h"

namespace quillon {

namespace {

// Fixed height of the bottom panel; the button and the option box are centred vertically within
// it.
constexpr int kPanelHeight = 41;
// The controls keep these distances when the window is resized: the option box from the panel's
// right edge, the button (left edge) from the panel's centre.
constexpr int kOptionFromRight = 182;
constexpr int kButtonLeftOfCentre = 39;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

}  // namespace

TfrmMessageWindow::TfrmMessageWindow(Settings& settings, IniFile* settingsFile, QWidget* parent)
    : QWidget(parent, Qt::Dialog), settings_(settings), settingsFile_(settingsFile) {
    // Closing deletes the window, so a pointer to it is stale once OK has run.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    memo_ = new QPlainTextEdit(this);
    memo_->setReadOnly(true);
    // Server banners are often drawn with spaces; wrapping would break them apart.
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(memo_, 1);

    // The panel places its controls itself (see PlaceBottomControls), so it has no layout.
    panel_ = new QWidget(this);
    panel_->setFixedHeight(kPanelHeight);
    layout->addWidget(panel_);

    btnOK_ = new QPushButton(QString::fromUtf8("确定(&O)"), panel_);
    btnOK_->setObjectName("btnOK");
    btnOK_->resize(kButtonWidth, kButtonHeight);
    connect(btnOK_, &QPushButton::clicked, this, &TfrmMessageWindow::btnOKClick);

    chkOption_ = new QCheckBox(panel_);
    chkOption_->setObjectName("chkOption");

    // The filter catches every Resize of the panel, the first sizing included, so the controls
    // never keep stale positions.
    panel_->installEventFilter(this);
    btnOK_->setFocus();
}

void TfrmMessageWindow::Fill(const QString& caption, const QString& optionText, int kind,
                             const std::vector<std::string>& lines) {
    setWindowTitle(caption);
    chkOption_->setText(optionText);
    chkOption_->setChecked(false);
    kind_ = kind;
    QStringList text;
    text.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) text.append(ToQString(line));
    memo_->setPlainText(text.join('\n'));
    PlaceBottomControls();
}

void TfrmMessageWindow::HideOption() {
    chkOption_->hide();
}

bool TfrmMessageWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == panel_ && event->type() == QEvent::Resize) PlaceBottomControls();
    return QWidget::eventFilter(watched, event);
}

void TfrmMessageWindow::PlaceBottomControls() {
    const int width = panel_->width();
    const int height = panel_->height();
    // For a panel 400 wide and 41 high with the 25-high button: x = 200 - 39 = 161, y = (41 - 25)
    // / 2 = 8.
    btnOK_->move(width / 2 - kButtonLeftOfCentre, (height - btnOK_->height()) / 2);
    // The box is sized to its hint on each placement because Fill may have changed its text.
    chkOption_->resize(chkOption_->sizeHint());
    // Example: a 400-wide panel puts the box's left edge at 400 - 182 = 218.
    chkOption_->move(width - kOptionFromRight, (height - chkOption_->height()) / 2);
}

void TfrmMessageWindow::btnOKClick() {
    if (chkOption_->isChecked()) {
        // Any kind other than kLoginMessages switches off the directory-message setting.
        if (kind_ == kLoginMessages) {
            settings_.showMessages = false;
            if (settingsFile_) WriteShowMessages(*settingsFile_, false);
        } else {
            settings_.messageWin = false;
            if (settingsFile_) WriteShowDirMessages(*settingsFile_, false);
        }
    }
    // The size is kept whether or not the box is ticked.
    settings_.serverMessageWidth = width();
    settings_.serverMessageHeight = height();
    if (settingsFile_) WriteServerMessageSize(*settingsFile_, width(), height());
    close();
}

}  // namespace quillon
