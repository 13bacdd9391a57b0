// quillon-cli run as a user runs it, against the real servers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "sites/SiteStore.h"
#include "support/FakeFtpServer.h"
#include "support/TempDir.h"
#include "support/TestServers.h"
#include "support/TextCount.h"
#include "transfer/QueueFile.h"
#include "transfer/SiteQueueFile.h"

namespace quillon::test {
namespace {

struct CliRun {
    int status = -1;
    std::string output;  // standard output
    std::string errors;  // standard error
};

std::string ReadAll(FILE* stream) {
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, n);
    return text;
}

std::string Environment(const TempDir& home) {
    // The listing cache goes to a folder of the test's own, so that leftovers can be seen.
    return "LC_ALL=C XDG_CONFIG_HOME=" + home.path() + "/config XDG_DATA_HOME=" + home.path() +
           "/data TMPDIR=" + home.path() + "/tmp ";
}

CliRun RunCli(const std::string& arguments, const TempDir& home) {
    home.Write("tmp/.keep", "");
    const std::string errors = home.File("stderr.txt");
    std::string command = Environment(home) + QUILLON_CLI_PATH + " " + arguments + " 2>" + errors;
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    run.output = ReadAll(pipe);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors = home.Read("stderr.txt");
    return run;
}

// Runs the program with standard output and standard error on a terminal of its own; what the
// terminal received comes back in output.
CliRun RunCliOnTerminal(const std::string& arguments, const TempDir& home) {
    home.Write("tmp/.keep", "");
    const std::string inner = Environment(home) + QUILLON_CLI_PATH + " " + arguments;
    std::string command = "script -qec \"" + inner + "\" /dev/null";
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    run.output = ReadAll(pipe);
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
        EXPECT_EQ(run.status, 0) << run.errors;
        for (const char* name :
             {"\thello.txt\n", "\t名称 with space.txt\n", "\tlink.txt\n", "\tdir1\n", "\t4,096\t"})
            EXPECT_NE(run.output.find(name), std::string::npos) << name << "\n" << run.output;
    }
}

TEST(QuillonCli, FailuresAndUsage) {
    TempDir home;
    CliRun refused = RunCli("127.0.0.1:1", home);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.errors.find("错误: 连接被拒绝"), std::string::npos) << refused.errors;
    EXPECT_EQ(refused.output, "") << "messages go to standard error";

    CliRun usage = RunCli("", home);
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.errors.find("usage: quillon-cli"), std::string::npos);
    EXPECT_EQ(RunCli("--help", home).status, 0);
    EXPECT_EQ(RunCli("--bogus x", home).status, 2);
    for (const char* arguments : {"--user", "127.0.0.1:1 --user"}) {
        CliRun noUser = RunCli(arguments, home);
        EXPECT_EQ(noUser.status, 2) << arguments;
        EXPECT_NE(noUser.errors.find("--user needs a user name"), std::string::npos)
            << noUser.errors;
    }

    CliRun badData = RunCli("DATA=/no/such/dir 127.0.0.1:1", home);
    EXPECT_NE(badData.errors.find("无效数据路径 \"/no/such/dir\" 指定在命令行."), std::string::npos)
        << badData.errors;
}

