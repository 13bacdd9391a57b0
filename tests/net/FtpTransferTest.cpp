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

TEST(FtpTransfer, FinalReplyBeforeOrAfterTheDataCloses) {
    for (bool replyFirst : {true, false}) {
        SCOPED_TRACE(replyFirst ? "226 before the close" : "226 after the close");
        FakeSession s;
        std::vector<FakeStep> steps = {
            ExpectThenSend("TYPE I", "200 ok\r\n"), ExpectThenSend("PASV", s.Pasv()), AcceptData(),
            ExpectThenSend("RETR a.bin", "150 Opening (11 bytes)\r\n"), SendData("hello world")};
        if (replyFirst) {
            steps.push_back(Send("226 done\r\n"));
            steps.push_back(Sleep(50));
            steps.push_back(CloseData());
        } else {
            steps.push_back(CloseData());
            steps.push_back(Sleep(50));
            steps.push_back(Send("226 done\r\n"));
        }
        s.Start(steps);
        s.h.ftp.LocalFile = s.dir.File("a.bin");
        s.h.ftp.RemoteFile = "a.bin";
        s.h.ftp.GetFile(false, false, 11);
        ASSERT_EQ(s.h.WaitForCompletion(), "received") << s.server.Describe();
        EXPECT_TRUE(s.h.LastSucceeded());
        EXPECT_EQ(s.dir.Read("a.bin"), "hello world");
        EXPECT_EQ(s.h.Texts(fiFileSize), Lines{"11"});
        EXPECT_EQ(s.h.Texts(fiTransferComplete), Lines{"传输完成:"});
        EXPECT_EQ(s.h.ftp.ExpectedSize, 11);
        EXPECT_EQ(s.h.Count(fiDataConnected), 1);
    }
}

TEST(FtpTransfer, PasvRefusedWithAndWithoutTheAutomaticSwitch) {
    {
        SCOPED_TRACE("no switch");
        FakeSession s;
        s.Start(
            {ExpectThenSend("TYPE A", "200 ok\r\n"), ExpectThenSend("PASV", "502 no passive\r\n")});
        s.h.ftp.List();
        ASSERT_EQ(s.h.WaitForCompletion(), "listed");
        EXPECT_FALSE(s.h.LastSucceeded());
        ASSERT_EQ(s.h.errors.size(), 1u);
        EXPECT_EQ(s.h.errors[0].first, feDataConnectFailed);
        EXPECT_TRUE(s.h.ftp.UsePasv);
    }
    {
        SCOPED_TRACE("switch to PORT, refused too");
        FakeSession s;
        s.Start({ExpectThenSend("TYPE A", "200 ok\r\n"),
                 ExpectThenSend("PASV", "502 no passive\r\n"),
                 ExpectThenSend("PORT 127,0,0,1,*,*", "500 no active either\r\n")});
        s.h.ftp.AutoSwitchDataMode = true;
        s.h.ftp.List();
        ASSERT_EQ(s.h.WaitForCompletion(), "listed") << s.server.Describe();
        EXPECT_FALSE(s.h.LastSucceeded());
        EXPECT_TRUE(s.h.errors.empty()) << "both modes failing completes without an error event";
        EXPECT_FALSE(s.h.ftp.UsePasv) << "the switch stays";
        EXPECT_FALSE(s.h.ftp.PasvWorks());
        EXPECT_FALSE(s.h.ftp.PortWorks());
    }
    {
        SCOPED_TRACE("from a script");
        FakeSession s;
        s.Start({ExpectThenSend("TYPE I", "200 ok\r\n"), ExpectThenSend("PASV", "425 no\r\n")});
        s.h.ftp.AutoSwitchDataMode = true;
        s.h.ftp.LocalFile = s.dir.File("x");
        s.h.ftp.RemoteFile = "x";
        s.h.ftp.GetFile(false, true, 0);
        ASSERT_EQ(s.h.WaitForCompletion(), "received");
        EXPECT_FALSE(s.h.LastSucceeded());
        ASSERT_EQ(s.h.errors.size(), 1u);
        EXPECT_EQ(s.h.errors[0].first, feDataAbort);
        EXPECT_TRUE(s.h.ftp.UsePasv) << "a script never switches";
    }
}

