/*
 * Drives ProgramFiles::Open and Exit against a temporary home. The tests check where the data
 * directory ends up, what a first run creates and writes, how read-only or unreadable files are
 * handled, and when the migration and desktop-registration hooks fire. Each test gets a fixture
 * whose XDG config and data variables point into its own TempDir, so the default data directory is
 * the home's config/quillon/. Messages passed to the showError hook built by Hooks() are appended
 * to shown, which the tests compare with what Open reports in StartupErrors.
 */
#include "settings/ProgramFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "settings/SettingsLists.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/UnreadableFile.h"

namespace quillon::test {
namespace {

class ProgramFilesTest : public ::testing::Test {
  protected:
    StartupHooks Hooks() {
        StartupHooks hooks;
        // The lambda captures this, so a hook built here, or a copy of it, records into this
        // fixture's shown vector.
        hooks.showError = [this](const std::string& message) { shown.push_back(message); };
        return hooks;
    }
    std::string DefaultDir() const { return home.path() + "/config/quillon/"; }

    TempDir home;
    // These are declared after home, and members are initialised in declaration order, so
    // home.path() is valid when both variables are set.
    ScopedEnv config{"XDG_CONFIG_HOME", home.path() + "/config"};
    ScopedEnv data{"XDG_DATA_HOME", home.path() + "/data"};
    // Every message given to showError, in order; a test that calls Open several times clears it
    // between calls.
    std::vector<std::string> shown;
};

TEST_F(ProgramFilesTest, FirstRunWithNoFiles) {
    auto files = ProgramFiles::Open({}, Hooks());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(files->DataDirectory(), DefaultDir());
    EXPECT_TRUE(DirectoryExists(DefaultDir())) << "created on first use";
    EXPECT_TRUE(files->FirstRun());
    // The eight masks are the first-run defaults that LoadSettings adds when the file has neither
    // a Version nor masks.
    EXPECT_EQ(files->CurrentSettings().asciiMasks.size(), 8u);
    EXPECT_TRUE(DirectoryExists(files->CurrentSettings().path)) << "Path names a real directory";
    // A brand-new sites.ini ends up with the import flag at 1, so migration is not offered on
    // later starts.
    EXPECT_EQ(files->Sites().ImportFlag(), 1);
    EXPECT_EQ(files->QueueFilePath(), DefaultDir() + "qfile.dat");

    // Closing while minimised: the next start opens maximised.
    ASSERT_TRUE(files->Exit(WindowLayout{}, {true, WindowShowState::Minimised}, nullptr));
    IniFile settings(DefaultDir() + "quillon.ini", IniFile::Mode::Buffered);
    // A minimised close stores 2, while a default show state stores 1, as
    // ExitStoresTheSiteOfAnInterruptedQueue checks.
    EXPECT_EQ(settings.ReadInteger("Setup", "WindowState", 0), 2);
    EXPECT_FALSE(settings.KeyExists("Setup", "Top"));
    EXPECT_FALSE(settings.KeyExists("Setup", "LocalNameWidth")) << "columns size themselves";
    // The first-run masks are on disk together with their Count key.
    EXPECT_EQ(settings.ReadString("Extensions", "Count", ""), "8");
    IniFile sites(DefaultDir() + "sites.ini", IniFile::Mode::Buffered);
    EXPECT_EQ(sites.ReadString("_Groups_", "Import", ""), "1");

    // This second Open in the same home sees what the first Exit wrote.
    auto second = ProgramFiles::Open({}, Hooks());
    EXPECT_FALSE(second->FirstRun());
    // The Version that Exit wrote is what marks the install as no longer new.
    EXPECT_EQ(second->CurrentSettings().version, "2.7.6");
}

TEST_F(ProgramFilesTest, DataParameterInAnyLetterCase) {
    TempDir other;
    // The key is matched without regard to letter case, and only the first DATA= argument counts:
    // the second is neither used nor reported.
    auto files = ProgramFiles::Open({"dAtA=" + other.path(), "DATA=/ignored"}, Hooks());
    EXPECT_TRUE(shown.empty());
    // A trailing slash is appended to the given path.
    EXPECT_EQ(files->DataDirectory(), other.path() + "/");
    EXPECT_EQ(files->SettingsFile().path(), other.path() + "/quillon.ini");
}

TEST_F(ProgramFilesTest, MissingDataDirectoryIsReportedOnceAndTheDefaultUsed) {
    std::string missing = home.path() + "/nowhere";
    // The bad first argument is reported and the default is used; the later valid DATA= is not
    // tried, since the expected directory is the default and not home.
    auto files = ProgramFiles::Open({"Data=" + missing, "DATA=" + home.path()}, Hooks());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "无效数据路径 \"" + missing + "\" 指定在命令行.");
    // Every message shown at start is also kept in StartupErrors.
    EXPECT_EQ(files->StartupErrors(), shown);
    EXPECT_EQ(files->DataDirectory(), DefaultDir());
}

TEST_F(ProgramFilesTest, ReadOnlyFilesAreMadeWritableAgain) {
    std::string dir = home.path() + "/config/quillon";
    std::string error;
    ASSERT_TRUE(CreateDirectories(dir, 0700, error));
    // Each of the three files is created read-only (mode 0400) before Open runs.
    for (const char* name : {"quillon.ini", "sites.ini", "stats.dat"}) {
        std::string path = dir + "/" + name;
        ASSERT_TRUE(WriteFileAtomically(path, "[Setup]\nVersion=2.7.6\n", 0400, true, error));
    }
    auto files = ProgramFiles::Open({}, Hooks());
    for (const char* name : {"quillon.ini", "sites.ini", "stats.dat"}) {
        struct stat st {};
        ASSERT_EQ(stat((dir + "/" + name).c_str(), &st), 0);
        // Open has given each file back its owner write bit.
        EXPECT_TRUE(st.st_mode & S_IWUSR) << name;
    }
    EXPECT_FALSE(files->FirstRun());
    EXPECT_TRUE(files->Exit(WindowLayout{}, {}, nullptr));
}

TEST_F(ProgramFilesTest, FileThatCannotBeReadIsReportedAndNeverReplaced) {
    for (const char* name : {"quillon.ini", "sites.ini", "stats.dat"}) {
        // Each file is tried with each kind of unreadability, every combination in a fresh data
        // directory.
        for (Unreadable how : kEveryUnreadable) {
            SCOPED_TRACE(std::string(name) + ", " + Describe(how));
            TempDir data;
            std::string dir = data.path() + "/";
            // Skips a combination that MakeUnreadable could not set up here.
            if (!MakeUnreadable(dir + name, how, "[Work]\nIP=ftp.example.com\n")) continue;
            // A snapshot taken before Open, compared after Exit to show the file was not touched.
            std::string before = DiskState(dir + name);
            shown.clear();
            int importsOffered = 0;
            StartupHooks hooks = Hooks();
            hooks.importOldSettings = [&](ProgramFiles&) { ++importsOffered; };

            auto files = ProgramFiles::Open({"DATA=" + data.path()}, hooks);
            ASSERT_EQ(shown.size(), 1u);
            // rfind with position 0 returns 0 only when the message begins with the cannot-read
            // text followed by this file's path.
            EXPECT_EQ(shown[0].rfind("无法读取 " + dir + name + ": ", 0), 0u) << shown[0];
            EXPECT_NE(shown[0].find("本次运行不会写入这些文件"), std::string::npos) << shown[0];
            EXPECT_EQ(files->StartupErrors(), shown);
            // The flag of a sites.ini that was not read is unknown: the import may be long done.
            EXPECT_EQ(importsOffered, std::string(name) == "sites.ini" ? 0 : 1);

            SiteRecord site;
            site.host = "ftp.new.example";
            files->Sites().WriteSite("New", site);
            files->Sites().RecordLogin("New");
            // Exit reports failure because one file could not be saved, yet it still writes the
            // others.
            EXPECT_FALSE(files->Exit(WindowLayout{}, {}, [] { return std::string("Queue"); }));
            EXPECT_EQ(DiskState(dir + name), before);
            for (const char* other : {"quillon.ini", "sites.ini", "stats.dat"}) {
                if (std::string(other) == name) continue;
                EXPECT_TRUE(FileExists(dir + other)) << other << " is saved as ever";
            }
        }
    }
}

TEST_F(ProgramFilesTest, AllUnreadableFilesAreNamedInOneMessage) {
    TempDir data;
    std::string dir = data.path() + "/";
    for (const char* name : {"quillon.ini", "sites.ini"})
        ASSERT_TRUE(MakeUnreadable(dir + name, Unreadable::Directory, ""));
    auto files = ProgramFiles::Open({"DATA=" + data.path()}, Hooks());
    // Both failures are folded into a single showError call.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("无法读取 " + dir + "quillon.ini: "), std::string::npos);
    EXPECT_NE(shown[0].find("无法读取 " + dir + "sites.ini: "), std::string::npos);
    // stats.dat is merely absent here, and absence is not reported.
    EXPECT_EQ(shown[0].find("stats.dat"), std::string::npos);
    EXPECT_NE(shown[0].find("本次运行不会写入这些文件"), std::string::npos) << shown[0];
}

TEST_F(ProgramFilesTest, MigrationIsOfferedOnlyWhileTheImportFlagIsZero) {
    int offered = 0;
    StartupHooks hooks = Hooks();
    hooks.importOldSettings = [&](ProgramFiles& files) {
        ++offered;
        // Writing the group list is what sets Import=1 in sites.ini.
        files.Sites().WriteGroups({"Personal"});
    };
    {
        auto files = ProgramFiles::Open({}, hooks);
        EXPECT_EQ(offered, 1);
        EXPECT_EQ(files->Sites().ImportFlag(), 1);
    }
    // Even without a flush at exit, the import's own group list write already marked it done.
    IniFile sites(DefaultDir() + "sites.ini", IniFile::Mode::Buffered);
    EXPECT_EQ(sites.ReadString("_Groups_", "Import", ""), "1");
    EXPECT_EQ(sites.ReadList("_Groups_", "g"), std::vector<std::string>{"Personal"});
    // The returned object is discarded at once; only the hook count matters.
    ProgramFiles::Open({}, hooks);
    EXPECT_EQ(offered, 1);
}

TEST_F(ProgramFilesTest, ExitStoresTheSiteOfAnInterruptedQueue) {
    auto files = ProgramFiles::Open({}, Hooks());
    // The callback supplies the name of the site whose queue is stored for the next start.
    ASSERT_TRUE(files->Exit(WindowLayout{}, {}, [] { return std::string("Work server"); }));
    IniFile settings(DefaultDir() + "quillon.ini", IniFile::Mode::Buffered);
    EXPECT_EQ(ReadQueueSite(settings), "Work server");
    EXPECT_EQ(settings.ReadInteger("Setup", "WindowState", 0), 1);

    auto again = ProgramFiles::Open({}, Hooks());
    // An empty name from the callback leaves the stored site in the file.
    ASSERT_TRUE(again->Exit(WindowLayout{}, {}, [] { return std::string(); }));
    EXPECT_EQ(ReadQueueSite(again->SettingsFile()), "Work server") << "the restore clears it";
}

TEST_F(ProgramFilesTest, SiteQueueTypeIsRegisteredAtStart) {
    std::vector<std::string> tools;
    StartupHooks hooks = Hooks();
    hooks.executable = "/opt/quillon/bin/quillon";
    // Records each tool's program name and reports success so that registration carries on.
    hooks.runTool = [&](const std::vector<std::string>& argv) {
        tools.push_back(argv[0]);
        return true;
    };
    ProgramFiles::Open({}, hooks);
    // The desktop entry goes under XDG_DATA_HOME/applications, which the fixture points into home.
    EXPECT_TRUE(FileExists(home.path() + "/data/applications/quillon-site-queue.desktop"));
    // Exactly two external tools run during registration.
    EXPECT_EQ(tools.size(), 2u);
}

}  // namespace
}  // namespace quillon::test
