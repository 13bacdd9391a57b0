#include "gui/GuiUserInterface.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "gui/MainWindow.h"
#include "gui/QtText.h"
#include "session/MainForm.h"

namespace quillon {

namespace {

QMessageBox::Icon IconOf(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error:
            return QMessageBox::Critical;
        case MessageKind::Information:
            return QMessageBox::Information;
        case MessageKind::Warning:
            return QMessageBox::Warning;
        case MessageKind::Confirmation:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ButtonsOf(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
            return QMessageBox::Ok;
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

}  // namespace

DialogResult GuiUserInterface::ShowMessage(MessageKind kind, const std::string& text,
                                           MessageButtons buttons) {
    QMessageBox box(IconOf(kind), QApplication::applicationName(), ToQString(text),
                    ButtonsOf(buttons), &window_);
    switch (box.exec()) {
        case QMessageBox::Ok:
            return DialogResult::Ok;
        case QMessageBox::Yes:
            return DialogResult::Yes;
        case QMessageBox::No:
            return DialogResult::No;
        default:
            // Closing the box with Esc or the title bar is a refusal.
            return buttons == MessageButtons::YesNo ? DialogResult::No : DialogResult::Cancel;
    }
}

std::optional<std::string> GuiUserInterface::InputBox(const std::string& caption,
                                                      const std::string& prompt,
                                                      const std::string& initial) {
    bool ok = false;
    QString answer = QInputDialog::getText(&window_, ToQString(caption), ToQString(prompt),
                                           QLineEdit::Normal, ToQString(initial), &ok);
    if (!ok) return std::nullopt;
    return FromQString(answer);
}

LoginPromptResult GuiUserInterface::LoginPrompt(const std::string& text, LoginPromptMode mode,
                                                const std::string& user) {
    // A first version of the login dialog: the fields each mode asks for, OK and Cancel.
    QDialog dialog(&window_);
    dialog.setWindowTitle(ToQString(text));
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto* userEdit = new QLineEdit(ToQString(user), &dialog);
    auto* passwordEdit = new QLineEdit(&dialog);
    passwordEdit->setEchoMode(QLineEdit::Password);
    auto* save = new QCheckBox(&dialog);
    if (mode == LoginPromptMode::Challenge) {
        form->addRow(new QLabel(ToQString(text), &dialog));
        form->addRow(passwordEdit);
    } else {
        form->addRow(userEdit);
        if (mode == LoginPromptMode::UserAndPassword) {
            form->addRow(passwordEdit);
            form->addRow(save);
        }
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    LoginPromptResult result;
    if (dialog.exec() != QDialog::Accepted) return result;
    result.ok = true;
    result.user = mode == LoginPromptMode::Challenge ? user : FromQString(userEdit->text());
    result.password = FromQString(passwordEdit->text());
    result.savePassword = save->isChecked();
    return result;
}

void GuiUserInterface::ShowServerMessages(const std::string& caption, const std::string&, int,
                                          const std::vector<std::string>& lines) {
    // Until the server-message window exists, the lines are shown in a plain read-only dialog.
    QDialog dialog(&window_);
    dialog.setWindowTitle(ToQString(caption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QPlainTextEdit(&dialog);
    text->setReadOnly(true);
    for (const std::string& line : lines) text->appendPlainText(ToQString(line));
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    dialog.exec();
}

void GuiUserInterface::SetStatusPanel(int panel, const std::string& text) {
    window_.SetStatusPanel(panel, ToQString(text));
}

void GuiUserInterface::SetCaption(const std::string& caption) {
    window_.setWindowTitle(ToQString(caption));
    window_.UpdateControls();
}

void GuiUserInterface::SetApplicationTitle(const std::string& title) {
    window_.SetApplicationTitle(ToQString(title));
}

void GuiUserInterface::LogAppended(const std::string&, int) {
    window_.AppendLastLogLine();
}

void GuiUserInterface::ClearLog() {
    window_.ClearLogView();
}

}  // namespace quillon
