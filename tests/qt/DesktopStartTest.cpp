// The desktop program as the desktop starts it: a site-queue file opened from the file manager
// (the file type it registers) connects to the file's server, runs its queue and, as the file
// asks, ends the program; and an installation registers the file type to the installed program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/Files.h"
#include "settings/FileTypeRegistration.h"
#include "support/TempDir.h"
#include "support/TestServers.h"
#include "transfer/SiteQueueFile.h"

namespace quillon::test {
namespace {

// Runs a command line under sh; its exit status, or -1 when it was still running after the time
// (it is then killed).
int RunFor(const std::string& command, int seconds) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        setpgid(0, 0);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DesktopStart, ASiteQueueFileOpenedWithTheProgramRunsAndEndsIt) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    TempDir home;
    home.Write("config/quillon/quillon.ini", "[Setup]\nRetry=1\nExitWarn=0\n");
    home.Write("runtime/.keep", "");
    TSiteQueueHost host;
    host.host = Vsftpd().host;
    host.port = std::to_string(Vsftpd().port);
    host.user = Vsftpd().user;
    host.password = Vsftpd().password;
    host.quitAfter = true;
    const std::string file = home.Write(
        "nightly.qsq",
        FormatSiteQueueFile(host, {{qkFileDownload, "/hello.txt", "", home.File("hello.txt")}}));
    ::chmod(home.File("runtime").c_str(), 0700);

    const std::string command =
        "QT_QPA_PLATFORM=offscreen HOME=" + home.path() +
        " XDG_CONFIG_HOME=" + home.File("config") + " XDG_DATA_HOME=" + home.File("data") +
        " XDG_RUNTIME_DIR=" + home.File("runtime") + " " + QUILLON_GUI_PATH + " " + file + " >" +
        home.File("out.txt") + " 2>&1";
    EXPECT_EQ(RunFor(command, 60), 0) << "the program did not end after the run\n"
                                      << home.Read("out.txt");
    std::string expected;
    ASSERT_TRUE(ReadWholeFile(ServerRoot(Vsftpd()) + "/hello.txt", expected));
    EXPECT_EQ(home.Read("hello.txt"), expected);
    EXPECT_TRUE(SiteQueueFileTypeRegistered(home.File("data") + "/", QUILLON_GUI_PATH))
        << "the running program registers the file type for the user";
}

TEST(DesktopStart, AnInstallationRegistersTheFileTypeToTheInstalledProgram) {
    TempDir prefix;
    const std::string command = std::string(CMAKE_COMMAND_PATH) + " --install " +
                                QUILLON_BUILD_DIR + " --component desktop --prefix " +
                                prefix.path() + " >" + prefix.File("install.txt") + " 2>&1";
    ASSERT_EQ(RunFor(command, 60), 0) << prefix.Read("install.txt");
    EXPECT_TRUE(
        SiteQueueFileTypeRegistered(prefix.path() + "/share/", prefix.path() + "/bin/quillon"))
        << prefix.Read("install.txt");
    const std::string entry = prefix.Read("share/applications/quillon-site-queue.desktop");
    EXPECT_NE(entry.find("Exec=\"" + prefix.path() + "/bin/quillon\" %f"), std::string::npos)
        << entry;
    EXPECT_NE(entry.find("MimeType=" + std::string(kSiteQueueMimeType) + ";"), std::string::npos)
        << entry;
    EXPECT_NE(prefix.Read("share/mime/packages/quillon-site-queue.xml").find("*.qsq"),
              std::string::npos);
}

}  // namespace
}  // namespace quillon::test