TEST(QuillonCli, QueueFilesAreConvertedLoadedAndRun) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    TempDir home;
    const std::vector<TQueueEntry> entries = {
        {qkFolderDownload, "/pub/a dir/", "", "/tmp/dl/"},
        {qkFileDownload, "/pub/文件.txt", "12,345", "/tmp/dl/文件.txt"},
    };
    TSiteQueueHost host;
    host.host = Vsftpd().host;
    host.port = std::to_string(Vsftpd().port);
    host.user = Vsftpd().user;
    host.password = Vsftpd().password;
    const std::string siteQueue = home.Write("in.qsq", FormatSiteQueueFile(host, entries));

    CliRun converted =
        RunCli("--queue " + siteQueue + " --save-queue " + home.File("out.qqf"), home);
    EXPECT_EQ(converted.status, 0) << converted.errors;
    EXPECT_EQ(ParseQueueFile(home.Read("out.qqf"), "out.qqf").entries, entries);

    CliRun missing = RunCli("--queue " + home.File("none.qqf") + " 127.0.0.1:1", home);
    EXPECT_EQ(missing.status, 4);
    EXPECT_NE(missing.errors.find("cannot read the queue file"), std::string::npos);
    EXPECT_EQ(RunCli("--queue", home).status, 2);

    // The site-queue file names the server: the session logs in there and runs the queue; its
    // entries name nothing on the server, and the exit status says so.
    CliRun connected = RunCli("--queue " + siteQueue, home);
    EXPECT_EQ(connected.status, 3) << connected.errors;
    EXPECT_NE(connected.errors.find("230 "), std::string::npos) << connected.errors;
    // A folder that cannot be entered is a failed entry like a file that cannot be reached; each
    // is named with the server's refusal.
    EXPECT_NE(connected.errors.find("2 of the files failed:\nquillon-cli:   /pub/a dir/: 550 "),
              std::string::npos)
        << connected.errors;
    EXPECT_NE(connected.errors.find("\nquillon-cli:   /pub/文件.txt: 550 "), std::string::npos)
        << connected.errors;

    // A queue of files that exist comes down into the folders it names.
    const std::vector<TQueueEntry> real = {
        {qkFileDownload, "/hello.txt", "37", home.File("got/hello.txt")},
        {qkFolderDownload, "/dir1", "", home.File("got/dir1/")}};
    const std::string queueFile = home.Write("real.qqf", FormatQueueFile(real));
    const TestServer& v = Vsftpd();
    CliRun ran = RunCli("--queue " + queueFile + " " + v.host + ":" + v.user + ":" + v.password +
                            ":" + std::to_string(v.port),
                        home);
    EXPECT_EQ(ran.status, 0) << ran.errors;
    EXPECT_EQ(home.Read("got/hello.txt").size(), 37u);
    EXPECT_FALSE(home.Read("got/dir1/sub/deep.txt").empty()) << ran.errors;
}

// A queue file that cannot be used runs nothing: the exit status is 4 and standard error says why.
TEST(QuillonCli, UnusableQueueFilesEndWithStatusFourAndTheReason) {
    TempDir home;
    home.Write("config/quillon/quillon.ini", "[Setup]\nRetry=1\n");
    const std::string good = FormatQueueFile({{qkFileDownload, "/pub/a.bin", "1", "/tmp/a.bin"}});
    struct Case {
        const char* what;
        std::string name;
        std::string contents;  // empty: a folder
        const char* reason;
    } cases[] = {
        {"no queue file at all", "notes.txt", "just some text\n", "notes.txt"},
        {"a queue file with a kind that is no number", "damaged.qqf",
         good + "x\x01/pub/b.bin\x01\x01/tmp/b.bin\n", "不是数字"},
        {"a queue file with a line that is no entry", "short.qqf",
         good + "1\x01/pub/c.bin with no more fields\n", "无效行"},
        {"a site-queue file with a line that is no entry", "damaged.qsq",
         "[HOSTINFO]\nHOST=127.0.0.1\nPORT=1\n\n[FILES]\n\"1\",\"/pub/a.bin\",\"\",\"/tmp/a.bin\"\n"
         "\"7\",\"/pub/b.bin\",\"\",\"/tmp/b.bin\"\n",
         "无效行"},
        {"a folder", "folder.qqf", "", "cannot read the queue file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path =
            c.contents.empty() ? home.File(c.name) : home.Write(c.name, c.contents);
        if (c.contents.empty()) std::filesystem::create_directories(path);
        CliRun run = RunCli(
            "--queue " + path + " 127.0.0.1:" + std::to_string(RefusingLoopbackPort()), home);
        EXPECT_EQ(run.status, 4) << run.errors;
        EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find("连接"), std::string::npos) << "nothing was connected\n"
                                                              << run.errors;
    }
}

// --save-queue NAME.qsq writes the host data: the site-queue file's own when converting one, the
// target's when one is given (whether or not the connection then works).
TEST(QuillonCli, SavedSiteQueueFilesHoldTheHostData) {
    TempDir home;
    home.Write("config/quillon/quillon.ini", "[Setup]\nRetry=1\n");
    const std::vector<TQueueEntry> entries = {{qkFileDownload, "/pub/a.bin", "1", "/tmp/a.bin"}};
    TSiteQueueHost host;
    host.host = "files.example.org";
    host.port = "2100";
    host.user = "me";
    host.password = "secret";
    host.quitAfter = true;
    const std::string in = home.Write("in.qsq", FormatSiteQueueFile(host, entries));
    CliRun converted = RunCli("--queue " + in + " --save-queue " + home.File("out.qsq"), home);
    EXPECT_EQ(converted.status, 0) << converted.errors;
    // The password's scrambling has random filler bytes: the files are compared as read.
    EXPECT_EQ(ParseSiteQueueFile(home.Read("out.qsq"), "x"),
              ParseSiteQueueFile(home.Read("in.qsq"), "x"));

    const std::string plain = home.Write("in.qqf", FormatQueueFile(entries));
    const std::string port = std::to_string(RefusingLoopbackPort());
    CliRun targeted = RunCli("--queue " + plain + " --save-queue " + home.File("target.qsq") +
                                 " 127.0.0.1:you:pw:" + port,
                             home);
    EXPECT_EQ(targeted.status, 1) << targeted.errors;
    const TSiteQueueFile saved = ParseSiteQueueFile(home.Read("target.qsq"), "target.qsq");
    EXPECT_EQ(saved.host.value_or(""), "127.0.0.1");
    EXPECT_EQ(saved.port.value_or(""), port);
    EXPECT_EQ(saved.user.value_or(""), "you");
    EXPECT_EQ(saved.password.value_or(""), "pw");
    EXPECT_EQ(saved.entries, entries);
}

