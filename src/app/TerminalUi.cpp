#include "app/TerminalUi.h"

#include <unistd.h>

namespace quillon {

namespace {
// The console shows "&&" as "&"; so does the terminal.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') ++i;
    }
    return out;
}
}  // namespace

TerminalUi::TerminalUi(TerminalAnswers answers, bool quiet)
    : answers_(std::move(answers)), quiet_(quiet), terminal_(isatty(STDOUT_FILENO) == 1) {}

void TerminalUi::FinishStatusLine() {
    if (terminal_ && statusShown_) std::fputs("\r\033[K", stdout);
    statusShown_ = false;
}

void TerminalUi::Print(const std::string& text, const char* colour) {
    FinishStatusLine();
    if (terminal_ && colour)
        std::printf("%s%s\033[0m\n", colour, text.c_str());
    else
        std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

void TerminalUi::LogAppended(const std::string& text, int colour) {
    if (quiet_ && colour != 3) return;
    static const char* kColours[] = {nullptr, "\033[32m", "\033[34m", "\033[31m"};
    Print(Unescape(text), colour >= 0 && colour <= 3 ? kColours[colour] : nullptr);
}

void TerminalUi::SetStatusPanel(int panel, const std::string& text) {
    if (!terminal_ || quiet_ || panel != 0 || text.empty()) return;
    std::printf("\r\033[K[%s]", text.c_str());
    std::fflush(stdout);
    statusShown_ = true;
}

DialogResult TerminalUi::ShowMessage(MessageKind kind, const std::string& text,
                                     MessageButtons buttons) {
    Print(text, kind == MessageKind::Error ? "\033[31m" : nullptr);
    if (buttons == MessageButtons::Ok) return DialogResult::Ok;
    if (!answers_.yes) {
        Print("(no answer given: use --yes or --no; taken as No/Cancel)", nullptr);
        return buttons == MessageButtons::OkCancel ? DialogResult::Cancel : DialogResult::No;
    }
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
    if (!answers_.password) {
        Print("Login for " + text + " needs a password: give it with --password-stdin.",
              "\033[31m");
        return result;
    }
    result.ok = true;
    result.password = *answers_.password;
    result.user = answers_.user.value_or(user);
    if (mode != LoginPromptMode::Challenge && result.user.empty()) {
        Print("Login for " + text + " needs a user name: give it with --user.", "\033[31m");
        result.ok = false;
    }
    return result;
}

void TerminalUi::ShowServerMessages(const std::string& caption, const std::string&, int,
                                    const std::vector<std::string>& lines) {
    if (quiet_) return;
    Print("--- " + caption + " ---", nullptr);
    for (const auto& line : lines) Print(line, nullptr);
}

}  // namespace quillon
