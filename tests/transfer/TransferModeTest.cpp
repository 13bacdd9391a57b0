/*
 * Checks how a transfer picks ASCII or binary. The switch texts "ASCII" and "二进制" force a mode,
 * while "自动" compares the file name with the ASCII masks, ignoring case, and can treat names
 * without an extension as text. Also covered are setting the mode on an FTP client from the
 * settings, the order the switch cycles through, and the texts for stored mode numbers and typed
 * commands.
 */
#include "transfer/TransferMode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/Ftp.h"
#include "platform/PollEventLoop.h"
#include "settings/Settings.h"
#include "settings/SettingsLists.h"

namespace quillon::test {
namespace {

TEST(TransferMode, TheSwitchAndTheMasksDecide) {
    const std::vector<std::string> defaults = FirstRunAsciiMasks();
    // Under 自动, a leading-dot name such as ".profile" and a dot only in a folder name both count
    // as having no extension. A mask ".C" matches the last extension, while a bare "C" matches
    // nothing. "?" stands for one character, and an empty mask list gives binary.
    struct Case {
        const char* path;
        const char* switchText;
        std::vector<std::string> masks;
        bool noExtensions;
        TTransferType mode;
    } cases[] = {
        {"/pub/readme.txt", "自动", defaults, false, AsciiTransfer},
        {"INDEX.HTM", "自动", defaults, false, AsciiTransfer},
        {"/home/u/a.gif", "自动", defaults, false, BinaryTransfer},
        {"/pub/Makefile", "自动", defaults, false, BinaryTransfer},
        {"/pub/Makefile", "自动", defaults, true, AsciiTransfer},
        {"/home/u/.profile", "自动", defaults, true, AsciiTransfer},
        {"/home/u/.profile", "自动", defaults, false, BinaryTransfer},
        {"/pub/v1.2/Makefile", "自动", defaults, true, AsciiTransfer},
        {"/pub/a.b.c", "自动", {".C"}, false, AsciiTransfer},
        {"/pub/a.c", "自动", {"C"}, false, BinaryTransfer},
        {"/pub/a.c", "自动", {"*.*"}, false, AsciiTransfer},
        {"/pub/a.tx", "自动", {"*.T?"}, false, AsciiTransfer},
        {"/pub/a.txt", "自动", {}, false, BinaryTransfer},
        {"/pub/a.txt", "二进制", defaults, true, BinaryTransfer},
        {"/pub/a.gif", "ASCII", defaults, false, AsciiTransfer},
        {"/pub/数据.PERL", "自动", defaults, false, AsciiTransfer},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransferModeFor(c.path, c.switchText, {c.masks, c.noExtensions}), c.mode)
            << c.path << " " << c.switchText;
}

TEST(TransferMode, SettingItOnTheClientUsesTheSettingsLists) {
    PollEventLoop loop;
    TFTPclient client(loop);
    Settings settings;
    settings.asciiMasks = {"*.txt"};
    client.TransferMode = AsciiTransfer;
    // "/a.gif" misses "*.txt" and flips the client to binary; "/a.TXT" matches despite its case.
    SetTransferModeFor(client, "/a.gif", "自动", settings);
    EXPECT_EQ(client.TransferMode, BinaryTransfer);
    SetTransferModeFor(client, "/a.TXT", "自动", settings);
    EXPECT_EQ(client.TransferMode, AsciiTransfer);
}

TEST(TransferMode, FirstRunMasksAreTheEightClassicTextTypes) {
    EXPECT_EQ(FirstRunAsciiMasks(), (std::vector<std::string>{"*.TXT", "*.HTML", "*.HTM", "*.C",
                                                              "*.H", "*.CGI", "*.PL", "*.PERL"}));
}

TEST(TransferModeSwitch, ClicksCycleThroughTheThreeModes) {
    // Starting from 自动, the switch goes to ASCII, then 二进制 and back to 自动; an unknown text
    // restarts at 自动.
    std::string text = kModeAuto;
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) seen.push_back(text = NextTransferModeText(text));
    EXPECT_EQ(seen, (std::vector<std::string>{"ASCII", "二进制", "自动"}));
    EXPECT_EQ(NextTransferModeText("garbage"), "自动");
}

TEST(TransferModeSwitch, StoredModesAndCommandsNameTheSwitchTexts) {
    // Stored values 0, 1 and 2 name the three modes, and any other value falls back to 自动; command
    // words ignore case, and an unknown one gives an empty text.
    EXPECT_EQ(TransferModeText(0), "ASCII");
    EXPECT_EQ(TransferModeText(1), "二进制");
    EXPECT_EQ(TransferModeText(2), "自动");
    EXPECT_EQ(TransferModeText(3), "自动");
    EXPECT_EQ(TransferModeTextForCommand("ascii"), "ASCII");
    EXPECT_EQ(TransferModeTextForCommand("BINARY"), "二进制");
    EXPECT_EQ(TransferModeTextForCommand("Auto"), "自动");
    EXPECT_EQ(TransferModeTextForCommand("TEXT"), "");
}

}  // namespace
}  // namespace quillon::test