// --yes resumes a kept batch; when its server cannot be reached the batch stays for next time.
TEST(QuillonCli, AKeptBatchOutlivesAResumeThatCannotConnect) {
    TempDir home;
    const std::string data = home.File("config/quillon");
    home.Write("config/quillon/quillon.ini", "[Setup]\nRetry=1\n[Queue]\nSite=gone\n");
    {
        SiteStore sites{data + "/sites.ini", data + "/stats.dat"};
        SiteRecord site;
        site.host = "127.0.0.1";
        site.port = std::to_string(RefusingLoopbackPort());
        sites.WriteSite("gone", site);
        ASSERT_TRUE(sites.Flush());
    }
    const std::string batch =
        FormatQueueFile({{qkFileDownload, "/pub/a.bin", "1", home.File("down/a.bin")},
                         {qkFileDownload, "/pub/b.bin", "2", home.File("down/b.bin")}});
    home.Write("config/quillon/qfile.dat", batch);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        CliRun run = RunCli("--yes", home);
        EXPECT_EQ(run.status, 1) << run.errors;
        EXPECT_EQ(home.Read("config/quillon/qfile.dat"), batch) << run.errors;
        EXPECT_NE(home.Read("config/quillon/quillon.ini").find("Site=gone"), std::string::npos);
    }
}

// A wrong password is refused for good: it is sent once, however many attempts the settings
// allow, and the refusal with the server's reason is said once on standard error.
TEST(QuillonCli, AWrongPasswordIsSentOnceAndTheRefusalSaid) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    TempDir home;
    home.Write("config/quillon/quillon.ini", "[Setup]\nRetry=10\nRetryDelay=0\n");
    CliRun run = RunCli("127.0.0.1:ftptest:wrong:2121", home);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Occurrences(run.errors, "PASS xxxxxx"), 1u) << run.errors;
    EXPECT_EQ(Occurrences(run.errors, "连接到 127.0.0.1"), 1u) << run.errors;
    EXPECT_EQ(Occurrences(run.errors, "登录被服务器拒绝: 530 "), 1u) << run.errors;
    EXPECT_EQ(run.output, "");
}

// Why a connection or login failed reaches standard error with --quiet too.
TEST(QuillonCli, AFailedConnectionIsSaidEvenWhenQuiet) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    using namespace script;
    FakeFtpServer busy;
    busy.Run({Send("421 Too many users, try later.\r\n"), ExpectClose()});
    struct Case {
        const char* name;
        std::string target;
        std::vector<std::string> said;
    } cases[] = {
        {"a wrong password", "127.0.0.1:ftptest:wrong:2121", {"登录被服务器拒绝: 530 "}},
        {"a busy server",
         "127.0.0.1:" + std::to_string(busy.port()),
         {"连接尝试失败.", "421 Too many users, try later."}},
        {"a refused connection",
         "127.0.0.1:" + std::to_string(RefusingLoopbackPort()),
         {"错误: 连接被拒绝"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir home;
        home.Write("config/quillon/quillon.ini", "[Setup]\nRetry=1\n");
        CliRun run = RunCli("--quiet " + c.target, home);
        EXPECT_EQ(run.status, 1);
        for (const std::string& text : c.said)
            EXPECT_NE(run.errors.find(text), std::string::npos) << text << "\n" << run.errors;
        EXPECT_EQ(run.errors.find("PASS"), std::string::npos) << "quiet: no log lines";
    }
}

// Listing-cache files the program left in its temporary folder.
std::vector<std::string> CacheLeftovers(const TempDir& home) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(home.File("tmp"))) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ftp", 0) == 0) names.push_back(name);
    }
    return names;
}

