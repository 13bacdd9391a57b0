// Transfers, listings and file operations against the real servers, in passive and active mode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "net/FtpClientHarness.h"
#include "platform/Files.h"
#include "support/TempDir.h"
#include "support/TestServers.h"

namespace quillon::test {
namespace {

// Reads in binary mode so CR bytes survive for the line-end checks; a file that cannot be opened
// gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Takes one 64-bit draw per eight bytes, low byte first, and the inner bound stops at size: for
// size 10 two draws are used and only two bytes of the second. The same seed gives the same bytes,
// and a shorter result is a prefix of a longer one.
std::string RandomBytes(size_t size, unsigned seed) {
    std::string data(size, '\0');
    std::mt19937_64 generator(seed);
    for (size_t i = 0; i < size; i += 8) {
        std::uint64_t word = generator();
        for (size_t j = 0; j < 8 && i + j < size; ++j)
            data[i + j] = static_cast<char>(word >> (8 * j));
    }
    return data;
}

// Connects and logs in on construction, waiting for the connect to end; a failed login does not
// throw, so each test checks Ready() before using h.
struct Session {
    FtpHarness h;
    explicit Session(const TestServer& server, bool passive) {
        h.ftp.FtpServer = server.host;
        h.ftp.Port = server.port;
        h.ftp.UserName = server.user;
        h.ftp.UserPassword = server.password;
        h.ftp.UsePasv = passive;
        h.ftp.Connect();
        h.WaitForEnd();
    }
    bool Ready() const { return h.loggedIn == 1; }
    // Collects commands and replies in the order they were reported, then every error, to print
    // when an assertion fails.
    std::string Describe() const {
        std::string text;
        for (const auto& [info, line] : h.infos)
            if (info == fiReply || info == fiCommand) text += line + "\n";
        for (const auto& [error, line] : h.errors) text += "error: " + line + "\n";
        return text;
    }
};

const char* ModeName(bool passive) {
    return passive ? "PASV" : "PORT";
}

TEST(RealServerTransfer, UploadAndDownloadRoundTripInBothModes) {
    TempDir dir;
    // An empty file, one byte, 1 MiB and 200 MiB (209,715,200 bytes); each is a prefix of the one
    // buffer made below, so every server and mode sends the same data.
    const size_t sizes[] = {0, 1, 1 << 20, 200u << 20};
    std::string big = RandomBytes(200u << 20, 7);
    for (const TestServer& server : RealFtpServers()) {
        QUILLON_REQUIRE_SERVER(server);
        for (bool passive : {true, false}) {
            // One session per server and mode carries every size in turn, so state left by one
            // transfer would show in the next.
            Session s(server, passive);
            ASSERT_TRUE(s.Ready()) << server.name << " " << s.Describe();
            int transfers = 0;
            for (size_t size : sizes) {
                SCOPED_TRACE(server.name + " " + ModeName(passive) + " " + std::to_string(size) +
                             " bytes");
                // For example the passive 1 MiB file is rt-PASV-1048576.bin, so the two modes
                // never write the same remote name.
                std::string name =
                    std::string("rt-") + ModeName(passive) + "-" + std::to_string(size) + ".bin";
                std::string local = dir.File("up-" + name);
                std::string_view content(big.data(), size);
                {
                    std::ofstream(local, std::ios::binary)
                        .write(content.data(), static_cast<std::streamsize>(size));
                }

                // The guard is given the file's path in the server's tree on local disk, the same
                // path whose size is checked after the upload.
                const ServerFilesGuard uploaded{{ServerRoot(server) + "/upload/" + name}};
                s.h.ftp.LocalFile = local;
                s.h.ftp.RemoteFile = "/upload/" + name;
                // ResumePos is set back to 0 so the upload starts from the first byte whatever an
                // earlier call left in it.
                s.h.ftp.ResumePos = 0;
                s.h.ftp.PutFile(false);
                ASSERT_EQ(s.h.WaitForCompletion(), "stored") << s.Describe();
                ASSERT_TRUE(s.h.LastSucceeded()) << s.Describe();
                EXPECT_EQ(s.h.ftp.BytesTransferred, static_cast<std::int64_t>(size));
                // The size is read from the server's own disk, not from a reply, so it shows what
                // was really stored.
                EXPECT_EQ(FileSize(ServerRoot(server) + "/upload/" + name),
                          static_cast<std::int64_t>(size));

                std::string back = dir.File("down-" + name);
                s.h.ftp.LocalFile = back;
                // The expected size is narrowed to 32 bits here; the largest, 209,715,200, still
                // fits below 2^31.
                s.h.ftp.GetFile(false, false, static_cast<std::int32_t>(size));
                ASSERT_EQ(s.h.WaitForCompletion(), "received") << s.Describe();
                ASSERT_TRUE(s.h.LastSucceeded()) << s.Describe();
                std::string got = ReadFile(back);
                ASSERT_EQ(got.size(), size);
                // A plain boolean comparison keeps a failing 200 MiB buffer out of the failure
                // message.
                EXPECT_TRUE(got == content) << "downloaded bytes differ";
                transfers += 2;
                // Each size adds an upload and a download, so after the third size (1 MiB) six
                // transfers have completed.
                EXPECT_EQ(s.h.Count(fiTransferComplete), transfers);

                // The remote copy is deleted over FTP; the unqualified DeleteFile calls below
                // remove the two local files.
                s.h.ftp.DeleteFile("/upload/" + name);
                ASSERT_EQ(s.h.WaitForCompletion(), "deleted");
                DeleteFile(local);
                DeleteFile(back);
            }
        }
    }
}

TEST(RealServerTransfer, ResumedDownloadAndUploads) {
    TempDir dir;
    for (const TestServer& server : RealFtpServers()) {
        QUILLON_REQUIRE_SERVER(server);
        SCOPED_TRACE(server.name);
        Session s(server, true);
        ASSERT_TRUE(s.Ready()) << s.Describe();
        // The fixture is read from the servers' local directory and must be exactly 1,048,576
        // bytes for the offsets below.
        std::string whole = ReadFile(ServersDirectory() + "/fixture/bin/random-1M.bin");
        ASSERT_EQ(whole.size(), 1u << 20);

        // Download: the local file holds the first 300,000 bytes already.
        std::string local = dir.File(server.name + "-resume.bin");
        { std::ofstream(local, std::ios::binary) << whole.substr(0, 300000); }
        s.h.ftp.LocalFile = local;
        s.h.ftp.RemoteFile = "/bin/random-1M.bin";
        // The first argument true resumes from the local file's size: 300,000 bytes are held, so
        // 748,576 are fetched and ResumePos ends at 300,000.
        s.h.ftp.GetFile(true, false, 0);
        ASSERT_EQ(s.h.WaitForCompletion(), "received") << s.Describe();
        EXPECT_TRUE(s.h.LastSucceeded());
        EXPECT_EQ(s.h.ftp.ResumePos, 300000);
        EXPECT_EQ(s.h.ftp.BytesTransferred, static_cast<std::int64_t>(whole.size() - 300000));
        EXPECT_TRUE(ReadFile(local) == whole);
        // The offset is not part of RETR: the last command names only the file.
        EXPECT_EQ(s.h.Texts(fiCommand).back(), "RETR /bin/random-1M.bin");

        // Uploads continue a partial remote file with APPE, and with REST where STOR may restart.
        for (bool appe : {true, false}) {
            SCOPED_TRACE(appe ? "APPE" : "REST + STOR");
            // The two passes use /upload/resume-appe.bin and /upload/resume-rest.bin, each with
            // its own guard.
            std::string remote = std::string("/upload/resume-") + (appe ? "appe" : "rest") + ".bin";
            const ServerFilesGuard uploaded{{ServerRoot(server) + remote}};
            std::string prefix = dir.File("prefix.bin");
            { std::ofstream(prefix, std::ios::binary) << whole.substr(0, 400000); }
            s.h.ftp.LocalFile = prefix;
            s.h.ftp.RemoteFile = remote;
            s.h.ftp.ResumePos = 0;
            // A plain upload of the first 400,000 bytes makes the partial remote file to continue.
            s.h.ftp.PutFile(false);
            ASSERT_EQ(s.h.WaitForCompletion(), "stored") << s.Describe();

            s.h.ftp.LocalFile = ServersDirectory() + "/fixture/bin/random-1M.bin";
            // The second upload sends the whole fixture from offset 400,000, so the remaining
            // 648,576 bytes go out by APPE or by REST then STOR.
            s.h.ftp.ResumePos = 400000;
            s.h.ftp.UseAppe = appe;
            s.h.ftp.PutFile(false);
            ASSERT_EQ(s.h.WaitForCompletion(), "stored") << s.Describe();
            EXPECT_TRUE(s.h.LastSucceeded()) << s.Describe();
            // The remote file must equal the whole fixture, which holds only if the continuation
            // landed right after the prefix.
            EXPECT_TRUE(ReadFile(ServerRoot(server) + remote) == whole) << s.Describe();
            std::string command = s.h.Texts(fiCommand).back();
            EXPECT_EQ(command, (appe ? "APPE " : "STOR ") + remote);
            s.h.ftp.DeleteFile(remote);
            ASSERT_EQ(s.h.WaitForCompletion(), "deleted");
        }
    }
}

TEST(RealServerTransfer, AsciiDownloadOfATextFile) {
    TempDir dir;
    for (const TestServer& server : RealFtpServers()) {
        QUILLON_REQUIRE_SERVER(server);
        SCOPED_TRACE(server.name);
        Session s(server, true);
        ASSERT_TRUE(s.Ready());
        // ASCII mode is set after login, so TYPE A is looked for among all commands rather than at
        // a fixed place.
        s.h.ftp.TransferMode = AsciiTransfer;
        s.h.ftp.LocalFile = dir.File(server.name + "-lines.txt");
        s.h.ftp.RemoteFile = "/text/lines-lf.txt";
        s.h.ftp.GetFile(false, false, 0);
        ASSERT_EQ(s.h.WaitForCompletion(), "received") << s.Describe();
        EXPECT_TRUE(s.h.LastSucceeded());
        // The command record still starts with the login: Texts returns the whole session's
        // commands, not only those of this download.
        EXPECT_EQ(s.h.Texts(fiCommand)[0].substr(0, 4), "USER");
        bool sentTypeA = false;
        for (const auto& command : s.h.Texts(fiCommand))
            sentTypeA = sentTypeA || command == "TYPE A";
        EXPECT_TRUE(sentTypeA);
        // Some servers send the file as it is, others with CR LF line ends: either way the local
        // copy has the line ends of this system.
        EXPECT_EQ(ReadFile(dir.File(server.name + "-lines.txt")),
                  ReadFile(ServersDirectory() + "/fixture/text/lines-lf.txt"));
    }
}

TEST(RealServerTransfer, AsciiUploadAndDownloadKeepTheLocalLineEnds) {
    TempDir dir;
    // An empty line and a final line end are included, so a conversion that drops or doubles line
    // ends changes the result.
    const std::string text = "first\nsecond\n\nlast line\n";
    for (const TestServer& server : RealFtpServers()) {
        QUILLON_REQUIRE_SERVER(server);
        SCOPED_TRACE(server.name);
        Session s(server, true);
        ASSERT_TRUE(s.Ready());
        s.h.ftp.TransferMode = AsciiTransfer;
        const ServerFilesGuard uploaded{{ServerRoot(server) + "/upload/ascii-rt.txt"}};
        s.h.ftp.LocalFile = dir.Write("up.txt", text);
        s.h.ftp.RemoteFile = "/upload/ascii-rt.txt";
        s.h.ftp.PutFile(false);
        ASSERT_EQ(s.h.WaitForCompletion(), "stored") << s.Describe();
        ASSERT_TRUE(s.h.LastSucceeded()) << s.Describe();
        // Whether the server stored CR LF or converted it, it now holds one line end per line.
        std::string stored = ReadFile(ServerRoot(server) + "/upload/ascii-rt.txt");
        EXPECT_TRUE(stored == text || stored == "first\r\nsecond\r\n\r\nlast line\r\n") << stored;

        s.h.ftp.LocalFile = dir.File("down.txt");
        s.h.ftp.GetFile(false, false, 0);
        ASSERT_EQ(s.h.WaitForCompletion(), "received") << s.Describe();
        // The copy back must be byte for byte the LF text, whichever form the server stored.
        EXPECT_EQ(ReadFile(dir.File("down.txt")), text);
        s.h.ftp.DeleteFile("/upload/ascii-rt.txt");
        ASSERT_EQ(s.h.WaitForCompletion(), "deleted");
    }
}

// Every server, mode and hidden setting gets a fresh session, so each server is logged in to four
// times per mode pair, eight in all.
TEST(RealServerTransfer, ListingsPlainAndHidden) {
    for (const TestServer& server : RealFtpServers()) {
        QUILLON_REQUIRE_SERVER(server);
        for (bool passive : {true, false}) {
            for (bool hidden : {false, true}) {
                SCOPED_TRACE(server.name + " " + ModeName(passive) +
                             (hidden ? " LIST -al" : " LIST"));
                Session s(server, passive);
                ASSERT_TRUE(s.Ready());
                s.h.ftp.ShowHiddenFiles = hidden;
                s.h.ftp.List();
                ASSERT_EQ(s.h.WaitForCompletion(), "listed") << s.Describe();
                EXPECT_TRUE(s.h.LastSucceeded());
                EXPECT_EQ(s.h.Texts(fiListingReady), std::vector<std::string>{"列表就绪"});
                const auto& listing = s.h.ftp.Listing;
                // The lines reported one by one must match the Listing the client keeps, in the
                // same order.
                EXPECT_EQ(s.h.Texts(fiListingLine), listing);
                // Matches a line's end because listing lines begin with modes, owner and size; the
                // leading space in each name keeps hello.txt from matching a longer name ending in
                // it.
                auto has = [&](const std::string& name) {
                    for (const auto& line : listing)
                        if (line.size() >= name.size() &&
                            line.compare(line.size() - name.size(), name.size(), name) == 0)
                            return true;
                    return false;
                };
                EXPECT_TRUE(has(" hello.txt"));
                EXPECT_TRUE(has(" 名称 with space.txt"));
                EXPECT_TRUE(has(" link.txt -> hello.txt"));
                // The test expects BytesTransferred to count only the characters of the kept
                // lines, with no CR and no line ends, so these sums must agree.
                std::int64_t characters = 0;
                for (const auto& line : listing) {
                    EXPECT_EQ(line.find('\r'), std::string::npos);
                    characters += static_cast<std::int64_t>(line.size());
                }
                EXPECT_EQ(s.h.ftp.BytesTransferred, characters);
            }
        }
    }
}

TEST(RealServerTransfer, DirectoryAndFileOperations) {
    for (const TestServer& server : RealFtpServers()) {
        QUILLON_REQUIRE_SERVER(server);
        SCOPED_TRACE(server.name);
        Session s(server, true);
        ASSERT_TRUE(s.Ready());
        auto& ftp = s.h.ftp;
        // The guard lists the three paths this test may leave in the upload folder.
        const ServerFilesGuard made{{ServerRoot(server) + "/upload/made",
                                     ServerRoot(server) + "/upload/before.txt",
                                     ServerRoot(server) + "/upload/after.txt"}};

        // After each change InitialDirectory is expected to hold the session's current directory.
        ftp.ChangeDir("/dir1");
        ASSERT_EQ(s.h.WaitForCompletion(), "changed");
        EXPECT_TRUE(s.h.LastSucceeded());
        EXPECT_EQ(ftp.InitialDirectory, "/dir1");

        // A refused CWD still completes as 'changed'; only LastSucceeded tells it failed.
        ftp.ChangeDir("/no such dir");
        ASSERT_EQ(s.h.WaitForCompletion(), "changed");
        EXPECT_FALSE(s.h.LastSucceeded());
        EXPECT_EQ(ftp.InitialDirectory, "/dir1") << "PWD tells where the session still is";

        // Up from /dir1 leads to the root.
        ftp.ChangeDirUp();
        ASSERT_EQ(s.h.WaitForCompletion(), "changed");
        EXPECT_EQ(ftp.InitialDirectory, "/");

        // Creation is checked on the server's disk, not only from the reply.
        ftp.MakeDir("/upload/made");
        ASSERT_EQ(s.h.WaitForCompletion(), "created");
        EXPECT_TRUE(DirectoryExists(ServerRoot(server) + "/upload/made"));
        ftp.MakeDir("/upload/made");  // exists already: refused
        ASSERT_EQ(s.h.WaitForCompletion(), "created");
        EXPECT_EQ(ftp.InitialDirectory, "/") << "a refused MKD restores the directory";
        ftp.RemoveDir("/upload/made");
        ASSERT_EQ(s.h.WaitForCompletion(), "removed");
        EXPECT_FALSE(DirectoryExists(ServerRoot(server) + "/upload/made"));

        // The file is uploaded so that it belongs to the server's user, who may then change it.
        std::string root = ServerRoot(server);
        TempDir local;
        // A one-byte local file holding 'x' is enough; its content is never checked.
        ftp.LocalFile = local.Write("before.txt", "x");
        ftp.RemoteFile = "/upload/before.txt";
        ftp.PutFile(false);
        ASSERT_EQ(s.h.WaitForCompletion(), "stored");
        ftp.RenameFile("/upload/before.txt", "/upload/after.txt");
        ASSERT_EQ(s.h.WaitForCompletion(), "renamed");
        EXPECT_TRUE(s.h.LastSucceeded());
        EXPECT_TRUE(FileExists(root + "/upload/after.txt"));
        // Renaming a missing file still completes as 'renamed', with LastSucceeded false.
        ftp.RenameFile("/upload/missing.txt", "/upload/x.txt");
        ASSERT_EQ(s.h.WaitForCompletion(), "renamed");
        EXPECT_FALSE(s.h.LastSucceeded()) << "RNFR refused";

        // The mode text goes unchanged into SITE CHMOD; stat then checks the permission bits,
        // masked with 0777, on the server's disk.
        ftp.Chmod("/upload/after.txt", "600");
        ASSERT_EQ(s.h.WaitForCompletion(), "chmod");
        EXPECT_EQ(s.h.Texts(fiCommand).back(), "SITE CHMOD 600 /upload/after.txt");
        struct stat st {};
        ASSERT_EQ(stat((root + "/upload/after.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        ftp.DeleteFile("/upload/after.txt");
        ASSERT_EQ(s.h.WaitForCompletion(), "deleted");
        EXPECT_FALSE(FileExists(root + "/upload/after.txt"));

        // A raw command completes under its own name, 'raw'.
        ftp.SendRawCommand("HELP");
        ASSERT_EQ(s.h.WaitForCompletion(), "raw");

        // After Quit the test waits for the quit event, and exactly one disconnect info must be
        // reported.
        ftp.Quit();
        ASSERT_TRUE(s.h.Wait([&] { return s.h.quits > 0; }));
        EXPECT_EQ(s.h.Texts(fiDisconnected), std::vector<std::string>{"断开"});
    }
}

// FtpServer, Port and ProxyPort all name the proxy, and the Socks fields name the real server
// behind it.
TEST(RealServerTransfer, PassiveDownloadThroughTheSocks4Proxy) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    QUILLON_REQUIRE_SERVER(Socks4Proxy());
    TempDir dir;
    FtpHarness h;
    h.ftp.FtpServer = Socks4Proxy().host;
    h.ftp.Port = Socks4Proxy().port;
    h.ftp.ProxyPort = Socks4Proxy().port;
    h.ftp.FirewallType = fwSocks;
    h.ftp.SocksHost = Vsftpd().host;
    h.ftp.SocksPort = Vsftpd().port;
    h.ftp.UserName = Vsftpd().user;
    h.ftp.UserPassword = Vsftpd().password;
    h.ftp.UsePasv = true;
    h.ftp.Connect();
    ASSERT_TRUE(h.WaitForEnd());
    ASSERT_EQ(h.loggedIn, 1);
    h.ftp.LocalFile = dir.File("through-proxy.bin");
    h.ftp.RemoteFile = "/bin/random-1M.bin";
    h.ftp.GetFile(false, false, 0);
    ASSERT_EQ(h.WaitForCompletion(), "received");
    EXPECT_TRUE(h.LastSucceeded());
    EXPECT_TRUE(ReadFile(dir.File("through-proxy.bin")) ==
                ReadFile(ServersDirectory() + "/fixture/bin/random-1M.bin"));
    EXPECT_EQ(h.Count(fiDataAddressReplaced), 0);
}

}  // namespace
}  // namespace quillon::test
