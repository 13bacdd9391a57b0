/*
 * Tests the per-user registration of the .qsq site queue type on a freedesktop system. A MIME
 * package XML and a .desktop opener are written under XDG_DATA_HOME, then update-mime-database and
 * update-desktop-database are run through a ToolRunner. The fixture points XDG_DATA_HOME at a
 * temporary folder and restores it afterwards, and its recorder logs each tool call while
 * reporting failure. RegisterSiteQueueFileType returns true only when it wrote something, and
 * refreshes only the databases whose files changed.
 */
#include "settings/FileTypeRegistration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

class FileTypeRegistrationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The old value is kept so TearDown can put it back, or unset the variable when there was
        // none, leaving the environment as found.
        if (const char* old = std::getenv("XDG_DATA_HOME")) oldDataHome_ = old;
        setenv("XDG_DATA_HOME", (home.path() + "/share").c_str(), 1);
    }
    void TearDown() override {
        if (oldDataHome_)
            setenv("XDG_DATA_HOME", oldDataHome_->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

    ToolRunner Recorder() {
        return [this](const std::vector<std::string>& argv) {
            calls.push_back(argv);
            return false;  // as if the tool were missing: nothing may depend on it
        };
    }
    std::string Desktop() const {
        return home.Read("share/applications/quillon-site-queue.desktop");
    }

    TempDir home;
    std::vector<std::vector<std::string>> calls;

  private:
    std::optional<std::string> oldDataHome_;
};

TEST_F(FileTypeRegistrationTest, InstallsTheTypeAndTheOpenerOnce) {
    // The data home is taken from the variable and ends with a slash.
    EXPECT_EQ(UserDataHome(), home.path() + "/share/");
    ASSERT_TRUE(RegisterSiteQueueFileType("/usr/bin/quillon", Recorder()));

    std::string mime = home.Read("share/mime/packages/quillon-site-queue.xml");
    EXPECT_NE(mime.find("<mime-type type=\"application/x-quillon-site-queue\">"),
              std::string::npos);
    EXPECT_NE(mime.find("<glob pattern=\"*.qsq\"/>"), std::string::npos);
    EXPECT_NE(mime.find("<comment>Quillon 站点队列</comment>"), std::string::npos);
    EXPECT_NE(Desktop().find("\nExec=\"/usr/bin/quillon\" %f\n"), std::string::npos);
    EXPECT_NE(Desktop().find("\nMimeType=application/x-quillon-site-queue;\n"), std::string::npos);
    // Both tools run, in this order, on the folders just written, even though the recorder reports
    // each as failed.
    EXPECT_EQ(calls, (std::vector<std::vector<std::string>>{
                         {"update-mime-database", home.path() + "/share/mime"},
                         {"update-desktop-database", home.path() + "/share/applications"}}));

    calls.clear();
    // A second run with the same path writes nothing, returns false and calls no tool.
    EXPECT_FALSE(RegisterSiteQueueFileType("/usr/bin/quillon", Recorder()));
    EXPECT_TRUE(calls.empty()) << "nothing changed, nothing to refresh";
}

TEST_F(FileTypeRegistrationTest, AMovedProgramUpdatesOnlyTheOpener) {
    RegisterSiteQueueFileType("/usr/bin/quillon", Recorder());
    calls.clear();
    // Only the desktop file carries the program path, so only its database is refreshed.
    ASSERT_TRUE(RegisterSiteQueueFileType("/opt/quillon/quillon", Recorder()));
    EXPECT_NE(Desktop().find("Exec=\"/opt/quillon/quillon\" %f"), std::string::npos);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0][0], "update-desktop-database");
}

TEST_F(FileTypeRegistrationTest, UnusableProgramPathsRegisterNothing) {
    // An empty, relative or newline-carrying path is refused before any folder is made.
    for (const char* path : {"", "relative/quillon", "/bin/with\nnewline"}) {
        EXPECT_FALSE(RegisterSiteQueueFileType(path, Recorder())) << path;
    }
    EXPECT_FALSE(DirectoryExists(home.path() + "/share"));
    EXPECT_TRUE(calls.empty());
}

TEST_F(FileTypeRegistrationTest, AnUnwritableDataHomeIsIgnored) {
    // A plain file named share stands where the folder must go, so registration fails quietly and
    // calls no tool.
    home.Write("share", "a file where a folder should be");
    EXPECT_FALSE(RegisterSiteQueueFileType("/usr/bin/quillon", Recorder()));
    EXPECT_TRUE(calls.empty());
}

TEST(DesktopExecLine, QuotesTheProgramAsOneArgument) {
    struct Case {
        const char* executable;
        const char* line;
    } cases[] = {
        {"/usr/bin/quillon", "\"/usr/bin/quillon\" %f"},
        {"/opt/my apps/quillon", "\"/opt/my apps/quillon\" %f"},
        {"/opt/100%/q", "\"/opt/100%%/q\" %f"},
        {"/opt/$HOME/q", "\"/opt/\\\\$HOME/q\" %f"},
        {"/opt/a\"b/q", "\"/opt/a\\\\\"b/q\" %f"},
        {"/opt/a\\b/q", "\"/opt/a\\\\\\\\b/q\" %f"},
        {"/opt/`x`/q", "\"/opt/\\\\`x\\\\`/q\" %f"},
    };
    // The path is always put in double quotes. A percent sign is doubled, and each of $, double
    // quote and backtick gets two backslashes before it. A backslash becomes four, as the exec
    // field is unescaped once as a string and once as a quoted argument.
    for (const auto& c : cases) EXPECT_EQ(DesktopExecLine(c.executable), c.line) << c.executable;
}

TEST(RunToolIfPresent, MissingToolsAndFailuresAreReportedNotThrown) {
    // A missing program, an empty argv and a nonzero exit all give false; only the zero exit of
    // true gives true.
    EXPECT_FALSE(RunToolIfPresent({"quillon-no-such-tool-anywhere"}));
    EXPECT_FALSE(RunToolIfPresent({}));
    EXPECT_TRUE(RunToolIfPresent({"true"}));
    EXPECT_FALSE(RunToolIfPresent({"false"}));
}

TEST(CurrentExecutablePath, NamesTheRunningTestProgram) {
    // Taken from the running process, so the result must be an absolute path to a file that
    // exists.
    std::string path = CurrentExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_TRUE(FileExists(path));
}

}  // namespace
}  // namespace quillon::test
