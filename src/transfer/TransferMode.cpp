/*
 * Picks the transfer type of a file and maps the status-bar switch text to and from stored numbers
 * and command words. A fixed switch text decides outright. In automatic mode, a name without an
 * extension can go as ASCII, and otherwise the extension is matched against the ASCII masks.
 */
#include "transfer/TransferMode.h"

#include "net/Ftp.h"
#include "platform/NameMask.h"
#include "settings/Settings.h"
#include "transfer/TextCase.h"

namespace quillon {

namespace {

std::string_view FileNameOf(std::string_view path) {
    // Both '/' and '\\' end a folder, so local and remote styles of path give the same name.
    size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

bool HasNoExtension(std::string_view name) {
    size_t dot = name.find('.');
    // The first dot decides: a leading dot, as in ".profile", counts as no extension, while "a.b"
    // has one.
    return dot == std::string_view::npos || dot == 0;
}

std::string_view ExtensionOf(std::string_view name) {
    size_t dot = name.rfind('.');
    // The extension runs from the last dot with the dot included: "a.tar.gz" gives ".gz".
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

}  // namespace

TTransferType TransferModeFor(std::string_view path, std::string_view switchText,
                              const TAsciiRules& rules) {
    if (switchText == kModeBinary) return BinaryTransfer;
    if (switchText == kModeAscii) return AsciiTransfer;
    std::string_view name = FileNameOf(path);
    if (rules.asciiNoExtensions && HasNoExtension(name)) return AsciiTransfer;
    std::string extension = AsciiUpper(ExtensionOf(name));
    for (const auto& mask : rules.masks)
        if (MatchesMask(extension, AsciiUpper(mask), MaskCase::Sensitive)) return AsciiTransfer;
    return BinaryTransfer;
}

void SetTransferModeFor(TFTPclient& client, std::string_view path, std::string_view switchText,
                        const Settings& settings) {
    client.TransferMode =
        TransferModeFor(path, switchText, {settings.asciiMasks, settings.asciiNoExtensions});
}

std::string NextTransferModeText(std::string_view current) {
    if (current == kModeAuto) return kModeAscii;
    if (current == kModeAscii) return kModeBinary;
    return kModeAuto;
}

std::string TransferModeText(int mode) {
    switch (mode) {
        case 0:
            return kModeAscii;
        case 1:
            return kModeBinary;
        default:
            return kModeAuto;
    }
}

// Any text other than the ASCII and binary texts maps to 2, the automatic mode.
int TransferModeNumber(std::string_view text) {
    if (text == kModeAscii) return 0;
    if (text == kModeBinary) return 1;
    return 2;
}

std::string TransferModeTextForCommand(std::string_view command) {
    std::string word = AsciiUpper(command);
    if (word == "ASCII") return kModeAscii;
    if (word == "BINARY") return kModeBinary;
    if (word == "AUTO") return kModeAuto;
    return {};
}

}  // namespace quillon
