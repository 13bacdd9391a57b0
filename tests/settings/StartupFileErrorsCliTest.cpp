// quillon-cli tells of a settings or site file it cannot read on its error stream and leaves it be.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/TempDir.h"
#include "support/UnreadableFile.h"

namespace quillon::test {
namespace {

TEST(QuillonCliStartup, UnreadableFileIsReportedOnStandardErrorAndKept) {
    for (const char* name : {"quillon.ini", "sites.ini", "stats.dat"}) {
        SCOPED_TRACE(name);
        TempDir home;
        std::string data = home.path() + "/data";
        home.Write("data/.keep", "");
        std::string path = data + "/" + name;
        ASSERT_TRUE(MakeUnreadable(path, Unreadable::LinkLoop, ""));
        std::string before = DiskState(path);

        // Port 1 refuses at once, so the run ends quickly after start-up.
        std::string command = "LC_ALL=C XDG_CONFIG_HOME=" + home.path() +
                              "/config XDG_DATA_HOME=" + home.path() + "/xdg " + QUILLON_CLI_PATH +
                              " DATA=" + data + " 127.0.0.1:1 >" + home.File("out") + " 2>" +
                              home.File("err");
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);

        std::string err = home.Read("err");
        EXPECT_NE(err.find("无法读取 " + path + ": "), std::string::npos) << err;
        EXPECT_EQ(home.Read("out").find("无法读取"), std::string::npos);
        EXPECT_EQ(DiskState(path), before);
    }
}

}  // namespace
}  // namespace quillon::test
