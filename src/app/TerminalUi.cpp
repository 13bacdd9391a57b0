/*
 * Shows the session's user-interface events on standard error for command-line runs. Print is the
 * one path for whole lines: it first erases any status or progress line, escapes the text when
 * standard error is a terminal, and remembers the line so Error and ShowMessage can skip an
 * immediate repeat. SetStatusPanel, TransferDisplayChanged and FileProgressChanged share
 * activity_, progress_ and transferring_ to keep a single line that is rewritten after a carriage
 * return, and statusShown_ records that it is on screen. Dialogs are answered from TerminalAnswers
 * and never read the keyboard, and LogAppended keeps the last error or 4xx/5xx reply for
 * LastProblem.
 */
#include "app/TerminalUi.h"

#include <unistd.h>

#include <algorithm>

#include "platform/Text.h"

namespace quillon {

// terminal_ is decided once here and governs escaping, colours and whether status or progress
// lines are drawn at all.
TerminalUi::TerminalUi(TerminalAnswers answers, bool quiet)
    : answers_(std::move(answers)), quiet_(quiet), terminal_(isatty(STDERR_FILENO) == 1) {}

void TerminalUi::FinishStatusLine() {
    // Carriage return plus erase-line wipes the status line in place; it is sent only when one was
    // drawn, so plain output to a file gets no control bytes.
    if (terminal_ && statusShown_) std::fputs("\r\033[K", stderr);
    statusShown_ = false;
}

void TerminalUi::Print(const std::string& text, const char* colour) {
    FinishStatusLine();
    lastPrinted_ = text;
    // Most of what is shown comes from the server, which must not control the terminal.
    const std::string shown = terminal_ ? EscapeForTerminal(text) : text;
    const bool coloured = terminal_ && colour;
    if (coloured) std::fputs(colour, stderr);
    std::fwrite(shown.data(), 1, shown.size(), stderr);
    if (coloured) std::fputs("\033[0m", stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Both forms count as a repeat: after "quillon-cli: timeout" was printed, Error("timeout") and a
// message box saying "timeout" print nothing.
bool TerminalUi::JustPrinted(const std::string& text) const {
    return text == lastPrinted_ || "quillon-cli: " + text == lastPrinted_;
}

void TerminalUi::Error(const std::string& text) {
    if (!JustPrinted(text)) Print("quillon-cli: " + text, "\033[31m");
}

void TerminalUi::Note(const std::string& text) {
    if (!quiet_) Print("quillon-cli: " + text, nullptr);
}

void TerminalUi::LogAppended(const std::string& text, int colour) {
    // An error line (colour 3), or a colour 2 reply starting with 4 or 5 such as "550 No such
    // file", becomes lastProblem_; this happens before the quiet check, so LastProblem works with
    // --quiet too.
    const bool refusal = colour == 2 && !text.empty() && (text[0] == '4' || text[0] == '5');
    if (colour == 3 || refusal) lastProblem_ = UnescapeAmpersands(text);
    if (quiet_ && colour != 3) return;
    // A colour outside 0..3 prints without colour instead of indexing past the table.
    static const char* kColours[] = {nullptr, "\033[32m", "\033[34m", "\033[31m"};
    Print(UnescapeAmpersands(text), colour >= 0 && colour <= 3 ? kColours[colour] : nullptr);
}

void TerminalUi::SetStatusPanel(int panel, const std::string& text) {
    // Only panel 0 with text is shown; other panels and empty text leave the current line as it
    // is.
    if (!terminal_ || quiet_ || panel != 0 || text.empty()) return;
    activity_ = text;
    // During a transfer a new activity starts the bar again from zero and redraws it instead of
    // drawing a bracketed status line.
    if (transferring_) {
        progress_ = TProgressView{};
        ShowProgressLine();
        return;
    }
    std::fprintf(stderr, "\r\033[K[%s]", EscapeForTerminal(text).c_str());
    std::fflush(stderr);
    statusShown_ = true;
}

void TerminalUi::SetApplicationTitle(const std::string& title) {
    // Only the run's estimate for the whole queue ("FTP - 3 文件  (00:01:10)") is of use here.
    queueTitle_ = title.rfind("FTP", 0) == 0 ? title : std::string();
}

void TerminalUi::TransferDisplayChanged(bool shown) {
    transferring_ = shown;
    progress_ = TProgressView{};
    // Hiding the transfer display erases the progress line, and the cleared progress_ means the
    // next transfer does not start with the old figures.
    if (!shown) FinishStatusLine();
}

void TerminalUi::FileProgressChanged(const TProgressView& progress) {
    progress_ = progress;
    if (transferring_) ShowProgressLine();
}

void TerminalUi::ShowProgressLine() {
    if (!terminal_ || quiet_) return;
    constexpr int kBarWidth = 20;
    // The bar uses the clamped percent and integer division: 57% gives 57*20/100 = 11 '#' and 9
    // spaces, while the number printed after the bar is the unclamped value.
    const int filled = std::clamp(progress_.percent, 0, 100) * kBarWidth / 100;
    std::string line = "\r\033[K" + EscapeForTerminal(activity_) + " [";
    line += std::string(static_cast<size_t>(filled), '#');
    line += std::string(static_cast<size_t>(kBarWidth - filled), ' ');
    line += "] " + std::to_string(progress_.percent) + "%";
    // Only parts that are not empty are appended, each after two spaces, so missing figures leave
    // no gaps.
    for (const std::string* part :
         {&progress_.rateText, &progress_.elapsedText, &progress_.timeLeftText, &queueTitle_})
        if (!part->empty()) line += "  " + *part;
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    statusShown_ = true;
}

// Without --on-exists every duplicate is skipped and named on the log; newName is never set.
TDuplicateChoice TerminalUi::AskDuplicate(const TDuplicateFacts& facts, std::string&) {
    if (answers_.onExists) return *answers_.onExists;
    Print(facts.name + " exists already: skipped (choose with --on-exists overwrite|resume|skip)",
          nullptr);
    return TDuplicateChoice::Skip;
}

DialogResult TerminalUi::ShowMessage(MessageKind kind, const std::string& text,
                                     MessageButtons buttons) {
    // A box that only repeats the log line above it says nothing new on a terminal.
    if (buttons != MessageButtons::Ok || !JustPrinted(text))
        Print(text, kind == MessageKind::Error ? "\033[31m" : nullptr);
    if (buttons == MessageButtons::Ok) return DialogResult::Ok;
    // With neither --yes nor --no, the answer is Cancel where one is offered and No otherwise.
    if (!answers_.yes) {
        Print("(no answer given: use --yes or --no; taken as No/Cancel)", nullptr);
        // Where Cancel is offered it is the answer that changes nothing.
        return buttons == MessageButtons::OkCancel || buttons == MessageButtons::YesNoCancel
                   ? DialogResult::Cancel
                   : DialogResult::No;
    }
    // For OkCancel the yes or no answer maps to Ok or Cancel, not to Yes or No.
    if (buttons == MessageButtons::OkCancel)
        return *answers_.yes ? DialogResult::Ok : DialogResult::Cancel;
    return *answers_.yes ? DialogResult::Yes : DialogResult::No;
}

std::optional<std::string> TerminalUi::InputBox(const std::string& caption,
                                                const std::string& prompt, const std::string&) {
    Print(caption + ": " + prompt + " (cannot be answered without a window; cancelled)", nullptr);
    return std::nullopt;
}

LoginPromptResult TerminalUi::LoginPrompt(const std::string& text, LoginPromptMode mode,
                                          const std::string& user) {
    LoginPromptResult result;
    // Without --password-stdin the result is returned as it was constructed, after an error line.
    if (!answers_.password) {
        Print("Login for " + text + " needs a password: give it with --password-stdin.",
              "\033[31m");
        return result;
    }
    result.ok = true;
    result.password = *answers_.password;
    // --user overrides the user name the session suggests.
    result.user = answers_.user.value_or(user);
    // A Challenge prompt may go on without a user name; any other mode fails here when none is
    // known.
    if (mode != LoginPromptMode::Challenge && result.user.empty()) {
        Print("Login for " + text + " needs a user name: give it with --user.", "\033[31m");
        result.ok = false;
    }
    return result;
}

void TerminalUi::ShowServerMessages(const std::string& caption, const std::string&, int,
                                    const std::vector<std::string>& lines) {
    // The banner and every server line are left out entirely with --quiet.
    if (quiet_) return;
    Print("--- " + caption + " ---", nullptr);
    for (const auto& line : lines) Print(line, nullptr);
}

}  // namespace quillon
