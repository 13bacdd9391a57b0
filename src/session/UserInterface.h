#pragma once
// What the core asks of the person at the screen. The desktop program answers with modal dialogs;
// the headless front end and the tests answer directly.
#include <optional>
#include <string>
#include <vector>

#include "transfer/DuplicateDialog.h"
#include "transfer/TransferProgress.h"

namespace quillon {

enum class MessageKind { Error, Information, Warning, Confirmation };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class DialogResult { Ok, Cancel, Yes, No };

// Login prompt modes: 0 user and password, 1 user only (one-time passwords follow), 2 answer a
// one-time-password challenge.
enum class LoginPromptMode { UserAndPassword = 0, UserOnly = 1, Challenge = 2 };

struct LoginPromptResult {
    bool ok = false;
    std::string user;
    std::string password;
    bool savePassword = false;
};

// The one channel from the session controller to whatever shows it: the window, the terminal of
// quillon-cli, a test. The rules:
// - Questions (ShowMessage, InputBox, LoginPrompt) return the person's answer and may run a nested
//   event loop. The controller asks them from user commands and posted calls only, never while
//   the FTP engine is inside its handling of a reply.
// - Notifications (the void calls) say what changed; the view then reads the controller's public
//   state to show it. A notification never starts a controller command of its own accord.
// - The other direction is the controller's public methods: a view asks, it never writes the
//   controller's fields.
// Notifications a view has no use for keep their empty default.
class TUserInterface {
  public:
    virtual ~TUserInterface() = default;

    virtual DialogResult ShowMessage(MessageKind kind, const std::string& text,
                                     MessageButtons buttons) = 0;
    virtual std::optional<std::string> InputBox(const std::string& caption,
                                                const std::string& prompt,
                                                const std::string& initial) = 0;
    // text: the site name, or in challenge mode the server's challenge; user: pre-filled user.
    virtual LoginPromptResult LoginPrompt(const std::string& text, LoginPromptMode mode,
                                          const std::string& user) = 0;
    // The file to transfer already exists at its target. A rename answer puts the new name in
    // newName. Without anybody to ask, the answer is to skip the file: nothing is overwritten
    // that the user did not choose to overwrite.
    virtual TDuplicateChoice AskDuplicate(const TDuplicateFacts& /*facts*/,
                                          std::string& /*newName*/) {
        return TDuplicateChoice::Skip;
    }
    // Asks for an existing local folder (title, the folder it opens in); nullopt when cancelled.
    // Without anybody to ask, nothing is chosen.
    virtual std::optional<std::string> ChooseFolder(const std::string& /*title*/,
                                                    const std::string& /*start*/) {
        return std::nullopt;
    }
    // The server-message window: caption, option box text, kind (1 login, 0 directory), lines.
    virtual void ShowServerMessages(const std::string& caption, const std::string& optionText,
                                    int kind, const std::vector<std::string>& lines) = 0;
    // The session the messages came from is closed: an open message window goes.
    virtual void CloseServerMessages() {}
    virtual void SetStatusPanel(int panel, const std::string& text) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetApplicationTitle(const std::string& title) = 0;
    // A log line was appended (after "&" doubling), in one of the log colours.
    virtual void LogAppended(const std::string& text, int colour) = 0;
    // A new connection starts with an empty log.
    virtual void ClearLog() = 0;

    // ---- notifications with nothing to do by default ------------------------------------------
    // The session state changed (the controls that depend on it are to be checked again).
    virtual void StateChanged() {}
    // The connect routine rewrote the quick-connect fields.
    virtual void FieldsChanged() {}
    // Queue entries were added, removed or changed.
    virtual void QueueChanged() {}
    // A line of the remote listing arrived; the remote pane's rows are complete at ListingDone.
    virtual void RemoteListingLine(const std::string& /*line*/) {}
    virtual void RemoteListingDone() {}
    virtual void RemotePaneCleared() {}
    // The local pane was read again.
    virtual void LocalPaneReread() {}
    // A pane's rows were ordered again or its selection changed (remote, else local).
    virtual void PaneRowsChanged(bool /*remote*/) {}
    // The connection history was changed (the server box's list is to be filled again).
    virtual void HistoryChanged() {}
    // The transfer-mode switch shows another mode.
    virtual void TransferModeChanged() {}
    // A run's transfer display appears in the status bar, or goes at the run's end.
    virtual void TransferDisplayChanged(bool /*shown*/) {}
    // The file in progress moved on: the bar, its rate text, the elapsed and remaining time.
    virtual void FileProgressChanged(const TProgressView& /*progress*/) {}
    // The built-in editor on a local file, modal. True when the user saved it to be stored again
    // ("重新上传"); without a window to show it, nothing is edited.
    virtual bool EditInBuiltInEditor(const std::string& /*file*/) { return false; }
    // The session asks the program to end, as its close box would (a site-queue file's "QUIT"
    // once its run is done). A front end that ends after its commands anyway ignores it.
    virtual void ProgramEndRequested() {}
    // A sound of the login or of a run's end: choice 1-5 the system's sounds (asterisk, beep,
    // exclamation, question, stop), 6 the WAV file; 0 none.
    virtual void PlaySound(int /*choice*/, const std::string& /*wavFile*/) {}
};

}  // namespace quillon
