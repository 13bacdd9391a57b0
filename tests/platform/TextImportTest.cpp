// Reading foreign text files: UTF-8 as it is, GBK converted, the rest refused.
#include "platform/TextImport.h"

#include <gtest/gtest.h>

#include "platform/DesktopLauncher.h"
#include "platform/Text.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

// Each case writes its bytes under the same name, f.txt, and passes only with no error, the
// expected text and the expected converted flag. The byte-order-mark case expects the mark to be
// dropped from the text while converted stays false.
TEST(TextImport, Utf8IsKeptAndGbkConverted) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
        bool converted;
    } cases[] = {
        {"ascii", "a:b\n", "a:b\n", false},
        {"utf-8", "站点:h\n", "站点:h\n", false},
        {"utf-8 with a byte-order mark", "\xEF\xBB\xBF站点", "站点", false},
        {"gbk", "\xd5\xbe\xb5\xe3:h\n", "站点:h\n", true},
        {"empty", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TImportText read = ReadImportText(dir.Write("f.txt", c.bytes));
        EXPECT_EQ(read.error, "");
        EXPECT_EQ(read.text, c.text);
        EXPECT_EQ(read.converted, c.converted);
    }
}

TEST(TextImport, Utf8Recognition) {
    struct Case {
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"plain", true},     {"\xe7\xab\x99", true},     {"\xe7\xab", false},
        {"\xc0\xaf", false}, {"\xed\xa0\x80", false},    {"\xf4\x90\x80\x80", false},
        {"\xb6\xcb", false}, {"\xf0\x9f\x98\x80", true},
    };
    // IsUtf8 is called directly on each byte string; the failure message streams the raw bytes so
    // that the failing row can be identified.
    for (const Case& c : cases) EXPECT_EQ(IsUtf8(c.bytes), c.utf8) << c.bytes;
}

// With no user-dirs.dirs under XDG_CONFIG_HOME, the desktop is $HOME/Desktop. Once the file sets
// XDG_DESKTOP_DIR, a leading $HOME is replaced by the HOME variable, and an absolute path is used
// as given. The file is rewritten between checks, so each call has to read it again.
TEST(DesktopLauncher, TheDesktopFolderFollowsTheUserDirectories) {
    TempDir home;
    ScopedEnv homeVar{"HOME", home.path()};
    ScopedEnv config{"XDG_CONFIG_HOME", home.path() + "/config"};
    EXPECT_EQ(DesktopDirectory(), home.path() + "/Desktop");
    home.Write("config/user-dirs.dirs",
               "# written by xdg-user-dirs\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n");
    EXPECT_EQ(DesktopDirectory(), home.path() + "/桌面");
    home.Write("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/srv/desk\"\n");
    EXPECT_EQ(DesktopDirectory(), "/srv/desk");
}

TEST(DesktopLauncher, NamesAndValuesCannotBreakTheEntry) {
    EXPECT_EQ(LauncherFileName("a/b"), "a_b");
    EXPECT_EQ(LauncherFileName(".hidden"), "_.hidden");
    EXPECT_EQ(LauncherFileName(""), "_");
    EXPECT_EQ(DesktopEntryString("a\nb\\c\td"), "a\\nb\\\\c\\td");
    // Newlines and backslashes in the name are escaped. In Exec, each argument is double-quoted
    // and the arguments are joined by spaces; Path and Icon are copied unchanged.
    const std::string text = DesktopLauncherText("x\ny", {"/bin/q", "a b"}, "/bin/", "icon");
    EXPECT_EQ(text,
              "[Desktop Entry]\nType=Application\nVersion=1.0\nName=x\\ny\n"
              "Exec=\"/bin/q\" \"a b\"\nPath=/bin/\nIcon=icon\nTerminal=false\n");
}

}  // namespace
}  // namespace quillon::test