TEST(FtpTransfer, PasvRepliesOfEveryShape) {
    {
        SCOPED_TRACE("an address elsewhere is replaced by the server's");
        FakeSession s;
        std::string reply = "227 Entering Passive Mode (10,1,2,3," +
                            std::to_string(s.dataPort >> 8) + "," +
                            std::to_string(s.dataPort & 0xFF) + ").\r\n";
        s.Start({ExpectThenSend("TYPE A", "200 ok\r\n"), ExpectThenSend("PASV", reply),
                 AcceptData(), ExpectThenSend("LIST", "150 here\r\n"),
                 SendData("-rw-r--r-- 1 u g 1 Jan 1 2020 a\r\n"), CloseData(), Send("226 ok\r\n")});
        s.h.ftp.LogSession = true;
        s.h.ftp.LogFile = s.dir.File("session.log");
        s.h.ftp.List();
        ASSERT_EQ(s.h.WaitForCompletion(), "listed") << s.server.Describe();
        EXPECT_TRUE(s.h.LastSucceeded());
        EXPECT_EQ(s.h.ftp.Listing, Lines{"-rw-r--r-- 1 u g 1 Jan 1 2020 a"});
        ASSERT_EQ(s.h.Count(fiDataAddressReplaced), 1);
        EXPECT_NE(s.h.Texts(fiDataAddressReplaced)[0].find("10.1.2.3"), std::string::npos);
        EXPECT_EQ(s.h.ftp.DataSocket().Host, "127.0.0.1");
        EXPECT_NE(s.dir.Read("session.log").find(s.h.Texts(fiDataAddressReplaced)[0]),
                  std::string::npos)
            << "the session log says it in the program's language";
    }
    {
        SCOPED_TRACE("a port that is not a number fails like a refused PASV");
        FakeSession s;
        s.Start({ExpectThenSend("TYPE A", "200 ok\r\n"),
                 ExpectThenSend("PASV", "227 (127,0,0,1,x,1)\r\n"),
                 ExpectThenSend("NOOP", "200 still here\r\n")});
        s.h.ftp.List();
        ASSERT_EQ(s.h.WaitForCompletion(), "listed");
        EXPECT_FALSE(s.h.LastSucceeded());
        ASSERT_EQ(s.h.errors.size(), 1u);
        EXPECT_EQ(s.h.errors[0].first, feDataConnectFailed);
        s.h.ftp.SendRawCommand("NOOP");
        ASSERT_EQ(s.h.WaitForCompletion(), "raw") << "the session stays usable";
    }
    {
        SCOPED_TRACE("26 characters or more close the session");
        FakeSession s;
        s.Start({ExpectThenSend("TYPE A", "200 ok\r\n"),
                 ExpectThenSend("PASV", "227 (127,0,0,1,100,100,1,2,3,4,5)\r\n"), ExpectClose()});
        s.h.ftp.List();
        ASSERT_EQ(s.h.WaitForCompletion(), "quit");
        ASSERT_EQ(s.h.errors.size(), 1u);
        EXPECT_EQ(s.h.errors[0],
                  std::make_pair(feSocketError, std::string("恶意服务器响应.  连接终止.")));
        EXPECT_EQ(s.h.Count(fiSessionClosed), 1);
        EXPECT_FALSE(s.h.ftp.Connected());
        EXPECT_TRUE(s.server.WaitFinished(2000)) << s.server.Describe();
    }
}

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
    for (int fd : fillers) close(fd);
    close(listener);
}