TEST(QuillonCli, FailedListingsAndRefusedDirectoriesExitNonZeroAndSayWhy) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    struct Case {
        const char* name;
        bool fake;                  // else vsftpd
        std::string fakeListReply;  // the fake server's answer to LIST
        std::string path;
        int status;
        std::vector<std::string> errors;
        bool dataPortRefuses = false;  // the passive port has nothing listening
    } cases[] = {
        {"start directory refused",
         false,
         "",
         "/nosuchdir/",
         3,
         {"quillon-cli: the server refused the start directory /nosuchdir/: 550 "}},
        {"LIST refused",
         true,
         "550 No files here.",
         "/",
         3,
         {"quillon-cli: the listing of / failed: 550 No files here."}},
        {"no data connection",
         true,
         "150 never sent",
         "/",
         3,
         {"quillon-cli: the listing of / failed"},
         true},
        {"a listed subdirectory", false, "", "/dir1/", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir home;
        home.Write("config/quillon/quillon.ini", "[Setup]\nRetry=1\nUsePasv=1\nAlternateMode=0\n");
        FakeFtpServer fake;
        std::string url = "'ftp://ftptest:ftptest@127.0.0.1:2121" + c.path + "'";
        if (c.fake) {
            std::uint16_t data = fake.OpenDataListener();
            if (c.dataPortRefuses) data = RefusingLoopbackPort();
            fake.Answer({{"USER", "230 ok"},
                         {"SYST", "215 UNIX"},
                         {"REST", "500 no"},
                         {"PWD", "257 \"/\""},
                         {"CWD", "250 ok"},
                         {"TYPE", "200 ok"},
                         {"PASV", PasvReply(data)},
                         {"LIST", c.fakeListReply}});
            url = "'ftp://127.0.0.1:" + std::to_string(fake.port()) + c.path + "'";
        }
        CliRun run = RunCli("--list " + url, home);
        EXPECT_EQ(run.status, c.status) << run.errors;
        for (const std::string& text : c.errors)
            EXPECT_NE(run.errors.find(text), std::string::npos) << text << "\n" << run.errors;
        if (c.status != 0) {
            EXPECT_EQ(run.output, "") << "no listing after a failure";
        } else {
            EXPECT_NE(run.output.find("\tsub\n"), std::string::npos) << run.output;
        }
        EXPECT_EQ(run.output.find("\t..\n"), std::string::npos) << "no parent row";
        EXPECT_NE(run.errors.find("QUIT\n"), std::string::npos) << "the session ends with QUIT";
        EXPECT_EQ(CacheLeftovers(home), std::vector<std::string>{});
    }
}

TEST(QuillonCli, TargetsAreRememberedOnlyWhenAsked) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    for (bool remember : {false, true}) {
        SCOPED_TRACE(remember ? "--remember" : "without --remember");
        TempDir home;
        CliRun run = RunCli(
            std::string(remember ? "--remember " : "") + "--quiet 127.0.0.1:ftptest:ftptest:2121",
            home);
        EXPECT_EQ(run.status, 0) << run.errors;
        const std::string ini = home.Read("config/quillon/quillon.ini");
        EXPECT_EQ(ini.find("127.0.0.1") != std::string::npos, remember) << ini;
    }
}

