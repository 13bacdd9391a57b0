// Exact command sequences and faults of data connections, against the scripted fake server and
// the fault-injection server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "net/FakeSession.h"
#include "net/FtpClientHarness.h"
#include "net/PasvReply.h"
#include "platform/Files.h"
#include "support/FakeFtpServer.h"
#include "support/TempDir.h"
#include "support/TestServers.h"

namespace quillon::test {
namespace {

using namespace script;
using Lines = std::vector<std::string>;

// A listen backlog of 0 plus three non-blocking connects fills the accept queue, so the client's
// data connection to this port neither completes nor is refused. With DataSocket().Timeout at 1
// second, the listing must end within the 10000 ms wait with two errors: first the socket error
// with its timeout text, then feDataConnectFailed.
TEST(FtpTransfer, DataConnectionThatNeverOpensTimesOut) {
    // A listener whose backlog is full: connection attempts to it hang.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }
    std::uint16_t port = ntohs(address.sin_port);

    FakeSession s;
    s.Start({ExpectThenSend("TYPE A", "200 ok\r\n"), ExpectThenSend("PASV", PasvReply(port))});
    s.h.ftp.DataSocket().Timeout = 1;
    s.h.ftp.List();
    ASSERT_EQ(s.h.WaitForCompletion(10000), "listed");
    EXPECT_FALSE(s.h.LastSucceeded());
    ASSERT_EQ(s.h.errors.size(), 2u);
    EXPECT_EQ(s.h.errors[0], std::make_pair(feSocketError, std::string("数据连接超时.")));
    EXPECT_EQ(s.h.errors[1].first, feDataConnectFailed);
    // The fillers are closed only after the client has given up, so the backlog stays full for the
    // whole attempt.
    for (int fd : fillers) close(fd);
    close(listener);
}

TEST(FtpTransfer, UnpreparableLocalFilesFailAtOnce) {
    FakeSession s;
    s.Start({});
    s.h.ftp.LocalFile = s.dir.File("no-such-dir/file");
    // Both failures are checked straight after the call, with no wait on the loop: a local file
    // that cannot be opened ends the request before any command reaches the server, whose script
    // is empty.
    s.h.ftp.PutFile(false);
    ASSERT_EQ(s.h.errors.size(), 1u);
    EXPECT_EQ(s.h.errors[0], std::make_pair(feLocalReadFailed, s.dir.File("no-such-dir/file")));
    EXPECT_FALSE(s.h.ftp.Success());

    s.h.ftp.LocalFile = s.dir.path();  // a directory cannot become the download
    s.h.ftp.RemoteFile = "x";
    s.h.ftp.GetFile(false, false, 0);
    ASSERT_EQ(s.h.errors.size(), 2u);
    EXPECT_EQ(s.h.errors[1].first, feLocalWriteFailed);
    // A 300 ms wait that ends in "timeout" shows that neither refused request raises a completion
    // event later.
    EXPECT_EQ(s.h.WaitForCompletion(300), "timeout") << "no completion follows";
}

// TYPE is asked for only when a transfer needs another type than the server accepted last. A
// refused TYPE, or a command typed by hand (which may have changed it), makes the next transfer
// ask again.
TEST(FtpTransfer, TypeIsSentOnlyWhenItChanges) {
    FakeSession s;
    // The steps of one transfer after its TYPE exchange (if any).
    auto transfer = [&](std::vector<FakeStep> type, const char* command) {
        std::vector<FakeStep> steps = std::move(type);
        for (FakeStep step :
             {ExpectThenSend("PASV", s.Pasv()), Expect(command), Send("150 here\r\n"), AcceptData(),
              SendData("x"), CloseData(), Send("226 done\r\n")})
            steps.push_back(step);
        return steps;
    };
    // The parts are joined into one script in the order the calls below make them: two listings,
    // two downloads in binary mode, the hand-typed TYPE A, then a third download.
    std::vector<FakeStep> script;
    for (const auto& part :
         {transfer({ExpectThenSend("TYPE A", "200 ok\r\n")}, "LIST"),    // asked
          transfer({}, "LIST"),                                          // in force: not asked
          transfer({ExpectThenSend("TYPE I", "504 no\r\n")}, "RETR f"),  // refused
          transfer({ExpectThenSend("TYPE I", "200 ok\r\n")}, "RETR f"),  // so asked again
          std::vector<FakeStep>{ExpectThenSend("TYPE A", "200 typed by hand\r\n")},
          transfer({ExpectThenSend("TYPE I", "200 ok\r\n")}, "RETR f")})  // asked after it
        script.insert(script.end(), part.begin(), part.end());
    s.Start(script);
    s.h.ftp.List();
    ASSERT_EQ(s.h.WaitForCompletion(), "listed") << s.server.Describe();
    s.h.ftp.List();
    ASSERT_EQ(s.h.WaitForCompletion(), "listed") << s.server.Describe();
    // After this line every GetFile needs TYPE I. The first attempt is refused with 504 but still
    // runs its transfer, so the second download has to ask again.
    s.h.ftp.TransferMode = BinaryTransfer;
    s.h.ftp.RemoteFile = "f";
    for (int i = 0; i < 2; ++i) {
        s.h.ftp.LocalFile = s.dir.File("f" + std::to_string(i));
        s.h.ftp.GetFile(false, false, 0);
        ASSERT_EQ(s.h.WaitForCompletion(), "received") << s.server.Describe();
    }
    s.h.ftp.SendRawCommand("TYPE A");
    ASSERT_EQ(s.h.WaitForCompletion(), "raw") << s.server.Describe();
    s.h.ftp.LocalFile = s.dir.File("f2");
    s.h.ftp.GetFile(false, false, 0);
    ASSERT_EQ(s.h.WaitForCompletion(), "received") << s.server.Describe();
    // WaitFinished shows that the server consumed every scripted step, so no TYPE was sent beyond
    // the ones the script expects.
    EXPECT_TRUE(s.server.WaitFinished(3000)) << s.server.Describe();
}

TEST(FtpTransfer, SingleCommandsAndTheirStates) {
    FakeSession s;
    // The replies cover a refusal (550 to CWD), the two-step rename (350, then 250) and multi-line
    // replies (200-… and 211-…), each of which must raise exactly one completion.
    s.Start({ExpectThenSend("CWD /missing", "550 no\r\n"),
             ExpectThenSend("PWD", "257 \"/home\"\r\n"),
             ExpectThenSend("MKD new", "550 exists\r\n"), ExpectThenSend("RNFR a", "350 ready\r\n"),
             ExpectThenSend("RNTO b", "250 done\r\n"),
             ExpectThenSend("SITE CHMOD 755 b", "200-one\r\n200 two\r\n"),
             ExpectThenSend("STAT", "211-status\r\n211 end\r\n"),
             ExpectThenSend("QUIT", "500 what\r\n")});
    auto& ftp = s.h.ftp;
    ftp.ChangeDir("/missing");
    ASSERT_EQ(s.h.WaitForCompletion(), "changed");
    EXPECT_FALSE(s.h.LastSucceeded());
    // The script has PWD answered right after the refused CWD, and the quoted path of that 257
    // reply is what InitialDirectory holds.
    EXPECT_EQ(ftp.InitialDirectory, "/home");
    ftp.MakeDir("new");
    ASSERT_EQ(s.h.WaitForCompletion(), "created");
    EXPECT_TRUE(s.h.LastSucceeded()) << "MKD leaves Success alone";
    EXPECT_EQ(ftp.InitialDirectory, "/home");
    ftp.RenameFile("a", "b");
    ASSERT_EQ(s.h.WaitForCompletion(), "renamed");
    EXPECT_TRUE(s.h.LastSucceeded());
    ftp.Chmod("b", "755");
    ASSERT_EQ(s.h.WaitForCompletion(), "chmod");
    ftp.SendRawCommand("STAT");
    ASSERT_EQ(s.h.WaitForCompletion(), "raw");
    EXPECT_EQ(s.h.completions, (Lines{"changed", "created", "renamed", "chmod", "raw"}))
        << "a multi-line reply raises its event once";
    // QUIT is answered with 500, yet the session must still close and raise fiSessionClosed once.
    ftp.Quit();
    ASSERT_TRUE(s.h.Wait([&] { return s.h.Count(fiSessionClosed) == 1; }));
    EXPECT_FALSE(ftp.Connected()) << "a refused QUIT closes the session";
}

TEST(PasvText, AddressesPortsAndSizes) {
    struct Case {
        const char* text;
        PasvText result;
        const char* host;
        int port;
    } cases[] = {
        {"10,0,0,5,19,137", PasvText::kAddress, "10.0.0.5", 5001},
        {" 127,0,0,1,0,21 ", PasvText::kAddress, "127.0.0.1", 21},
        {"", PasvText::kEmpty, "", 0},
        {"   ", PasvText::kEmpty, "", 0},
        {"255,255,255,255,255,255", PasvText::kAddress, "255.255.255.255", 65535},
        {"1,2,3,4,5,6,7,8,9,10,11,12", PasvText::kHostile, "", 0},
        {"127,0,0,1,256,1", PasvText::kInvalid, "", 0},
        {"127,0,0,1,-1,1", PasvText::kInvalid, "", 0},
        {"127,0,0,1,a,b", PasvText::kInvalid, "", 0},
        {"127,0,0,1,0,0", PasvText::kInvalid, "", 0},
        {"127,0,0,1", PasvText::kInvalid, "", 0},
        {"127,0,0,1,5", PasvText::kInvalid, "", 0},
    };
    for (const auto& c : cases) {
        PasvAddress address;
        EXPECT_EQ(ParsePasvText(c.text, address), c.result) << c.text;
        if (c.result == PasvText::kAddress) {
            EXPECT_EQ(address.host, c.host);
            EXPECT_EQ(address.port, c.port);
        }
    }
    EXPECT_EQ(PasvParenthesised("227 Entering Passive Mode (1,2,3,4,5,6)."), "1,2,3,4,5,6");
    EXPECT_FALSE(PasvParenthesised("227 Entering Passive Mode 1,2,3,4,5,6"));
    EXPECT_FALSE(PasvParenthesised("227 )1,2,3,4,5,6("));
    // PortArgument is the reverse: port 5001 splits into 19 and 137.
    EXPECT_EQ(PortArgument("192.168.1.2", 5001), "192,168,1,2,19,137");

    EXPECT_EQ(
        SizeFromOpeningReply("150 Opening BINARY mode data connection for a.bin (1234 bytes)."),
        "1234");
    // When a reply holds two parenthesised groups, the later one is read. A value with a decimal
    // point, as in 12.5, yields no size.
    EXPECT_EQ(SizeFromOpeningReply("150 Opening (12) (5678 bytes)"), "5678");
    EXPECT_FALSE(SizeFromOpeningReply("150 Here comes the directory listing."));
    EXPECT_FALSE(SizeFromOpeningReply("150 Opening (12.5 kbytes)"));
    EXPECT_EQ(SizeFromOpeningReply("150 (1234)"), "1234)") << "everything up to a blank is taken";
    EXPECT_EQ(TFTPclient::SafeLocalName("/tmp/a:b/c?d*e\"f<g>h|i\\j.txt"),
              "/tmp/a:b/c?d*e\"f<g>h|i\\j.txt")
        << "only / and NUL cannot be part of a name here";
    // An 8-byte name with an embedded NUL has it replaced by an underscore.
    EXPECT_EQ(TFTPclient::SafeLocalName(std::string("/tmp/a\0b", 8)), "/tmp/a_b");
}

TEST(FaultServerTransfers, DownloadsThatEndBadly) {
    // Each case logs in as a different user of the fault-injection server, and the user name
    // selects how the download of the same remote file ends.
    QUILLON_REQUIRE_SERVER(Pyftpdlib());
    TempDir dir;
    struct Case {
        const char* user;
        bool success;
        size_t bytes;
    } cases[] = {
        {"half426", false, 1 << 19},
        {"half226", true, 1 << 19},  // the server claims success for half a file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        FtpHarness h;
        h.ftp.FtpServer = Pyftpdlib().host;
        h.ftp.Port = Pyftpdlib().port;
        h.ftp.UserName = c.user;
        h.ftp.UserPassword = Pyftpdlib().password;
        h.ftp.UsePasv = true;
        h.ftp.Connect();
        ASSERT_TRUE(h.WaitForEnd());
        ASSERT_EQ(h.loggedIn, 1);
        h.ftp.LocalFile = dir.File(c.user);
        h.ftp.RemoteFile = "/bin/random-1M.bin";
        h.ftp.GetFile(false, false, 0);
        ASSERT_EQ(h.WaitForCompletion(), "received");
        EXPECT_EQ(h.LastSucceeded(), c.success);
        // After a 426 the data still in flight is dropped with the connection.
        if (c.success)
            EXPECT_EQ(FileSize(dir.File(c.user)), static_cast<std::int64_t>(c.bytes));
        else
            EXPECT_LE(FileSize(dir.File(c.user)), static_cast<std::int64_t>(c.bytes));
    }
}

}  // namespace
}  // namespace quillon::test