TEST(FtpTransfer, RefusedResumeStartsOverAndRefusedRetrDeletesThePartialFile) {
    {
        SCOPED_TRACE("REST refused");
        FakeSession s;
        s.Start({ExpectThenSend("TYPE I", "200 ok\r\n"), ExpectThenSend("PASV", s.Pasv()),
                 AcceptData(), ExpectThenSend("REST 5", "502 no restarts\r\n"),
                 ExpectThenSend("RETR f", "150 go\r\n"), SendData("0123456789"), CloseData(),
                 Send("226 ok\r\n")});
        std::string local = s.dir.Write("f", "stale");
        s.h.ftp.LocalFile = local;
        s.h.ftp.RemoteFile = "f";
        s.h.ftp.GetFile(true, false, 0);
        ASSERT_EQ(s.h.WaitForCompletion(), "received") << s.server.Describe();
        EXPECT_TRUE(s.h.LastSucceeded());
        EXPECT_EQ(s.dir.Read("f"), "0123456789");
        EXPECT_EQ(s.h.ftp.ResumePos, 0);
    }
    {
        SCOPED_TRACE("RETR refused on a resumed file");
        FakeSession s;
        s.Start({ExpectThenSend("TYPE I", "200 ok\r\n"), ExpectThenSend("PASV", s.Pasv()),
                 AcceptData(), ExpectThenSend("REST 7", "350 ok\r\n"),
                 ExpectThenSend("RETR f", "550 gone\r\n")});
        std::string local = s.dir.Write("f", "partial");
        s.h.ftp.LocalFile = local;
        s.h.ftp.RemoteFile = "f";
        s.h.ftp.GetFile(true, false, 0);
        ASSERT_EQ(s.h.WaitForCompletion(), "received") << s.server.Describe();
        EXPECT_FALSE(s.h.LastSucceeded());
        EXPECT_FALSE(FileExists(local));
    }
}

TEST(FtpTransfer, UnpreparableLocalFilesFailAtOnce) {
    FakeSession s;
    s.Start({});
    s.h.ftp.LocalFile = s.dir.File("no-such-dir/file");
    s.h.ftp.PutFile(false);
    ASSERT_EQ(s.h.errors.size(), 1u);
    EXPECT_EQ(s.h.errors[0], std::make_pair(feLocalReadFailed, s.dir.File("no-such-dir/file")));
    EXPECT_FALSE(s.h.ftp.Success());

    s.h.ftp.LocalFile = s.dir.path();  // a directory cannot become the download
    s.h.ftp.RemoteFile = "x";
    s.h.ftp.GetFile(false, false, 0);
    ASSERT_EQ(s.h.errors.size(), 2u);
    EXPECT_EQ(s.h.errors[1].first, feLocalWriteFailed);
    EXPECT_EQ(s.h.WaitForCompletion(300), "timeout") << "no completion follows";
}

TEST(FtpTransfer, HiddenListingFallsBackToPlainList) {
    FakeSession s;
    s.Start({ExpectThenSend("TYPE A", "200 ok\r\n"), ExpectThenSend("PASV", s.Pasv()), AcceptData(),
             ExpectThenSend("LIST -al", "501 no options\r\n"), ExpectThenSend("PASV", s.Pasv()),
             AcceptData(), ExpectThenSend("LIST", "150 ok\r\n"),
             SendData("line one\r\nlast line without end"), CloseData(), Send("226 ok\r\n")});
    s.h.ftp.ShowHiddenFiles = true;
    s.h.ftp.List();
    ASSERT_EQ(s.h.WaitForCompletion(), "listed") << s.server.Describe();
    EXPECT_TRUE(s.h.LastSucceeded());
    EXPECT_FALSE(s.h.ftp.ShowHiddenFiles);
    EXPECT_EQ(s.h.ftp.Listing, (Lines{"line one", "last line without end"}));
}

