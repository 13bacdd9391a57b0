// An FTP address copied to the clipboard in another program connects a session that has none.
#include "platform/Text.h"
#include "session/MainForm.h"

namespace quillon {

namespace {

// Longer clipboard texts are not addresses anyone copied on purpose.
constexpr size_t kMostCapturedCharacters = 256;

// Whole UTF-8 characters only: a cut inside one would hand the connect routine a broken name.
std::string_view FirstCharacters(std::string_view text, size_t count) {
    size_t end = 0;
    for (size_t seen = 0; end < text.size() && seen < count; ++seen) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    return text.substr(0, end);
}

}  // namespace

void TfrmMain::ClipboardTextCopied(const std::string& text, bool copiedInThisProgram) {
    if (copiedInThisProgram || !settings_.captureUrls || State != ssDisconnected) return;
    const std::string_view head = FirstCharacters(text, kMostCapturedCharacters);
    if (UpperCaseAscii(head.substr(0, 6)) != "FTP://") return;
    // The connect routine reads an address by its "ftp://" in lower case.
    ServerTextEdited("ftp://" + std::string(Trim(head.substr(6))));
    ui_.FieldsChanged();
    Execute("mnuConnect");
}

}  // namespace quillon
