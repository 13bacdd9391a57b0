// The first start's migration from the old version's settings file: where it is looked for, what
// it brings in, and that it happens once.
#include "settings/OldSettingsMigration.h"

#include <gtest/gtest.h>

#include "settings/ProgramFiles.h"
#include "settings/StartArguments.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

// The old file as a Chinese Windows system wrote it: "端口" in GBK.
const std::string kOldFile =
    "[Setup]\r\nUsePasv=0\r\nRetry=7\r\n"
    "[Servers]\r\ns1=old site\r\n"
    "[old site]\r\nIP=old.example.com\r\n\xb6\xcb\xbf\xda=2100\r\nUser=u\r\nPass=pw\r\n";

// Each start runs with HOME, WINEPREFIX and both XDG folders inside one temporary folder, so only
// files the test writes can be found. The ScopedEnv members restore the variables when the fixture
// is destroyed.
class OldSettingsMigrationTest : public ::testing::Test {
  protected:
    // Opens the program's files with the migration installed as the import hook.
    std::unique_ptr<ProgramFiles> Start() {
        StartupHooks hooks;
        hooks.importOldSettings = MigrateOldSettingsIfFound;
        return ProgramFiles::Open({}, hooks);
    }
    TempDir home;
    ScopedEnv homeVar{"HOME", home.path()};
    ScopedEnv wine{"WINEPREFIX", home.path() + "/wine"};
    ScopedEnv config{"XDG_CONFIG_HOME", home.path() + "/config"};
    ScopedEnv data{"XDG_DATA_HOME", home.path() + "/data"};
};

TEST_F(OldSettingsMigrationTest, TheWineWindowsFolderComesFirstThenTheHomeFolder) {
    const std::string current = home.Write("config/quillon/quillon.ini", "");
    // With only an empty current file and no old one, nothing is found.
    EXPECT_EQ(FindOldSettingsFile(current), "");
    const std::string inHome = home.Write("quillon.ini", kOldFile);
    EXPECT_EQ(FindOldSettingsFile(current), inHome);
    const std::string inWine = home.Write("wine/drive_c/windows/quillon.ini", kOldFile);
    // With both present, the copy in the Wine prefix's windows folder is chosen over the one in
    // the home folder.
    EXPECT_EQ(FindOldSettingsFile(current), inWine);
    // A candidate that is the current file itself is passed over.
    EXPECT_EQ(FindOldSettingsFile(inWine), inHome) << "the program's own file is not old";
}

TEST_F(OldSettingsMigrationTest, TheFirstStartImportsOnceIntoPersonal) {
    home.Write("quillon.ini", kOldFile);
    {
        auto files = Start();
        EXPECT_EQ(files->Sites().ReadGroups(), std::vector<std::string>{"Personal"});
        EXPECT_EQ(files->Sites().ReadGroupSites("Personal"), std::vector<std::string>{"old site"});
        // The port line from the old file reaches the imported site as 2100.
        EXPECT_EQ(files->Sites().ReadSite("old site").port, "2100");
        EXPECT_FALSE(files->CurrentSettings().usePasv) << "the old settings hold for this run";
        EXPECT_EQ(files->CurrentSettings().retry, 7);
        // The flag set by the import is what keeps a later start from importing again.
        EXPECT_EQ(files->Sites().ImportFlag(), 1);
        files->Sites().Flush();
    }
    auto again = Start();
    EXPECT_EQ(again->Sites().ReadGroupSites("Personal").size(), 1u) << "nothing twice";
    EXPECT_TRUE(again->CurrentSettings().usePasv) << "the new file's settings from now on";
}

TEST(StartAddress, TheArgumentsThatNameAServerOrSite) {
    TempDir dir;
    const std::string file = dir.Write("upload.txt", "x");
    struct Case {
        std::vector<std::string> params;
        std::optional<std::string> address;
    } cases[] = {
        {{}, std::nullopt},
        {{"my site"}, "my site"},
        {{"DATA=/somewhere", "home"}, "home"},
        {{"ftp.example.com:bob:p w:2121"}, "ftp.example.com:bob:p w:2121"},
        {{"two", "words"}, "two words"},
        {{"HOST=h"}, std::nullopt},
        {{"+script.txt"}, std::nullopt},
        {{file}, std::nullopt},
        {{dir.path()}, std::nullopt},
        {{"/nosplash"}, std::nullopt},
    };
    // A site name or host entry is the address, and several words are joined with spaces.
    // Key=value arguments, a + script, a slash switch and existing local paths are not addresses,
    // and DATA= is skipped so the next argument still counts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.empty() ? "(none)" : c.params.front());
        EXPECT_EQ(StartAddress(c.params), c.address);
    }
}

TEST(StartArguments, LocalFilesToUpload) {
    TempDir dir;
    const std::string file = dir.Write("a.txt", "x");
    struct Case {
        std::vector<std::string> params;
        std::vector<std::string> paths;
    } cases[] = {
        {{}, {}},
        {{file, dir.path()}, {file, dir.path()}},
        {{"DATA=" + dir.path(), file}, {file}},
        {{file, dir.File("missing")}, {}},
        {{"a.txt"}, {}},
        {{"host"}, {}},
    };
    // Only existing absolute paths are uploads; a relative name is not taken, and one missing path
    // empties the whole list.
    for (const Case& c : cases) EXPECT_EQ(StartUploadPaths(c.params), c.paths);
}

TEST(StartArguments, APlainStart) {
    TempDir dir;
    // Arguments that are only a DATA= setting and a switch still make a plain start; a host or a
    // folder does not.
    EXPECT_TRUE(PlainStart({}));
    EXPECT_TRUE(PlainStart({"DATA=" + dir.path(), "/nosplash"}));
    EXPECT_FALSE(PlainStart({"host"}));
    EXPECT_FALSE(PlainStart({dir.path()}));
}

}  // namespace
}  // namespace quillon::test
