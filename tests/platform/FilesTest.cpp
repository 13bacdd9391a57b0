/*
 * Exercises the file helpers in a scratch TempDir: existence, 64-bit sizes, modification times,
 * attribute reset, free space, unique temp files and nested directory creation. It then checks how
 * the data directory is chosen from XDG_CONFIG_HOME and command-line parameters, and how it is
 * prepared. A fixture saves and restores XDG_CONFIG_HOME so that one test's setenv cannot leak
 * into the next.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/DataDirectory.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

TEST(Files, SizesTimesAndAttributes) {
    TempDir dir;
    std::string path = dir.Write("f.bin", std::string(5000, 'x'));
    EXPECT_TRUE(FileExists(path));
    // FileExists is false for a directory, and a missing path gives -1 from both FileSize and
    // FreeDiskSpace.
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_TRUE(DirectoryExists(dir.path()));
    EXPECT_EQ(FileSize(path), 5000);
    EXPECT_EQ(FileSize(dir.File("missing")), -1);

    ASSERT_TRUE(SetFileModTime(path, 1000000000));
    EXPECT_EQ(GetFileModTime(path), 1000000000);

    // The file is made read-only first, so the owner write bit seen afterwards can only come from
    // ResetFileAttributes.
    chmod(path.c_str(), 0444);
    ASSERT_TRUE(ResetFileAttributes(path));
    struct stat st {};
    stat(path.c_str(), &st);
    EXPECT_TRUE(st.st_mode & S_IWUSR);
    EXPECT_GT(FreeDiskSpace(dir.path()), 0);
    EXPECT_EQ(FreeDiskSpace(dir.File("missing/dir")), -1);
}

TEST(Files, LargeFileSizesAre64Bit) {
    TempDir dir;
    std::string path = dir.File("sparse");
    // truncate grows an empty file to a sparse 5,000,000,000 bytes, past the 32-bit range, without
    // using that much disk.
    ASSERT_EQ(truncate(dir.Write("sparse", "").c_str(), 5'000'000'000LL), 0);
    EXPECT_EQ(FileSize(path), 5'000'000'000LL);
}

TEST(Files, UniqueTempFilesAndDirectories) {
    TempDir dir;
    std::string a = CreateUniqueTempFile(dir.path(), "ftp");
    std::string b = CreateUniqueTempFile(dir.path(), "ftp");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(FileExists(a));
    // rfind with position 0 matches only at the start, so this checks that the name begins with
    // the directory plus the given prefix.
    EXPECT_EQ(a.rfind(dir.path() + "/ftp", 0), 0u);
    EXPECT_TRUE(CreateUniqueTempFile(dir.File("missing"), "ftp").empty());

    std::string error;
    EXPECT_TRUE(CreateDirectories(dir.File("x/y/z"), 0700, error)) << error;
    EXPECT_TRUE(DirectoryExists(dir.File("x/y/z")));
    dir.Write("file", "");
    // A path under a regular file cannot be created, and the failure must come with error text.
    EXPECT_FALSE(CreateDirectories(dir.File("file/sub"), 0700, error));
    EXPECT_FALSE(error.empty());
}

class DataDirectoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        // had_ keeps an unset variable apart from one set to an empty string, so TearDown brings
        // back exactly the earlier state.
        had_ = std::getenv("XDG_CONFIG_HOME") != nullptr;
    }
    void TearDown() override {
        if (had_)
            setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    std::string saved_;
    bool had_ = false;
};

TEST_F(DataDirectoryTest, DefaultFollowsXdgConfigHome) {
    setenv("XDG_CONFIG_HOME", "/some/config", 1);
    EXPECT_EQ(DefaultDataDirectory(), "/some/config/quillon/");
    // A relative XDG_CONFIG_HOME is not used for the directory.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(DefaultDataDirectory().find("relative"), std::string::npos);
}

TEST_F(DataDirectoryTest, DataParameterSelectsAnExistingDirectory) {
    TempDir dir;
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    std::string def = dir.path() + "/quillon/";

    // Parameter names match without case and the first data parameter wins; other parameters are
    // skipped, and the chosen directory gets a trailing slash.
    auto chosen = ChooseDataDirectory({"/nosplash", "data=" + dir.path(), "DATA=/elsewhere"});
    EXPECT_EQ(chosen.directory, dir.path() + "/");
    EXPECT_TRUE(chosen.errorText.empty());

    // When the first data parameter names a missing directory, the search ends there: the default
    // is used and errorText names the bad path.
    auto missing = ChooseDataDirectory({"Data=/no/such/dir", "DATA=" + dir.path()});
    EXPECT_EQ(missing.directory, def) << "later parameters are not examined";
    EXPECT_EQ(missing.errorText, "无效数据路径 \"/no/such/dir\" 指定在命令行.");

    EXPECT_EQ(ChooseDataDirectory({"DATAX=/tmp", "host.example.org"}).directory, def);
}

TEST_F(DataDirectoryTest, PrepareCreatesOrExplains) {
    TempDir dir;
    std::string error;
    EXPECT_TRUE(PrepareDataDirectory(dir.File("cfg/quillon/"), error)) << error;
    EXPECT_TRUE(DirectoryExists(dir.File("cfg/quillon")));
    dir.Write("blocked", "a file where a folder should be");
    EXPECT_FALSE(PrepareDataDirectory(dir.File("blocked/quillon/"), error));
    // A regular file in the way blocks creation, and the message says settings will not be saved.
    EXPECT_NE(error.find("Settings will not be saved"), std::string::npos) << error;
}

}  // namespace
}  // namespace quillon::test
