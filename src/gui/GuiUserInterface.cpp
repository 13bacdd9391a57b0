/*
 * Carries out the controller's user-interface calls with Qt. Questions become modal dialogs
 * parented to window_, which may be null. Notifications become calls on MainWindow, each skipped
 * when no window is attached. The server-message window is created on first use, refilled after
 * that, and tracked by a QPointer that clears when the window is deleted. The sound player is
 * created on the first PlaySound.
 */
#include "gui/GuiUserInterface.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "gui/EditorWindow.h"
#include "gui/LoginDialog.h"
#include "gui/MainWindow.h"
#include "gui/MessageWindow.h"
#include "gui/QtText.h"
#include "gui/ResumeDialog.h"
#include "gui/SoundPlayer.h"
#include "session/MainForm.h"
#include "settings/Settings.h"

namespace quillon {

namespace {

// Any value outside the four listed kinds falls through to no icon.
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

// Any value outside the four listed sets falls back to a lone OK button.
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

namespace {

// The program's own button texts, as its dialogs have them, whatever Qt's translation says.
void NameStandardButtons(QMessageBox& box) {
    // Cancel takes the &N accelerator unless a No button is present. OkCancel gives Cancel "&N";
    // YesNoCancel leaves "&N" to No and gives Cancel "&C".
    const bool cancelAlongsideNo = box.button(QMessageBox::No) != nullptr;
    const std::pair<QMessageBox::StandardButton, const char*> names[] = {
        {QMessageBox::Ok, "确定(&O)"},
        {QMessageBox::Yes, "是(&Y)"},
        {QMessageBox::No, "否(&N)"},
        // "&N" is No's where both are offered.
        {QMessageBox::Cancel, cancelAlongsideNo ? "取消(&C)" : "取消(&N)"},
    };
    // Only buttons the box actually has are renamed; the others are skipped because button()
    // returns null for them.
    for (const auto& [which, text] : names)
        if (QAbstractButton* button = box.button(which)) button->setText(QString::fromUtf8(text));
}

}  // namespace

DialogResult GuiUserInterface::ShowMessage(MessageKind kind, const std::string& text,
                                           MessageButtons buttons) {
    // The box's title is the application name; window_ may be null, which leaves the box without a
    // parent.
    QMessageBox box(IconOf(kind), QApplication::applicationName(), ToQString(text),
                    ButtonsOf(buttons), window_);
    // Messages carry server replies and file names: shown as they are, never as rich text.
    box.setTextFormat(Qt::PlainText);
    NameStandardButtons(box);
    switch (box.exec()) {
        case QMessageBox::Ok:
            return DialogResult::Ok;
        case QMessageBox::Yes:
            return DialogResult::Yes;
        case QMessageBox::No:
            return DialogResult::No;
        // This branch covers the Cancel button as well as Esc and the title bar. A YesNo box has
        // no Cancel, so closing it gives No.
        default:
            // Closing the box with Esc or the title bar is a refusal.
            return buttons == MessageButtons::YesNo ? DialogResult::No : DialogResult::Cancel;
    }
}

std::optional<std::string> GuiUserInterface::InputBox(const std::string& caption,
                                                      const std::string& prompt,
                                                      const std::string& initial) {
    QInputDialog dialog(window_);
    dialog.setWindowTitle(ToQString(caption));
    dialog.setLabelText(ToQString(prompt));
    // The answers are names and paths more often than not: bytes that are not UTF-8 survive.
    dialog.setTextValue(NameToQString(initial));
    dialog.setOkButtonText(QString::fromUtf8("确定(&O)"));
    dialog.setCancelButtonText(QString::fromUtf8("取消(&N)"));
    // Cancel gives nullopt, which differs from an accepted empty answer, which gives an empty
    // string.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return NameFromQString(dialog.textValue());
}

std::optional<std::string> GuiUserInterface::ChooseFolder(const std::string& title,
                                                          const std::string& start) {
    const QString folder =
        QFileDialog::getExistingDirectory(window_, ToQString(title), NameToQString(start));
    // The folder dialog returns an empty string on cancel, which becomes nullopt.
    if (folder.isEmpty()) return std::nullopt;
    return NameFromQString(folder);
}

LoginPromptResult GuiUserInterface::LoginPrompt(const std::string& text, LoginPromptMode mode,
                                                const std::string& user) {
    LoginDialog dialog(text, mode, user, window_);
    return dialog.Ask();
}

TDuplicateChoice GuiUserInterface::AskDuplicate(const TDuplicateFacts& facts,
                                                std::string& newName) {
    // The exec result is not looked at: the choice and the new name are read from the dialog
    // however it was closed.
    TfrmResume dialog(facts, window_);
    dialog.exec();
    newName = dialog.NewName();
    return dialog.Choice();
}

void GuiUserInterface::ShowServerMessages(const std::string& caption, const std::string& optionText,
                                          int kind, const std::vector<std::string>& lines) {
    // Without a main window the messages are dropped, because the message window needs its
    // settings.
    if (!window_) return;
    // The first message creates the window sized from the stored dimensions; later messages reuse
    // it, so only one is ever open.
    if (!messageWindow_) {
        messageWindow_ =
            new TfrmMessageWindow(window_->SettingsValues(), window_->SettingsFile(), window_);
        const Settings& settings = window_->SettingsValues();
        messageWindow_->resize(settings.serverMessageWidth, settings.serverMessageHeight);
    }
    messageWindow_->Fill(ToQString(caption), ToQString(optionText), kind, lines);
    // Messages arriving while the person works in another program must not steal the focus.
    const bool mainActive = window_->isActiveWindow();
    // When the person is in another program, the window appears without taking the focus. When the
    // main window is active, it is raised and activated.
    messageWindow_->setAttribute(Qt::WA_ShowWithoutActivating, !mainActive);
    messageWindow_->show();
    if (mainActive) {
        messageWindow_->raise();
        messageWindow_->activateWindow();
    }
}

void GuiUserInterface::CloseServerMessages() {
    // The window deletes itself on close; the guarded pointer then clears.
    if (messageWindow_) messageWindow_->close();
}

TfrmMessageWindow* GuiUserInterface::MessageWindow() const {
    return messageWindow_;
}

void GuiUserInterface::SetStatusPanel(int panel, const std::string& text) {
    if (window_) window_->SetStatusPanel(panel, ToQString(text));
}

void GuiUserInterface::TransferDisplayChanged(bool shown) {
    if (!window_) return;
    if (shown)
        window_->ShowTransferDisplay();
    else
        window_->HideTransferDisplay();
}

void GuiUserInterface::FileProgressChanged(const TProgressView& progress) {
    if (window_)
        window_->ShowFileProgress(progress.percent, ToQString(progress.rateText),
                                  ToQString(progress.elapsedText),
                                  ToQString(progress.timeLeftText));
}

void GuiUserInterface::SetCaption(const std::string& caption) {
    if (window_) window_->setWindowTitle(ToQString(caption));
}

void GuiUserInterface::SetApplicationTitle(const std::string& title) {
    if (window_) window_->SetApplicationTitle(ToQString(title));
}

// The text and colour are not used: the main window reads the newest line from the console itself.
void GuiUserInterface::LogAppended(const std::string&, int) {
    if (window_) window_->AppendLastLogLine();
}

void GuiUserInterface::ClearLog() {
    if (window_) window_->ClearLogView();
}

void GuiUserInterface::StateChanged() {
    if (window_) window_->UpdateControls();
}

void GuiUserInterface::FieldsChanged() {
    if (window_) window_->ShowRewrittenFields();
}

void GuiUserInterface::QueueChanged() {
    if (window_) window_->ReloadQueue();
}

void GuiUserInterface::RemoteListingDone() {
    if (window_) window_->RemoteFilled();
}

void GuiUserInterface::RemotePaneCleared() {
    // A cleared pane takes the same path as a finished listing, and RemoteFilled clears the count
    // for an empty disconnected pane.
    if (window_) window_->RemoteFilled();
}

void GuiUserInterface::TransferModeChanged() {
    if (window_) window_->ShowTransferMode();
}

void GuiUserInterface::PaneRowsChanged(bool remote) {
    if (window_) window_->PaneRowsChanged(remote);
}

void GuiUserInterface::HistoryChanged() {
    if (window_) window_->HistoryChanged();
}

void GuiUserInterface::LocalPaneReread() {
    if (window_) window_->LocalFilled();
}

void GuiUserInterface::PlaySound(int choice, const std::string& wavFile) {
    // The player is created on the first sound and kept for later ones.
    if (!sounds_) sounds_ = std::make_shared<TSoundPlayer>();
    sounds_->Play(choice, wavFile);
}

void GuiUserInterface::ProgramEndRequested() {
    if (!window_) return;
    // Closed from the loop, never inside the engine's handling of a reply; the window's own close
    // (its close query included) ends the program.
    QPointer<MainWindow> window(window_);
    QTimer::singleShot(0, window_, [window] {
        if (window) window->close();
    });
}

bool GuiUserInterface::EditInBuiltInEditor(const std::string& file) {
    // The editor lives only for this call. A load failure shows the error and returns false
    // without opening it; otherwise the result is whether the user chose re-upload.
    TfrmEditor editor(file, window_);
    std::string error;
    if (!editor.Load(error)) {
        ShowMessage(MessageKind::Error, error, MessageButtons::Ok);
        return false;
    }
    editor.exec();
    return editor.Reupload();
}

}  // namespace quillon
