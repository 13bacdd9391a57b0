#pragma once
// The user interface of quillon-cli: log lines and messages on standard error (coloured on a
// terminal, where server text is escaped), the status on one updating line of the terminal, and
// dialogs answered from command-line flags. Standard output is left to the results.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "session/UserInterface.h"

namespace quillon {

struct TerminalAnswers {
    std::optional<bool> yes;              // --yes / --no; unset: questions are refused
    std::optional<std::string> password;  // --password-stdin
    std::optional<std::string> user;      // --user for login prompts
    // --on-exists: the answer when a file to transfer exists and the settings say to ask.
    std::optional<TDuplicateChoice> onExists;
};

class TerminalUi : public TUserInterface {
  public:
    TerminalUi(TerminalAnswers answers, bool quiet);

    DialogResult ShowMessage(MessageKind kind, const std::string& text,
                             MessageButtons buttons) override;
    std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& initial) override;
    LoginPromptResult LoginPrompt(const std::string& text, LoginPromptMode mode,
                                  const std::string& user) override;
    void ShowServerMessages(const std::string& caption, const std::string& optionText, int kind,
                            const std::vector<std::string>& lines) override;
    void SetStatusPanel(int panel, const std::string& text) override;
    TDuplicateChoice AskDuplicate(const TDuplicateFacts& facts, std::string& newName) override;
    void SetCaption(const std::string&) override {}
    void SetApplicationTitle(const std::string& title) override;
    void TransferDisplayChanged(bool shown) override;
    void FileProgressChanged(const TProgressView& progress) override;
    void LogAppended(const std::string& text, int colour) override;
    void ClearLog() override {}
    void RemoteListingDone() override { remoteListed_ = true; }

    // A remote listing has completed since the program started.
    bool RemoteListed() const { return remoteListed_; }

    // Ends the status line so that normal output starts on a line of its own.
    void FinishStatusLine();
    // An error of the program itself, always shown (once: not again right below the same line).
    void Error(const std::string& text);
    // A remark of the program itself, shown unless quiet.
    void Note(const std::string& text);
    // The last error logged or refusal received (a 4xx or 5xx reply): why something failed.
    const std::string& LastProblem() const { return lastProblem_; }

  private:
    bool remoteListed_ = false;
    void Print(const std::string& text, const char* colour);
    // The last line printed says text already.
    bool JustPrinted(const std::string& text) const;
    std::string lastPrinted_;

    TerminalAnswers answers_;
    bool quiet_;
    bool terminal_;
    bool statusShown_ = false;
    std::string lastProblem_;
    // The progress line: what is being done, the file's figures, the queue's estimate.
    void ShowProgressLine();
    bool transferring_ = false;
    std::string activity_;
    TProgressView progress_;
    std::string queueTitle_;
};

}  // namespace quillon
