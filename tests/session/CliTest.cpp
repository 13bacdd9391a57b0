// quillon-cli run as a user runs it, against the real servers.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/TempDir.h"
#include "support/TestServers.h"

namespace quillon::test {
namespace {

struct CliRun {
    int status = -1;
    std::string output;
};

CliRun RunCli(const std::string& arguments, const TempDir& home) {
    std::string command = "LC_ALL=C XDG_CONFIG_HOME=" + home.path() +
                          "/config XDG_DATA_HOME=" + home.path() + "/data " + QUILLON_CLI_PATH +
                          " " + arguments + " 2>&1";
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(QuillonCli, ListsTheRootOfEachRealServer) {
    for (const TestServer& server : RealFtpServers()) {
        SCOPED_TRACE(server.name);
        QUILLON_REQUIRE_SERVER(server);
        TempDir home;
        std::string url = "'ftp://" + server.user + ":" + server.password +
                          "@127.0.0.1:" + std::to_string(server.port) + "/'";
        CliRun run = RunCli("--quiet --list " + url, home);
        EXPECT_EQ(run.status, 0) << run.output;
        for (const char* name :
             {"\thello.txt\n", "\t名称 with space.txt\n", "\tlink.txt\n", "\tdir1\n", "\t4,096\t"})
            EXPECT_NE(run.output.find(name), std::string::npos) << name << "\n" << run.output;
    }
}

TEST(QuillonCli, FailuresAndUsage) {
    TempDir home;
    CliRun refused = RunCli("127.0.0.1:1", home);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("错误: 连接被拒绝"), std::string::npos) << refused.output;

    CliRun usage = RunCli("", home);
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.output.find("usage: quillon-cli"), std::string::npos);
    EXPECT_EQ(RunCli("--help", home).status, 0);
    EXPECT_EQ(RunCli("--bogus x", home).status, 2);

    CliRun badData = RunCli("DATA=/no/such/dir 127.0.0.1:1", home);
    EXPECT_NE(badData.output.find("无效数据路径 \"/no/such/dir\" 指定在命令行."), std::string::npos)
        << badData.output;
}

TEST(QuillonCli, WrongPasswordEndsWithAFailure) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    TempDir home;
    // One attempt only: vsftpd answers a wrong password after a pause.
    home.Write("config/quillon/quillon.ini", "[Setup]\nRetry=1\n");
    CliRun run = RunCli("127.0.0.1:ftptest:wrong:2121", home);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("连接尝试失败."), std::string::npos) << run.output;
}

}  // namespace
}  // namespace quillon::test