TEST(FtpTransfer, UploadsUseAppeOrRestAndAnEmptyFileClosesAtOnce) {
    {
        FakeSession s;
        s.Start({ExpectThenSend("TYPE I", "200 ok\r\n"), ExpectThenSend("PASV", s.Pasv()),
                 AcceptData(), ExpectThenSend("APPE up.bin", "150 go\r\n"), ReceiveData(),
                 Send("226 ok\r\n")});
        s.h.ftp.LocalFile = s.dir.Write("up.bin", "0123456789");
        s.h.ftp.RemoteFile = "up.bin";
        s.h.ftp.ResumePos = 4;
        s.h.ftp.UseAppe = true;
        s.h.ftp.PutFile(false);
        ASSERT_EQ(s.h.WaitForCompletion(), "stored") << s.server.Describe();
        EXPECT_TRUE(s.h.LastSucceeded());
        EXPECT_EQ(s.server.ReceivedData(), "456789");
    }
    {
        FakeSession s;
        s.Start({ExpectThenSend("TYPE I", "200 ok\r\n"), ExpectThenSend("PASV", s.Pasv()),
                 AcceptData(), ExpectThenSend("STOR empty", "150 go\r\n"), ReceiveData(),
                 Send("226 ok\r\n")});
        s.h.ftp.LocalFile = s.dir.Write("empty", "");
        s.h.ftp.RemoteFile = "empty";
        s.h.ftp.PutFile(false);
        ASSERT_EQ(s.h.WaitForCompletion(), "stored") << s.server.Describe();
        EXPECT_TRUE(s.h.LastSucceeded());
        EXPECT_EQ(s.server.ReceivedData(), "");
    }
}

TEST(FtpTransfer, AbortAndUrgentAbortDuringADownload) {
    for (bool urgent : {false, true}) {
        SCOPED_TRACE(urgent ? "urgent" : "plain");
        FakeSession s;
        s.Start({ExpectThenSend("TYPE I", "200 ok\r\n"), ExpectThenSend("PASV", s.Pasv()),
                 AcceptData(), ExpectThenSend("RETR big", "150 go\r\n"),
                 SendData(std::string(100000, 'x')), Expect("*ABOR"),
                 Send("426 aborted\r\n226 abort done\r\n"), ExpectThenSend("NOOP", "200 ok\r\n")});
        s.h.ftp.LocalFile = s.dir.File("big");
        s.h.ftp.RemoteFile = "big";
        bool aborted = false;
        s.h.ftp.DataSocket().OnProgress = [&](std::int32_t) {
            if (aborted) return;
            aborted = true;
            s.h.loop.Post([&] { urgent ? s.h.ftp.AbortUrgent() : s.h.ftp.Abort(); });
        };
        s.h.ftp.GetFile(false, false, 0);
        ASSERT_EQ(s.h.WaitForCompletion(), "received") << s.server.Describe();
        EXPECT_FALSE(s.h.LastSucceeded());
        EXPECT_FALSE(s.h.ftp.Aborting());
        if (urgent) {
            // The data mark travels as urgent data, outside the normal stream.
            EXPECT_NE(s.server.RawReceived().find("\xff\xf4"), std::string::npos);
        }
        s.h.ftp.SendRawCommand("NOOP");
        ASSERT_EQ(s.h.WaitForCompletion(), "raw") << s.server.Describe();
    }
}

TEST(FtpTransfer, SingleCommandsAndTheirStates) {
    FakeSession s;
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
    EXPECT_EQ(PortArgument("192.168.1.2", 5001), "192,168,1,2,19,137");

    EXPECT_EQ(
        SizeFromOpeningReply("150 Opening BINARY mode data connection for a.bin (1234 bytes)."),
        "1234");
    EXPECT_EQ(SizeFromOpeningReply("150 Opening (12) (5678 bytes)"), "5678");
    EXPECT_FALSE(SizeFromOpeningReply("150 Here comes the directory listing."));
    EXPECT_FALSE(SizeFromOpeningReply("150 Opening (12.5 kbytes)"));
    EXPECT_EQ(SizeFromOpeningReply("150 (1234)"), "1234)") << "everything up to a blank is taken";
    EXPECT_EQ(TFTPclient::SafeLocalName("/tmp/a:b/c?d*e\"f<g>h|i.txt"),
              "/tmp/a:b/c_d_e_f_g_h_i.txt");
}

TEST(FaultServerTransfers, DownloadsThatEndBadly) {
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