TEST(QuillonCli, ServerTextCannotControlTheTerminal) {
    using namespace script;
    // The listing parser takes C0 controls for blanks; C1 controls (as UTF-8 or as lone bytes)
    // reach the name: an OSC that retitles the terminal and a CSI that hides what follows.
    const std::string evilName =
        "a\xc2\x9d"
        "0;owned\xc2\x9c\x9b"
        "8mb.txt";
    const std::string escapedName = "a\\302\\2350;owned\\302\\234\\2338mb.txt";
    struct Case {
        const char* name;
        bool terminal;
    } cases[] = {{"into a pipe", false}, {"on a terminal", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.terminal && std::system("command -v script >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "script(1) is needed to give the program a terminal";
        FakeFtpServer server;
        const std::uint16_t data = server.OpenDataListener();
        server.Run({Send("220 \x1b]0;greeting title\x07 hi\r\n"),
                    ExpectThenSend("USER *", "230 ok\r\n"), ExpectThenSend("SYST", "215 UNIX\r\n"),
                    ExpectThenSend("REST 100", "500 no\r\n"),
                    ExpectThenSend("PWD", "257 \"/\"\r\n"), ExpectThenSend("TYPE A", "200 ok\r\n"),
                    ExpectThenSend("PASV", PasvReply(data)), AcceptData(),
                    ExpectThenSend("LIST", "150 here\r\n"),
                    SendData("-rw-r--r-- 1 u g 5 Jan 1 2020 " + evilName + "\r\n"), CloseData(),
                    Send("226 done\r\n"), Expect("QUIT")});
        TempDir home;
        home.Write("config/quillon/quillon.ini", "[Setup]\nRetry=1\nUsePasv=1\n");
        const std::string arguments = "--list 127.0.0.1:" + std::to_string(server.port());
        CliRun run = c.terminal ? RunCliOnTerminal(arguments, home) : RunCli(arguments, home);
        EXPECT_EQ(run.status, 0) << run.output << run.errors;
        EXPECT_TRUE(server.WaitFinished(5000)) << server.Describe();
        if (c.terminal) {
            EXPECT_NE(run.output.find(escapedName), std::string::npos) << run.output;
            EXPECT_NE(run.output.find("\\033]0;greeting title\\007 hi"), std::string::npos);
            EXPECT_EQ(run.output.find("\x1b]"), std::string::npos) << "no title sequence";
            EXPECT_EQ(run.output.find('\x07'), std::string::npos);
            // (A lone 0x9B cannot be searched for: it is also a byte inside Chinese log texts.)
            for (const char* control : {"\xc2\x9d", "\xc2\x9c"})
                EXPECT_EQ(run.output.find(control), std::string::npos) << "no C1 control";
        } else {
            EXPECT_NE(run.output.find("\t" + evilName + "\n"), std::string::npos)
                << "a script gets the name byte for byte";
        }
    }
}

// Every file and folder below root, as relative path -> contents ("/" for a folder); links are
// left out.
std::map<std::string, std::string> TreeOf(const std::string& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        if (entry.is_symlink()) continue;
        if (entry.is_directory()) {
            tree[relative] = "/";
        } else {
            std::string data;
            std::ifstream in(entry.path(), std::ios::binary);
            data.assign(std::istreambuf_iterator<char>(in), {});
            tree[relative] = data;
        }
    }
    return tree;
}

// What differs between two trees, one line a path; empty when they are the same. (Whole trees
// printed by the test framework would bury the difference.)
std::string TreeDifferences(const std::map<std::string, std::string>& got,
                            const std::map<std::string, std::string>& expected) {
    std::string differences;
    for (const auto& [path, data] : expected) {
        auto found = got.find(path);
        if (found == got.end())
            differences += "missing: " + path + "\n";
        else if (found->second != data)
            differences += "differs: " + path + "\n";
    }
    for (const auto& [path, data] : got)
        if (!expected.count(path)) differences += "extra: " + path + "\n";
    return differences;
}

std::string Login(const TestServer& s, const std::string& folder = "/") {
    return "'ftp://" + s.user + ":" + s.password + "@" + s.host + ":" + std::to_string(s.port) +
           folder + "'";
}

// Whole trees down and up with every server, passive and active: empty folders, CJK and blank
// names, an empty file, binary data; compared byte for byte.
TEST(QuillonCli, TreesComeDownAndGoUpWholeWithEachServerAndDataMode) {
    const std::vector<std::string> paths = {"dir1",      "目录 dir", "名称 with space.txt",
                                            "empty.bin", "emptydir", "bin"};
    for (const TestServer& server : RealFtpServers()) {
        for (const bool passive : {true, false}) {
            SCOPED_TRACE(server.name + (passive ? " passive" : " active"));
            QUILLON_REQUIRE_SERVER(server);
            TempDir home;
            home.Write("config/quillon/quillon.ini",
                       std::string("[Setup]\nUsePASV=") + (passive ? "1" : "0") + "\n");
            const std::string tag = "cli-" + std::to_string(::getpid()) + (passive ? "p" : "a");
            const ServerFilesGuard uploaded{{ServerRoot(server) + "/upload/" + tag}};
            std::string gets;
            for (const std::string& path : paths) gets += " --get '" + path + "'";
            CliRun down = RunCli(
                "--quiet --local-dir " + home.File("down/" + tag) + gets + " " + Login(server),
                home);
            ASSERT_EQ(down.status, 0) << down.errors;
            std::map<std::string, std::string> expected = TreeOf(ServerRoot(server));
            std::erase_if(expected, [&](const auto& item) {
                for (const std::string& path : paths)
                    if (item.first == path || item.first.rfind(path + "/", 0) == 0) return false;
                return true;
            });
            ASSERT_FALSE(expected.empty());
            ASSERT_EQ(TreeDifferences(TreeOf(home.File("down/" + tag)), expected), "");

            CliRun up = RunCli(
                "--quiet --put " + home.File("down/" + tag) + " " + Login(server, "/upload/"),
                home);
            ASSERT_EQ(up.status, 0) << up.errors;
            EXPECT_EQ(TreeDifferences(TreeOf(ServerRoot(server) + "/upload/" + tag), expected), "");
        }
    }
}

// Files aimed at a folder the server refuses go nowhere else: not to the folder the session
// started in, not to the server's root.
TEST(QuillonCli, UploadsIntoAFolderTheServerRefusesAreNotStoredElsewhere) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    TempDir home;
    const std::string name = "aimed-" + std::to_string(::getpid());
    home.Write(name + "/inner.txt", "x");
    home.Write(name + ".txt", "y");
    const ServerFilesGuard guard{{ServerRoot(Vsftpd()) + "/" + name,
                                  ServerRoot(Vsftpd()) + "/" + name + ".txt",
                                  ServerRoot(Vsftpd()) + "/upload/" + name}};
    CliRun run = RunCli("--put " + home.File(name) + " --put " + home.File(name + ".txt") + " " +
                            Login(Vsftpd(), "/upload/no-such-folder/"),
                        home);
    EXPECT_EQ(run.status, 3) << run.errors;
    EXPECT_NE(run.errors.find("the server refused the start directory /upload/no-such-folder/"),
              std::string::npos)
        << run.errors;
    for (const std::string& path : {"/" + name, "/" + name + ".txt", "/upload/" + name}) {
        struct stat st {};
        EXPECT_NE(::lstat((ServerRoot(Vsftpd()) + path).c_str(), &st), 0) << path;
    }
}

