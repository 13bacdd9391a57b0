#pragma once
// The desktop's side of the controller's user interface. Questions are modal Qt dialogs, whose
// nested loops keep the program's sockets and timers running (QtEventLoop rides on Qt's own loop);
// notifications update the main window attached to it. Server messages go to a window that stays
// open beside the main window. Without a window (before it is built, after it is gone) questions
// are asked without a parent and notifications reach nothing.
#include <QPointer>
#include <memory>

#include "session/UserInterface.h"

namespace quillon {

class MainWindow;
class TfrmMessageWindow;
class TSoundPlayer;

class GuiUserInterface : public TUserInterface {
  public:
    void Attach(MainWindow* window) { window_ = window; }

    DialogResult ShowMessage(MessageKind kind, const std::string& text,
                             MessageButtons buttons) override;
    std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& initial) override;
    std::optional<std::string> ChooseFolder(const std::string& title,
                                            const std::string& start) override;
    LoginPromptResult LoginPrompt(const std::string& text, LoginPromptMode mode,
                                  const std::string& user) override;
    TDuplicateChoice AskDuplicate(const TDuplicateFacts& facts, std::string& newName) override;
    void ShowServerMessages(const std::string& caption, const std::string& optionText, int kind,
                            const std::vector<std::string>& lines) override;
    void CloseServerMessages() override;
    void SetStatusPanel(int panel, const std::string& text) override;
    void SetCaption(const std::string& caption) override;
    void SetApplicationTitle(const std::string& title) override;
    void LogAppended(const std::string& text, int colour) override;
    void ClearLog() override;
    void StateChanged() override;
    void FieldsChanged() override;
    void QueueChanged() override;
    void PaneRowsChanged(bool remote) override;
    void HistoryChanged() override;
    void RemoteListingDone() override;
    void RemotePaneCleared() override;
    void LocalPaneReread() override;
    void TransferModeChanged() override;
    void TransferDisplayChanged(bool shown) override;
    void FileProgressChanged(const TProgressView& progress) override;
    void ProgramEndRequested() override;
    void PlaySound(int choice, const std::string& wavFile) override;
    bool EditInBuiltInEditor(const std::string& file) override;

    // The open server-message window, null when there is none.
    TfrmMessageWindow* MessageWindow() const;

  private:
    MainWindow* window_ = nullptr;
    // New messages refill the open window instead of stacking a second one; the pointer clears
    // itself when the window is released.
    QPointer<TfrmMessageWindow> messageWindow_;
    std::shared_ptr<TSoundPlayer> sounds_;
};

}  // namespace quillon
