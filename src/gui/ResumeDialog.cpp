/*
 * Asks what to do when a transfer target already exists, showing the facts passed in and a grid of
 * seven answer buttons. Every answer goes through Answer, which stores the choice, stops any
 * countdown and accepts, or rejects for Cancel. Rename first asks for a name through askName_ and
 * stays open if that prompt is cancelled. With facts.countdown set, a one-second timer calls Tick,
 * which updates the countdown text and answers Overwrite once the count runs out.
 */
#include "gui/ResumeDialog.h"

#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/QtText.h"

namespace quillon {

namespace {

QLabel* NamedLabel(const char* name, const std::string& text, QWidget* parent) {
    auto* label = new QLabel(ToQString(text), parent);
    label->setObjectName(name);
    // The names come from the server: never read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

TfrmResume::TfrmResume(const TDuplicateFacts& facts, QWidget* parent)
    : QDialog(parent), facts_(facts) {
    setWindowTitle(ToQString(kDuplicateCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        NamedLabel("lblDuplicate", DuplicateHeadline(facts.upload, facts.name), this));
    layout->addWidget(NamedLabel("lblTop", facts.sourceLine, this));
    layout->addWidget(NamedLabel("lblBottom", facts.targetLine, this));
    lblTimer_ = NamedLabel("lblTimer", CountdownStartText(), this);
    lblTimer_->setVisible(facts.countdown);
    layout->addWidget(lblTimer_);

    auto* buttons = new QGridLayout;
    layout->addLayout(buttons);
    const struct {
        const char* name;
        const char* caption;
        TDuplicateChoice choice;
    } kButtons[] = {
        {"btnOverwrite", "覆盖(&O)", TDuplicateChoice::Overwrite},
        {"btnResume", "续传(&R)", TDuplicateChoice::Resume},
        {"btnRename", "重命名(&E)", TDuplicateChoice::Rename},
        {"btnSkip", "跳过(&S)", TDuplicateChoice::Skip},
        {"btnSkipAll", "全部跳过(&A)", TDuplicateChoice::SkipAll},
        {"btnOverwriteAll", "全部覆盖(&V)", TDuplicateChoice::OverwriteAll},
        {"btnCancel", "取消(&C)", TDuplicateChoice::Cancel},
    };
    int index = 0;
    for (const auto& b : kButtons) {
        QPushButton* button = AddButton(b.name, b.caption, b.choice);
        // Four buttons per row: the seven buttons fill row 0 with four and row 1 with three, so
        // index 5 lands in row 1, column 1.
        buttons->addWidget(button, index / 4, index % 4);
        ++index;
        // Resume stays disabled when the facts say the target can't be resumed.
        if (b.choice == TDuplicateChoice::Resume) button->setEnabled(facts.resumeSupported);
    }
    // Default name prompt. A cancelled input box returns nullopt, which keeps the dialog open.
    askName_ = [this](const std::string& initial) -> std::optional<std::string> {
        bool ok = false;
        const QString text =
            QInputDialog::getText(this, ToQString(kNewNameTitle), ToQString(kNewNamePrompt),
                                  QLineEdit::Normal, ToQString(initial), &ok);
        if (!ok) return std::nullopt;
        return FromQString(text);
    };
    if (facts.countdown) {
        timer_ = new QTimer(this);
        timer_->setInterval(1000);
        connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
        timer_->start();
    }
}

QPushButton* TfrmResume::AddButton(const char* name, const char* caption, TDuplicateChoice choice) {
    auto* button = new QPushButton(QString::fromUtf8(caption), this);
    button->setObjectName(name);
    // Rename has to ask for a name before answering, so it doesn't call Answer directly.
    if (choice == TDuplicateChoice::Rename)
        connect(button, &QPushButton::clicked, this, [this] { RenameClicked(); });
    else
        connect(button, &QPushButton::clicked, this, [this, choice] { Answer(choice); });
    return button;
}

void TfrmResume::Answer(TDuplicateChoice choice) {
    choice_ = choice;
    // Stopping the timer keeps a later Tick from answering a second time.
    if (timer_) timer_->stop();
    // choice_ starts as Cancel, so closing by Esc or the title bar, which skips Answer, also reads
    // back as Cancel.
    if (choice == TDuplicateChoice::Cancel)
        reject();
    else
        accept();
}

void TfrmResume::RenameClicked() {
    // Choosing a name takes its time: the countdown stops for good.
    if (timer_) timer_->stop();
    lblTimer_->hide();
    const std::optional<std::string> name = askName_(facts_.renameFrom);
    if (!name) return;  // back to the dialog
    newName_ = *name;
    Answer(TDuplicateChoice::Rename);
}

void TfrmResume::Tick() {
    // ticks_ starts at 0. With kDuplicateCountdown N, calls 1 to N show CountdownText(0) to
    // CountdownText(N - 1), and call N + 1 answers Overwrite. Tests may call this with no timer,
    // which Answer allows.
    if (ticks_ >= kDuplicateCountdown) {
        Answer(TDuplicateChoice::Overwrite);
        return;
    }
    lblTimer_->setText(ToQString(CountdownText(ticks_)));
    ++ticks_;
}

}  // namespace quillon