TEST(QuillonCli, ExistingFilesFollowOnExistsAndMissingPathsFail) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    TempDir home;
    home.Write("down/hello.txt", "stale");
    const std::string get = "--local-dir " + home.File("down") + " --get hello.txt ";
    // Skipped, but what is there is not the server's file: the status says so.
    CliRun skipped = RunCli(get + Login(Vsftpd()), home);
    EXPECT_EQ(skipped.status, 3) << skipped.errors;
    EXPECT_NE(skipped.errors.find("hello.txt exists already: skipped (choose with --on-exists"),
              std::string::npos)
        << skipped.errors;
    EXPECT_NE(skipped.errors.find("  /hello.txt (remote "), std::string::npos) << skipped.errors;
    EXPECT_EQ(home.Read("down/hello.txt"), "stale");

    CliRun overwritten = RunCli("--on-exists overwrite " + get + Login(Vsftpd()), home);
    EXPECT_EQ(overwritten.status, 0) << overwritten.errors;
    std::string served;
    ASSERT_TRUE(ReadWholeFile(ServerRoot(Vsftpd()) + "/hello.txt", served));
    EXPECT_EQ(home.Read("down/hello.txt"), served);

    CliRun missing = RunCli("--get no-such.txt --get /hello.txt --put " + home.File("nothing") +
                                " --on-exists skip --local-dir " + home.File("down") + " " +
                                Login(Vsftpd(), "/upload/"),
                            home);
    EXPECT_EQ(missing.status, 3);
    EXPECT_NE(missing.errors.find("2 of the files failed:"), std::string::npos) << missing.errors;
    EXPECT_NE(missing.errors.find("  no-such.txt"), std::string::npos) << missing.errors;
    EXPECT_NE(missing.errors.find("  " + home.File("nothing")), std::string::npos)
        << missing.errors;
    EXPECT_EQ(RunCli("--on-exists maybe x", home).status, 2);
}

// A file put straight into a server's tree, owned like the folder it is in: the server writes as
// that owner, not as the test.
void PlaceOnServer(const std::string& path, const std::string& data) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, data, 0644, false, error)) << error;
    struct stat upload {};
    ASSERT_EQ(::stat((ServerRoot(Vsftpd()) + "/upload").c_str(), &upload), 0);
    for (const std::string& owned : {std::filesystem::path(path).parent_path().string(), path})
        ASSERT_EQ(::chown(owned.c_str(), upload.st_uid, upload.st_gid), 0);
}

// What exists at the target follows one rule whether files are asked for one by one or come with
// their folder, up and down: a file skipped while it differs from its source (changed, or part of
// it left by an interrupted run) is not done, and the exit status and the summary say so.
TEST(QuillonCli, OnExistsIsOneRuleForFilesAndFoldersAndTheStatusSaysWhatIsComplete) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    auto bytes = [](size_t n, unsigned seed) {
        std::string data(n, '\0');
        for (char& c : data) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
        return data;
    };
    // Source and target of each file: the same, another (longer) file, and the first part of it.
    const std::string whole = bytes(1000, 3);
    const std::map<std::string, std::pair<std::string, std::string>> files = {
        {"same.bin", {bytes(100, 1), bytes(100, 1)}},
        {"changed.bin", {bytes(200, 2), bytes(300, 4)}},
        {"partial.bin", {whole, whole.substr(0, 400)}},
    };
    struct Case {
        bool upload;
        bool folder;                     // the folder, else the files one by one
        const char* onExists;            // empty: the default
        std::vector<std::string> names;  // the files asked for (a folder: all of them)
        int status;
        std::vector<std::string> becomeWhole;  // the others keep their target as it was
    };
    const std::vector<std::string> all = {"same.bin", "changed.bin", "partial.bin"};
    std::vector<Case> cases;
    for (const bool upload : {true, false}) {
        for (const bool folder : {false, true}) {
            cases.push_back({upload, folder, "", all, 3, {"same.bin"}});
            cases.push_back({upload, folder, "skip", all, 3, {"same.bin"}});
            cases.push_back({upload, folder, "overwrite", all, 0, all});
            // Only a shorter target is resumed; a longer one is another file and stays.
            cases.push_back({upload, folder, "resume", all, 3, {"same.bin", "partial.bin"}});
        }
        cases.push_back({upload, false, "skip", {"same.bin"}, 0, {"same.bin"}});
    }
    const std::string tag = "exists-" + std::to_string(::getpid());
    const std::string served = ServerRoot(Vsftpd()) + "/upload/" + tag;
    const ServerFilesGuard uploaded{{served}};
    for (const Case& c : cases) {
        std::string names;
        for (const std::string& name : c.names) names += " " + name;
        SCOPED_TRACE(std::string(c.upload ? "upload " : "download ") +
                     (c.folder ? "folder" : "files") + names + " --on-exists " + c.onExists);
        TempDir home;
        const std::string mine = home.File("mine/" + tag);
        std::filesystem::remove_all(served);
        for (const auto& [name, sides] : files) {
            const auto& [source, target] = sides;
            home.Write("mine/" + tag + "/" + name, c.upload ? source : target);
            PlaceOnServer(served + "/" + name, c.upload ? target : source);
        }
        std::string arguments = "--quiet";
        if (*c.onExists) arguments += std::string(" --on-exists ") + c.onExists;
        if (c.upload && c.folder) {
            arguments += " --put " + mine + " " + Login(Vsftpd(), "/upload/");
        } else if (c.upload) {
            for (const std::string& name : c.names) arguments += " --put " + mine + "/" + name;
            arguments += " " + Login(Vsftpd(), "/upload/" + tag + "/");
        } else if (c.folder) {
            arguments += " --local-dir " + home.File("mine") + " --get " + tag + " " +
                         Login(Vsftpd(), "/upload/");
        } else {
            arguments += " --local-dir " + mine;
            for (const std::string& name : c.names) arguments += " --get " + name;
            arguments += " " + Login(Vsftpd(), "/upload/" + tag + "/");
        }
        const CliRun run = RunCli(arguments, home);
        EXPECT_EQ(run.status, c.status) << run.errors;
        size_t differing = 0;
        for (const auto& [name, sides] : files) {
            SCOPED_TRACE(name);
            const auto& [source, target] = sides;
            std::string result;
            ASSERT_TRUE(ReadWholeFile(c.upload ? served + "/" + name : mine + "/" + name, result));
            const bool asked = std::count(c.names.begin(), c.names.end(), name) > 0;
            const bool whole =
                std::count(c.becomeWhole.begin(), c.becomeWhole.end(), name) > 0 && asked;
            EXPECT_EQ(result.size(), (whole ? source : target).size());
            EXPECT_TRUE(result == (whole ? source : target));
            // Each file left different from its source is named, with both sizes.
            const bool named =
                run.errors.find("  /upload/" + tag + "/" + name + " (remote ") != std::string::npos;
            EXPECT_EQ(named, asked && !whole) << run.errors;
            differing += asked && !whole;
        }
        // The summary counts them, and is not there when every file is complete.
        const std::string summary = " of the files were skipped though a file of another size";
        const size_t said = run.errors.find(std::to_string(differing) + summary);
        EXPECT_EQ(said != std::string::npos, differing > 0) << run.errors;
        EXPECT_EQ(run.errors.find(summary) != std::string::npos, differing > 0) << run.errors;
    }
}

// A batch against a stored site, killed in the middle (no chance to save anything at its end),
// is offered at the next start; --yes resumes it and the files end up whole.
TEST(QuillonCli, AKilledBatchResumesWithYesAndEndsByteIdentical) {
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    TempDir home;
    const std::string data = home.File("config/quillon");
    home.Write("config/quillon/quillon.ini", "[Setup]\nUsePasv=1\n");
    {
        SiteStore sites{data + "/sites.ini", data + "/stats.dat"};
        SiteRecord site;
        site.host = "127.0.0.1";
        site.port = std::to_string(Pyftpdlib().port);
        site.user = StoredSiteUser("slow", false);  // 64 kB/s: the batch takes seconds
        site.pass = StoredSitePassword("pw", false, false);
        site.remoteDir = "/upload/";
        sites.WriteSite("slow site", site);
        ASSERT_TRUE(sites.Flush());
    }
    const std::string tag = "kill-" + std::to_string(::getpid());
    const std::string served = ServerRoot(Pyftpdlib()) + "/upload/" + tag;
    const ServerFilesGuard servedFiles{{served}};
    std::vector<std::string> names = {"a.bin", "b.bin", "c.bin"};
    std::filesystem::create_directories(served);
    for (size_t n = 0; n < names.size(); ++n) {
        std::string bytes(200 * 1024, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + n) >> 3);
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(served + "/" + names[n], bytes, 0644, true, error))
            << error;
    }

    home.Write("tmp/.keep", "");
    const std::string command = "exec env " + Environment(home) + QUILLON_CLI_PATH +
                                " --local-dir " + home.File("down") + " --get " + tag +
                                " 'slow site' 2>" + home.File("first.txt");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Killed once the first file is whole and before the last one is (each takes seconds).
    const std::string first = home.File("down/" + tag + "/a.bin");
    for (int waited = 0; waited < 200 && FileSize(first) < 200 * 1024; ++waited) usleep(50000);
    ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << home.Read("first.txt");
    ASSERT_LT(FileSize(home.File("down/" + tag + "/c.bin")), 200 * 1024)
        << "the batch ended before it could be killed\n"
        << home.Read("first.txt");
    ASSERT_TRUE(FileExists(data + "/qfile.dat")) << "the batch was kept while it ran";

    // Another target leaves the batch alone; --yes without one resumes it.
    CliRun other = RunCli("--list " + Login(Vsftpd()), home);
    EXPECT_NE(other.errors.find("an interrupted batch is kept"), std::string::npos) << other.errors;
    CliRun resumed = RunCli("--yes", home);
    EXPECT_EQ(resumed.status, 0) << resumed.errors;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string expected;
        ASSERT_TRUE(ReadWholeFile(served + "/" + name, expected));
        EXPECT_TRUE(home.Read("down/" + tag + "/" + name) == expected);
    }
    EXPECT_FALSE(FileExists(data + "/qfile.dat")) << "a finished batch leaves nothing to resume";
}

// Two files are equal, read in pieces (the files are too big to hold twice).
bool SameBytes(const std::string& a, const std::string& b) {
    std::ifstream left(a, std::ios::binary), right(b, std::ios::binary);
    if (!left || !right) return false;
    std::vector<char> x(1 << 20), y(1 << 20);
    for (;;) {
        left.read(x.data(), static_cast<std::streamsize>(x.size()));
        right.read(y.data(), static_cast<std::streamsize>(y.size()));
        if (left.gcount() != right.gcount()) return false;
        if (!std::equal(x.begin(), x.begin() + left.gcount(), y.begin())) return false;
        if (left.gcount() == 0) return true;
    }
}

TEST(QuillonCli, ALargeFileGoesUpAndComesBackByteIdentical) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    TempDir home;
    home.Write("config/quillon/quillon.ini", "[Setup]\nUsePasv=1\n");
    const std::string name = "large-" + std::to_string(::getpid()) + ".bin";
    const ServerFilesGuard uploaded{{ServerRoot(Vsftpd()) + "/upload/" + name}};
    {
        std::ofstream out(home.File(name), std::ios::binary);
        std::vector<std::uint64_t> block(1 << 17);
        std::uint64_t state = 0x9E3779B97F4A7C15u;
        for (int piece = 0; piece < 200; ++piece) {  // 200 MiB
            for (std::uint64_t& word : block) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                word = state;
            }
            out.write(reinterpret_cast<const char*>(block.data()),
                      static_cast<std::streamsize>(block.size() * sizeof block[0]));
        }
    }
    CliRun up =
        RunCli("--quiet --put " + home.File(name) + " " + Login(Vsftpd(), "/upload/"), home);
    ASSERT_EQ(up.status, 0) << up.errors;
    const std::string stored = ServerRoot(Vsftpd()) + "/upload/" + name;
    EXPECT_TRUE(SameBytes(stored, home.File(name)));
    CliRun down = RunCli("--quiet --local-dir " + home.File("down") + " --get " + name + " " +
                             Login(Vsftpd(), "/upload/"),
                         home);
    EXPECT_EQ(down.status, 0) << down.errors;
    EXPECT_TRUE(SameBytes(home.File("down/" + name), home.File(name)));
}

}  // namespace
}  // namespace quillon::test
