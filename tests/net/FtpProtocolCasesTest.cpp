// Protocol cases as data: what the server says, what the client is asked to do, and how the
// operation must end. Every case ends its operation exactly once and leaves the session in step
// with the server, which the NOOP after each case checks.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "net/FakeSession.h"
#include "platform/Files.h"
#include "support/TestServers.h"

namespace quillon::test {
namespace {

using namespace script;
using Lines = std::vector<std::string>;

// Calls `action` from the loop the first time an info event matches.
void OnFirstInfo(FakeSession& s, FtpInfo wanted, std::string prefix, std::function<void()> action) {
    // The earlier handler is kept and called first, so the harness still records every info event
    // while this hook watches for the match.
    auto previous = s.h.ftp.OnFtpInfo;
    // The flag lives on the heap because the lambda is copied into the std::function; a plain
    // captured bool would be a separate copy. It makes the action fire once even when later events
    // also match.
    auto done = std::make_shared<bool>(false);
    // `s` is captured by reference, so the session must outlive the handler. An empty `prefix`
    // matches any text, because comparing zero characters always gives 0.
    s.h.ftp.OnFtpInfo = [&s, previous, wanted, prefix, action, done](FtpInfo info,
                                                                     const std::string& text) {
        previous(info, text);
        if (*done || info != wanted || text.compare(0, prefix.size(), prefix) != 0) return;
        *done = true;
        // The action is posted, not called here, so it runs after the info handler has returned,
        // from the loop like any user call.
        s.h.loop.Post(action);
    };
}

// Fills LocalFile and RemoteFile from one name, then starts GetFile with false as its second
// argument. `expectedSize` 0 leaves the size unstated; the hello-world cases pass 11.
void Download(FakeSession& s, const std::string& name, bool resume = false,
              std::int32_t expectedSize = 0) {
    s.h.ftp.LocalFile = s.dir.File(name);
    s.h.ftp.RemoteFile = name;
    s.h.ftp.GetFile(resume, false, expectedSize);
}

// Shared check for both orders of 226 and data close. The same file, size report, completion text
// and a single data connection must result either way.
void CheckHelloWorld(FakeSession& s) {
    EXPECT_EQ(s.dir.Read("a.bin"), "hello world");
    EXPECT_EQ(s.h.Texts(fiFileSize), Lines{"11"});
    EXPECT_EQ(s.h.Texts(fiTransferComplete), Lines{"传输完成:"});
    // ExpectedSize must stay 11, which is both the value passed to Download and the size the 150
    // reply announces as "(11 bytes)".
    EXPECT_EQ(s.h.ftp.ExpectedSize, 11);
    // Exactly one data-connected event, so the transfer used a single data connection.
    EXPECT_EQ(s.h.Count(fiDataConnected), 1);
}

// Server script for the abort cases. `abort` is the command text the server must see, "ABOR" or
// "*ABOR". The 426 and the 226 go out in one write, so the client must drop the 426 and end only
// at the 226.
std::vector<FakeStep> AbortedDownload(const FakeSession& s, const char* abort) {
    // The 100000 bytes give the progress hook in StartAbortedDownload data to report before the
    // abort is expected.
    return {
        ExpectThenSend("TYPE I", "200 ok\r\n"),   ExpectThenSend("PASV", s.Pasv()),   AcceptData(),
        ExpectThenSend("RETR big", "150 go\r\n"), SendData(std::string(100000, 'x')), Expect(abort),
        Send("426 aborted\r\n226 abort done\r\n")};
}

// Aborts from the loop once the first data has arrived.
void StartAbortedDownload(FakeSession& s, bool urgent) {
    // Guards against several progress callbacks each posting an abort; only the first one acts.
    auto aborted = std::make_shared<bool>(false);
    // The hook goes on the data socket before Download starts, so the very first progress report
    // can trigger the abort.
    s.h.ftp.DataSocket().OnProgress = [&s, urgent, aborted](std::int32_t) {
        if (*aborted) return;
        *aborted = true;
        // Posting defers the abort until the progress callback has returned. `urgent` chooses
        // AbortUrgent over Abort.
        s.h.loop.Post([&s, urgent] { urgent ? s.h.ftp.AbortUrgent() : s.h.ftp.Abort(); });
    };
    Download(s, "big");
}

// One protocol case. The runner appends the NOOP step to `server`, calls `start`, then compares
// the completion, the success flag and the error codes before running `check`.
struct ProtocolCase {
    // Passed to SCOPED_TRACE, so a failure names its case.
    const char* name;
    // The server's part after the login.
    std::function<std::vector<FakeStep>(const FakeSession&)> server;
    // Sets the client up and starts the operation.
    std::function<void(FakeSession&)> start;
    // The string WaitForCompletion must return, such as "received", "listed", "stored" or
    // "changed".
    const char* completion;
    // Compared with LastSucceeded after the completion.
    bool success;
    // Error codes in the order the events arrived; an empty list means no error event may fire at
    // all.
    std::vector<FtpError> errors;
    // Defaults to doing nothing, so cases without extra checks can leave it out.
    std::function<void(FakeSession&)> check = [](FakeSession&) {};
};

// Built anew each time it is called. Each `server` lambda takes the session so it can use that
// session's own PASV reply.
std::vector<ProtocolCase> Cases() {
    return {
        {"a download whose 226 comes before the data closes",
         [](const FakeSession& s) {
             // A 50 ms sleep sits between the 226 and the data close, so the control reply reaches
             // the client while the data connection is still open.
             return std::vector<FakeStep>{
                 ExpectThenSend("TYPE I", "200 ok\r\n"),
                 ExpectThenSend("PASV", s.Pasv()),
                 AcceptData(),
                 ExpectThenSend("RETR a.bin", "150 Opening (11 bytes)\r\n"),
                 SendData("hello world"),
                 Send("226 done\r\n"),
                 Sleep(50),
                 CloseData()};
         },
         [](FakeSession& s) { Download(s, "a.bin", false, 11); },
         "received",
         true,
         {},
         CheckHelloWorld},

        {"a download whose 226 comes after the data closes",
         [](const FakeSession& s) {
             // Same transfer, but the data connection closes 50 ms before the 226 is sent.
             return std::vector<FakeStep>{
                 ExpectThenSend("TYPE I", "200 ok\r\n"),
                 ExpectThenSend("PASV", s.Pasv()),
                 AcceptData(),
                 ExpectThenSend("RETR a.bin", "150 Opening (11 bytes)\r\n"),
                 SendData("hello world"),
                 CloseData(),
                 Sleep(50),
                 Send("226 done\r\n")};
         },
         [](FakeSession& s) { Download(s, "a.bin", false, 11); },
         "received",
         true,
         {},
         CheckHelloWorld},

        {"a refused PASV without the automatic switch",
         [](const FakeSession&) {
             // Without AutoSwitchDataMode, a 502 to PASV gives a single feDataConnectFailed, tries
             // no PORT and leaves UsePasv true.
             return std::vector<FakeStep>{ExpectThenSend("TYPE A", "200 ok\r\n"),
                                          ExpectThenSend("PASV", "502 no passive\r\n")};
         },
         [](FakeSession& s) { s.h.ftp.List(); },
         "listed",
         false,
         {feDataConnectFailed},
         [](FakeSession& s) { EXPECT_TRUE(s.h.ftp.UsePasv); }},

        {"a refused PASV switches to PORT, refused too: no error event, the switch stays",
         [](const FakeSession&) {
             // The `*,*` in the expected PORT line lets the two port bytes be anything, since the
             // client picks its own listening port. Both modes fail here, yet no error event is
             // expected.
             return std::vector<FakeStep>{ExpectThenSend("TYPE A", "200 ok\r\n"),
                                          ExpectThenSend("PASV", "502 no passive\r\n"),
                                          ExpectThenSend("PORT 127,0,0,1,*,*", "500 no\r\n")};
         },
         [](FakeSession& s) {
             // AutoSwitchDataMode lets the refused PASV move the client on to PORT.
             s.h.ftp.AutoSwitchDataMode = true;
             s.h.ftp.List();
         },
         "listed",
         false,
         {},
         [](FakeSession& s) {
             // The switch is kept: UsePasv stays false after the failure, and both PasvWorks and
             // PortWorks read false.
             EXPECT_FALSE(s.h.ftp.UsePasv);
             EXPECT_FALSE(s.h.ftp.PasvWorks());
             EXPECT_FALSE(s.h.ftp.PortWorks());
         }},

        {"a script's download never switches and reports the data connection as fatal",
         [](const FakeSession&) {
             // Only two steps: nothing after the 425 to PASV is expected, so any PORT from the
             // client would break the script.
             return std::vector<FakeStep>{ExpectThenSend("TYPE I", "200 ok\r\n"),
                                          ExpectThenSend("PASV", "425 no\r\n")};
         },
         [](FakeSession& s) {
             s.h.ftp.AutoSwitchDataMode = true;
             s.h.ftp.LocalFile = s.dir.File("x");
             s.h.ftp.RemoteFile = "x";
             // This is the only protocol case that passes true as GetFile's second argument. With
             // it, the refused PASV ends in feDataAbort and no switch happens, even though
             // AutoSwitchDataMode is set.
             s.h.ftp.GetFile(false, true, 0);
         },
         "received",
         false,
         {feDataAbort},
         [](FakeSession& s) { EXPECT_TRUE(s.h.ftp.UsePasv); }},

        {"a PASV address elsewhere is replaced by the server's, in the log's language",
         [](const FakeSession& s) {
             std::string reply = "227 Entering Passive Mode (10,1,2,3," +
                                 std::to_string(s.dataPort >> 8) + "," +
                                 std::to_string(s.dataPort & 0xFF) + ").\r\n";
             return std::vector<FakeStep>{ExpectThenSend("TYPE A", "200 ok\r\n"),
                                          ExpectThenSend("PASV", reply),
                                          AcceptData(),
                                          ExpectThenSend("LIST", "150 here\r\n"),
                                          SendData("-rw-r--r-- 1 u g 1 Jan 1 2020 a\r\n"),
                                          CloseData(),
                                          Send("226 ok\r\n")};
         },
         [](FakeSession& s) {
             // Session logging is on, so the check can find the replacement notice in the log file
             // as well.
             s.h.ftp.LogSession = true;
             s.h.ftp.LogFile = s.dir.File("session.log");
             s.h.ftp.List();
         },
         "listed",
         true,
         {},
         [](FakeSession& s) {
             // The listing keeps the line without its CR LF.
             EXPECT_EQ(s.h.ftp.Listing, Lines{"-rw-r--r-- 1 u g 1 Jan 1 2020 a"});
             // Exactly one replacement event. ASSERT stops the case before indexing into an empty
             // list.
             ASSERT_EQ(s.h.Count(fiDataAddressReplaced), 1);
             const std::string text = s.h.Texts(fiDataAddressReplaced)[0];
             EXPECT_NE(text.find("10.1.2.3"), std::string::npos);
             // The data socket was pointed at the loopback address instead of the one in the
             // reply.
             EXPECT_EQ(s.h.ftp.DataSocket().Host, "127.0.0.1");
             // The same text as the info event must appear in the log, so both come from one
             // string.
             EXPECT_NE(s.dir.Read("session.log").find(text), std::string::npos);
         }},

        {"a PASV port that is not a number fails like a refused PASV",
         [](const FakeSession&) {
             // The fifth field is "x", so no port can be parsed. The result must match a refused
             // PASV: no data connection and a single feDataConnectFailed.
             return std::vector<FakeStep>{ExpectThenSend("TYPE A", "200 ok\r\n"),
                                          ExpectThenSend("PASV", "227 (127,0,0,1,x,1)\r\n")};
         },
         [](FakeSession& s) { s.h.ftp.List(); },
         "listed",
         false,
         {feDataConnectFailed}},

        {"a refused REST fails the download and keeps the local file",
         [](const FakeSession& s) {
             // REST 5 because the local "stale" is five bytes long, so the resume offset comes
             // from the local file's size.
             return std::vector<FakeStep>{ExpectThenSend("TYPE I", "200 ok\r\n"),
                                          ExpectThenSend("PASV", s.Pasv()), AcceptData(),
                                          ExpectThenSend("REST 5", "502 no restarts\r\n")};
         },
         [](FakeSession& s) {
             // Existing local content that a refused resume must leave untouched.
             s.dir.Write("f", "stale");
             Download(s, "f", true);
         },
         "received",
         false,
         {},
         [](FakeSession& s) {
             // The 502 to REST ends the download before any write, so the local file keeps its
             // five bytes, and ResumeRefused reports the refusal.
             EXPECT_EQ(s.dir.Read("f"), "stale");
             EXPECT_TRUE(s.h.ftp.ResumeRefused());
         }},

        {"a refused RETR of a resumed file keeps the partial file",
         [](const FakeSession& s) {
             // REST 7 matches the seven bytes of "partial"; the 350 accepts it, and then the 550
             // to RETR fails the transfer.
             return std::vector<FakeStep>{ExpectThenSend("TYPE I", "200 ok\r\n"),
                                          ExpectThenSend("PASV", s.Pasv()), AcceptData(),
                                          ExpectThenSend("REST 7", "350 ok\r\n"),
                                          ExpectThenSend("RETR f", "550 gone\r\n")};
         },
         [](FakeSession& s) {
             // A partial file that must survive the refused RETR.
             s.dir.Write("f", "partial");
             Download(s, "f", true);
         },
         "received",
         false,
         {},
         [](FakeSession& s) {
             // ResumeRefused is true here even though the REST itself got a 350; only the RETR was
             // refused.
             EXPECT_EQ(s.dir.Read("f"), "partial");
             EXPECT_TRUE(s.h.ftp.ResumeRefused());
         }},

        {"a refused LIST -al falls back to LIST; a last line without its end is kept",
         [](const FakeSession& s) {
             // Each LIST attempt gets its own PASV and data connection. After the 501 to "LIST
             // -al", the client must open a fresh one for the plain LIST.
             return std::vector<FakeStep>{ExpectThenSend("TYPE A", "200 ok\r\n"),
                                          ExpectThenSend("PASV", s.Pasv()),
                                          AcceptData(),
                                          ExpectThenSend("LIST -al", "501 no options\r\n"),
                                          ExpectThenSend("PASV", s.Pasv()),
                                          AcceptData(),
                                          ExpectThenSend("LIST", "150 ok\r\n"),
                                          SendData("line one\r\nlast line without end"),
                                          CloseData(),
                                          Send("226 ok\r\n")};
         },
         [](FakeSession& s) {
             // ShowHiddenFiles is what makes the client send "LIST -al" first.
             s.h.ftp.ShowHiddenFiles = true;
             s.h.ftp.List();
         },
         "listed",
         true,
         {},
         [](FakeSession& s) {
             // The refusal clears ShowHiddenFiles, so later listings go straight to plain LIST. A
             // final line with no CR LF still shows up once the data connection closes.
             EXPECT_FALSE(s.h.ftp.ShowHiddenFiles);
             EXPECT_EQ(s.h.ftp.Listing, (Lines{"line one", "last line without end"}));
         }},

        {"a resumed upload with APPE sends the rest of the file",
         [](const FakeSession& s) {
             // APPE takes the place of STOR because UseAppe is set.
             return std::vector<FakeStep>{ExpectThenSend("TYPE I", "200 ok\r\n"),
                                          ExpectThenSend("PASV", s.Pasv()),
                                          AcceptData(),
                                          ExpectThenSend("APPE up.bin", "150 go\r\n"),
                                          ReceiveData(),
                                          Send("226 ok\r\n")};
         },
         [](FakeSession& s) {
             // dir.Write returns the path it wrote, which becomes LocalFile.
             s.h.ftp.LocalFile = s.dir.Write("up.bin", "0123456789");
             s.h.ftp.RemoteFile = "up.bin";
             // ResumePos 4 skips "0123", so only "456789" from the ten-byte file is sent.
             s.h.ftp.ResumePos = 4;
             s.h.ftp.UseAppe = true;
             s.h.ftp.PutFile(false);
         },
         "stored",
         true,
         {},
         [](FakeSession& s) { EXPECT_EQ(s.server.ReceivedData(), "456789"); }},

        {"an empty upload closes its data connection at once",
         [](const FakeSession& s) {
             // The server expects only an empty body, closed by the client, before it sends its
             // 226.
             return std::vector<FakeStep>{ExpectThenSend("TYPE I", "200 ok\r\n"),
                                          ExpectThenSend("PASV", s.Pasv()),
                                          AcceptData(),
                                          ExpectThenSend("STOR empty", "150 go\r\n"),
                                          ReceiveData(),
                                          Send("226 ok\r\n")};
         },
         [](FakeSession& s) {
             // A zero-byte local file: the client has nothing to send and must still close the
             // data side so the server can reply.
             s.h.ftp.LocalFile = s.dir.Write("empty", "");
             s.h.ftp.RemoteFile = "empty";
             s.h.ftp.PutFile(false);
         },
         "stored",
         true,
         {},
         [](FakeSession& s) { EXPECT_EQ(s.server.ReceivedData(), ""); }},

        {"an abort during a download swallows the 426 and ends at the 226",
         [](const FakeSession& s) { return AbortedDownload(s, "ABOR"); },
         [](FakeSession& s) { StartAbortedDownload(s, false); },
         "received",
         false,
         {},
         [](FakeSession& s) { EXPECT_FALSE(s.h.ftp.Aborting()); }},

        {"an urgent abort sends the Telnet interrupt first",
         [](const FakeSession& s) { return AbortedDownload(s, "*ABOR"); },
         [](FakeSession& s) { StartAbortedDownload(s, true); },
         "received",
         false,
         {},
         [](FakeSession& s) {
             // Aborting must read false once the operation has ended.
             EXPECT_FALSE(s.h.ftp.Aborting());
             // The data mark travels as urgent data, outside the normal stream.
             EXPECT_NE(s.server.RawReceived().find("\xff\xf4"), std::string::npos);
         }},

        {"226, then more data, then the close: the file is complete only at the close",
         [](const FakeSession& s) {
             // 150 ms pass between the 226 and the second chunk, so the client must not finish the
             // file at the 226.
             return std::vector<FakeStep>{ExpectThenSend("TYPE I", "200 ok\r\n"),
                                          ExpectThenSend("PASV", s.Pasv()),
                                          AcceptData(),
                                          ExpectThenSend("RETR f", "150 go\r\n"),
                                          SendData("abc"),
                                          Send("226 done\r\n"),
                                          Sleep(150),
                                          SendData("def"),
                                          CloseData()};
         },
         [](FakeSession& s) { Download(s, "f"); },
         "received",
         true,
         {},
         [](FakeSession& s) { EXPECT_EQ(s.dir.Read("f"), "abcdef"); }},

        {"the plain LIST after a refused LIST -al starts with neither half done",
         [](const FakeSession& s) {
             // The data connection for "LIST -al" is closed before the 501 arrives. For the plain
             // LIST, the 150 and 226 come together 150 ms before any data, so neither the reply
             // nor the data side may count as done early.
             return std::vector<FakeStep>{ExpectThenSend("TYPE A", "200 ok\r\n"),
                                          ExpectThenSend("PASV", s.Pasv()),
                                          AcceptData(),
                                          Expect("LIST -al"),
                                          CloseData(),
                                          Sleep(50),
                                          Send("501 no options\r\n"),
                                          ExpectThenSend("PASV", s.Pasv()),
                                          AcceptData(),
                                          ExpectThenSend("LIST", "150 ok\r\n226 done\r\n"),
                                          Sleep(150),
                                          SendData("one\r\ntwo\r\n"),
                                          CloseData()};
         },
         [](FakeSession& s) {
             // Starts with "LIST -al", which the server refuses.
             s.h.ftp.ShowHiddenFiles = true;
             s.h.ftp.List();
         },
         "listed",
         true,
         {},
         [](FakeSession& s) {
             // Only the plain LIST's lines appear; nothing from the refused attempt is kept.
             EXPECT_EQ(s.h.ftp.Listing, (Lines{"one", "two"}));
         }},

        {"a data connection reset mid-stream fails the download whatever the 226 says",
         [](const FakeSession& s) {
             // The data connection is reset after three bytes. The 226 that arrives 100 ms later
             // must not turn the operation into a success.
             return std::vector<FakeStep>{ExpectThenSend("TYPE I", "200 ok\r\n"),
                                          ExpectThenSend("PASV", s.Pasv()),
                                          AcceptData(),
                                          ExpectThenSend("RETR f", "150 go\r\n"),
                                          SendData("abc"),
                                          Sleep(50),
                                          ResetData(),
                                          Sleep(100),
                                          Send("226 done\r\n")};
         },
         [](FakeSession& s) { Download(s, "f"); },
         "received",
         false,
         {feSocketError},
         [](FakeSession& s) { EXPECT_TRUE(s.h.ftp.FatalError()); }},

        {"a passive port that refuses fails the listing",
         [](const FakeSession&) {
             // PASV names a loopback port that refuses connections. The result is a socket error
             // followed by feDataConnectFailed, and no PORT attempt.
             return std::vector<FakeStep>{
                 ExpectThenSend("TYPE A", "200 ok\r\n"),
                 ExpectThenSend("PASV", PasvReply(RefusingLoopbackPort()))};
         },
         [](FakeSession& s) { s.h.ftp.List(); },
         "listed",
         false,
         {feSocketError, feDataConnectFailed}},

        {"a passive port that refuses switches to PORT when allowed",
         [](const FakeSession&) {
             // With the switch allowed, the refused connect leads to PORT, whose 500 adds no
             // second error event.
             return std::vector<FakeStep>{ExpectThenSend("TYPE A", "200 ok\r\n"),
                                          ExpectThenSend("PASV", PasvReply(RefusingLoopbackPort())),
                                          ExpectThenSend("PORT 127,0,0,1,*,*", "500 no\r\n")};
         },
         [](FakeSession& s) {
             // Same refusal as the previous case, but here AutoSwitchDataMode permits the switch
             // to PORT.
             s.h.ftp.AutoSwitchDataMode = true;
             s.h.ftp.List();
         },
         "listed",
         false,
         {feSocketError},
         [](FakeSession& s) { EXPECT_FALSE(s.h.ftp.UsePasv); }},

        {"an abort before the transfer command waits for the reply asked for, sends no ABOR",
         [](const FakeSession&) {
             return std::vector<FakeStep>{Expect("TYPE I"), Sleep(150), Send("200 ok\r\n")};
         },
         [](FakeSession& s) {
             // Abort is called right after GetFile starts, while the TYPE reply is still pending.
             Download(s, "f");
             s.h.ftp.Abort();
         },
         "received",
         false,
         {},
         [](FakeSession& s) {
             // The last command sent was TYPE I, so neither PASV nor ABOR went out.
             EXPECT_EQ(s.h.commands.back(), "TYPE I");
             EXPECT_FALSE(s.h.ftp.Aborting());
         }},

        {"an aborted directory change ends at once; its late reply holds the next command back",
         [](const FakeSession&) {
             // The CWD's 550 arrives late. The NOOP after the case must wait for it, or it would
             // get the 550 as its own reply.
             return std::vector<FakeStep>{Expect("CWD slow"), Sleep(150), Send("550 late\r\n")};
         },
         [](FakeSession& s) {
             // Abort follows ChangeDir at once. The completion "changed" is reported without the
             // server's reply.
             s.h.ftp.ChangeDir("slow");
             s.h.ftp.Abort();
         },
         "changed",
         false,
         {},
         [](FakeSession& s) { EXPECT_EQ(s.h.commands.back(), "CWD slow") << "no ABOR for it"; }},

        {"an abort after the 226 but before the data ended waits for ABOR's own reply",
         [](const FakeSession& s) {
             // The 226 comes before the data ends. An abort at that point still sends ABOR, and
             // the operation must end at its 225, not at the 226 already seen.
             return std::vector<FakeStep>{ExpectThenSend("TYPE I", "200 ok\r\n"),
                                          ExpectThenSend("PASV", s.Pasv()),
                                          AcceptData(),
                                          ExpectThenSend("RETR f", "150 go\r\n"),
                                          SendData("abc"),
                                          Send("226 done\r\n"),
                                          ExpectThenSend("ABOR", "225 nothing to abort\r\n"),
                                          CloseData()};
         },
         [](FakeSession& s) {
             // The hook is set before Download, so it catches the first reply that starts with
             // "226" and aborts from the loop.
             OnFirstInfo(s, fiReply, "226", [&s] { s.h.ftp.Abort(); });
             Download(s, "f");
         },
         "received",
         false,
         {}},

        {"an urgent abort of a listing swallows the 426 and ends at the 226",
         [](const FakeSession& s) {
             // One listing line arrives, and then the urgent abort is expected. The 426 and the
             // 226 come together in one write.
             return std::vector<FakeStep>{ExpectThenSend("TYPE A", "200 ok\r\n"),
                                          ExpectThenSend("PASV", s.Pasv()),
                                          AcceptData(),
                                          ExpectThenSend("LIST", "150 ok\r\n"),
                                          SendData("one\r\n"),
                                          Expect("*ABOR"),
                                          Send("426 aborted\r\n226 abort done\r\n")};
         },
         [](FakeSession& s) {
             // An empty prefix matches the first listing line whatever its text.
             OnFirstInfo(s, fiListingLine, "", [&s] { s.h.ftp.AbortUrgent(); });
             s.h.ftp.List();
         },
         "listed",
         false,
         {}},

        {"a full disk ends the download at the server, reported once",
         [](const FakeSession& s) {
             // 65536 bytes go to a file that cannot be written. The client must then send ABOR,
             // and the 426 plus 226 must end it with a single feLocalWriteFailed.
             return std::vector<FakeStep>{ExpectThenSend("TYPE I", "200 ok\r\n"),
                                          ExpectThenSend("PASV", s.Pasv()),
                                          AcceptData(),
                                          ExpectThenSend("RETR full", "150 go\r\n"),
                                          SendData(std::string(65536, 'x')),
                                          Expect("ABOR"),
                                          Send("426 stopped\r\n226 abort done\r\n")};
         },
         [](FakeSession& s) {
             // Writing to this device always fails with "no space left".
             ASSERT_EQ(symlink("/dev/full", s.dir.File("full").c_str()), 0);
             // Started with resume set to true, against a local path that is a symlink to
             // /dev/full.
             Download(s, "full", true);
         },
         "received",
         false,
         {feLocalWriteFailed}},

        {"an upload file that vanished after the check ends the upload at the server",
         [](const FakeSession& s) {
             // The server answers ABOR with 226 directly; no 426 comes before it.
             return std::vector<FakeStep>{ExpectThenSend("TYPE I", "200 ok\r\n"),
                                          ExpectThenSend("PASV", s.Pasv()), AcceptData(),
                                          ExpectThenSend("STOR gone", "150 go\r\n"),
                                          ExpectThenSend("ABOR", "226 aborted\r\n")};
         },
         [](FakeSession& s) {
             // Write gives the path that LocalFile then uses.
             s.h.ftp.LocalFile = s.dir.Write("gone", "data");
             s.h.ftp.RemoteFile = "gone";
             s.h.ftp.PutFile(false);
             // The file is unlinked right after PutFile returns, before the loop has read any of
             // it, so reading fails and the upload must be aborted at the server.
             unlink(s.h.ftp.LocalFile.c_str());
         },
         "stored",
         false,
         {feLocalReadFailed}},

        {"text mode downloads write LF line ends, whatever the segments",
         [](const FakeSession& s) {
             // The segments split a CR LF across two writes ("b\r" then "\nc"). They also end with
             // a lone CR, and a CR that precedes "d" is not part of a CR LF.
             return std::vector<FakeStep>{ExpectThenSend("TYPE A", "200 ok\r\n"),
                                          ExpectThenSend("PASV", s.Pasv()),
                                          AcceptData(),
                                          ExpectThenSend("RETR t.txt", "150 go\r\n"),
                                          SendData("a\r\nb\r"),
                                          Sleep(50),
                                          SendData("\nc\r\n\rd\r"),
                                          CloseData(),
                                          Send("226 ok\r\n")};
         },
         [](FakeSession& s) {
             // AsciiTransfer turns on line-end conversion, and the transfer type sent becomes
             // "TYPE A".
             s.h.ftp.TransferMode = AsciiTransfer;
             // Only CR LF pairs become LF, even across the segment break; a lone CR stays as it
             // is. So "a\r\nb\r"+"\nc\r\n\rd\r" gives "a\nb\nc\n\rd\r".
             Download(s, "t.txt");
         },
         "received",
         true,
         {},
         [](FakeSession& s) { EXPECT_EQ(s.dir.Read("t.txt"), "a\nb\nc\n\rd\r"); }},

        {"text mode uploads send CR LF line ends",
         [](const FakeSession& s) {
             // The server collects the upload body so the converted line ends can be compared.
             return std::vector<FakeStep>{ExpectThenSend("TYPE A", "200 ok\r\n"),
                                          ExpectThenSend("PASV", s.Pasv()),
                                          AcceptData(),
                                          ExpectThenSend("STOR t.txt", "150 go\r\n"),
                                          ReceiveData(),
                                          Send("226 ok\r\n")};
         },
         [](FakeSession& s) {
             s.h.ftp.TransferMode = AsciiTransfer;
             // The mixed input checks that a bare LF gains a CR while an existing CR LF is not
             // doubled: "a\nb\r\nc\n\n" is sent as "a\r\nb\r\nc\r\n\r\n".
             s.h.ftp.LocalFile = s.dir.Write("t.txt", "a\nb\r\nc\n\n");
             s.h.ftp.RemoteFile = "t.txt";
             s.h.ftp.PutFile(false);
         },
         "stored",
         true,
         {},
         [](FakeSession& s) { EXPECT_EQ(s.server.ReceivedData(), "a\r\nb\r\nc\r\n\r\n"); }},
    };
}

// For each case a new FakeSession is made, its script is run, and the result is checked. Then a
// NOOP shows the control connection is still paired reply for command.
TEST(FtpProtocolCases, EachOperationEndsOnceAndTheSessionStaysInStep) {
    for (const ProtocolCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        FakeSession s;
        // The script comes from the session, so it can include that session's PASV reply.
        std::vector<FakeStep> steps = c.server(s);
        // This NOOP step is added to every case and belongs to the raw command sent after the
        // checks.
        steps.push_back(ExpectThenSend("NOOP", "200 in step\r\n"));
        s.Start(steps);
        c.start(s);
        // ASSERT stops the case here, since the later checks mean nothing without the right
        // completion.
        ASSERT_EQ(s.h.WaitForCompletion(), c.completion) << s.server.Describe();
        EXPECT_EQ(s.h.LastSucceeded(), c.success);
        std::vector<FtpError> errors;
        // Only the error codes are compared here; their texts are ignored.
        for (const auto& error : s.h.errors) errors.push_back(error.first);
        EXPECT_EQ(errors, c.errors);
        c.check(s);
        // A NOOP sent after the case must receive "200 in step". Any stray reply still queued from
        // the case would be paired with it instead.
        s.h.ftp.SendRawCommand("NOOP");
        ASSERT_EQ(s.h.WaitForCompletion(), "raw") << s.server.Describe();
        // The server script must have run to its end within 2000.
        EXPECT_TRUE(s.server.WaitFinished(2000)) << s.server.Describe();
        // Exactly two completions, the case's and the NOOP's, so no operation completed twice.
        EXPECT_EQ(s.h.completions, (Lines{c.completion, "raw"})) << "one completion each";
        // The last reply seen is the NOOP's own "200 in step".
        EXPECT_EQ(s.h.Texts(fiReply).back(), "200 in step");
    }
}

// Each directory name holds CR LF, NUL, CR or LF before "DELE x". Each must fail locally with
// feSocketError, and the server must never see a DELE.
TEST(FtpProtocolCases, LineEndsAndNulsNeverReachTheControlConnection) {
    // The NUL name is built with an explicit length of 8, since a C string would end at the NUL.
    const std::string injected[] = {"a\r\nDELE x", std::string("a\0DELE x", 8), "a\rDELE x",
                                    "a\nDELE x"};
    for (const std::string& name : injected) {
        FakeSession s;
        // The server expects only the NOOP, so a CWD reaching it would break the script.
        s.Start({ExpectThenSend("NOOP", "200 in step\r\n")});
        s.h.ftp.ChangeDir(name);
        ASSERT_EQ(s.h.WaitForCompletion(), "changed");
        EXPECT_FALSE(s.h.LastSucceeded());
        ASSERT_EQ(s.h.errors.size(), 1u);
        EXPECT_EQ(s.h.errors[0].first, feSocketError);
        s.h.ftp.SendRawCommand("NOOP");
        ASSERT_EQ(s.h.WaitForCompletion(), "raw") << s.server.Describe();
        EXPECT_TRUE(s.server.WaitFinished(2000)) << s.server.Describe();
        // The raw bytes the server received contain no "DELE" at all, not even inside a rejected
        // line.
        EXPECT_EQ(s.server.RawReceived().find("DELE"), std::string::npos);
    }
}

// The server greets and then sleeps for 3000, while the wait allows 2000. A client that sent the
// bad user name and waited for a reply would run out the wait; this one must fail the connect
// within it.
TEST(FtpProtocolCases, AUserNameWithALineEndEndsTheLoginInsteadOfHanging) {
    FakeFtpServer server;
    server.Run({Send("220 hi\r\n"), Sleep(3000)});
    FtpHarness h;
    h.ftp.Port = server.port();
    // The user name holds CR LF and a second command.
    h.ftp.UserName = "user\r\nSITE EXEC x";
    h.ftp.Connect();
    ASSERT_TRUE(h.WaitForEnd(2000));
    EXPECT_EQ(h.Count(fiConnectFailed), 1);
    // No part of the second command reached the server.
    EXPECT_EQ(server.RawReceived().find("SITE"), std::string::npos);
}

// Opening the local file fails only at the last moment. The error event must be the only outcome:
// no "received" completion, and the session must still answer a NOOP.
TEST(FtpProtocolCases, ALocalFileThatCannotBeOpenedAtTheLastMomentEndsWithTheErrorAlone) {
    FakeSession s;
    s.Start({ExpectThenSend("TYPE I", "200 ok\r\n"), ExpectThenSend("PASV", s.Pasv()), AcceptData(),
             ExpectThenSend("NOOP", "200 in step\r\n")});
    // The folder does not exist: preparing passes (nothing to delete), opening fails.
    s.h.ftp.LocalFile = s.dir.File("missing/f");
    s.h.ftp.RemoteFile = "f";
    // Starts as poDownload, so a handler that never ran would leave a value that fails the poNone
    // check.
    PendingOperations atError = poDownload;
    // This replaces the harness's error handler, so it records the error itself and also captures
    // PendingOperation at the moment of the error.
    s.h.ftp.OnFtpError = [&](FtpError error, const std::string& text) {
        s.h.errors.emplace_back(error, text);
        // PendingOperation is read inside the handler to learn whether the download was already
        // cleared when the error was reported.
        atError = s.h.ftp.PendingOperation();
    };
    s.h.ftp.GetFile(false, false, 0);
    // Waits for the error event itself, since no completion will come.
    ASSERT_TRUE(s.h.Wait([&] { return !s.h.errors.empty(); }));
    EXPECT_EQ(s.h.errors[0].first, feLocalWriteFailed);
    // The operation was already cleared when the error fired, so nothing is left to complete.
    EXPECT_EQ(atError, poNone) << "no completion follows";
    s.h.ftp.SendRawCommand("NOOP");
    ASSERT_EQ(s.h.WaitForCompletion(), "raw") << s.server.Describe();
    // The NOOP's completion is the only one; the failed download added none.
    EXPECT_EQ(s.h.completions, Lines{"raw"});
    EXPECT_EQ(s.h.errors.size(), 1u);
}

// Cases that end the session: the server floods, goes silent, or closes.
struct SessionEndCase {
    // Passed to SCOPED_TRACE.
    const char* name;
    // True runs the case on a logged-in session; false runs it on a bare server during Connect.
    bool logIn;
    // Steps given to the server. A reply of "(port)" is swapped in the loop for the session's PASV
    // reply.
    std::vector<FakeStep> server;
    // Run only in logged-in cases; cases that end during login leave it null.
    std::function<void(FakeSession&)> start;
    // An empty text skips the check entirely, which the silence after the greeting relies on.
    std::string error;  // the first error event's text; empty: not checked
};

TEST(FtpProtocolCases, FloodsAndSilencesEndTheSessionWithAClearError) {
    // 1100 continuation lines follow "220-" with no end line, so the greeting never ends.
    std::string flood = "220-first\r\n";
    for (int i = 0; i < 1100; ++i) flood += "and more\r\n";
    // The same flood as a reply to STAT.
    std::string statFlood = "211-first\r\n";
    for (int i = 0; i < 1100; ++i) statFlood += "and more\r\n";
    const std::string tooLong = "服务器响应过长.  连接终止.";
    const std::string timedOut = "连接超时";
    // Each case must end the whole session: by a too-long reply, by a PASV reply the client
    // rejects, or by a timeout.
    std::vector<SessionEndCase> cases = {
        {"a greeting that never ends", false, {Send(flood), Sleep(3000)}, nullptr, tooLong},
        {"a reply that never ends",
         true,
         {ExpectThenSend("STAT", statFlood), Sleep(3000)},
         [](FakeSession& s) { s.h.ftp.SendRawCommand("STAT"); },
         tooLong},
        {"a PASV reply of 26 characters or more",
         true,
         {ExpectThenSend("TYPE A", "200 ok\r\n"),
          ExpectThenSend("PASV", "227 (127,0,0,1,100,100,1,2,3,4,5)\r\n"), ExpectClose()},
         [](FakeSession& s) { s.h.ftp.List(); },
         "恶意服务器响应.  连接终止."},
        {"silence after the greeting",
         false,
         {Send("220 hello\r\n"), Expect("USER user"), Sleep(4000)},
         nullptr,
         ""},
        {"silence after a command",
         true,
         {Expect("NOOP"), Sleep(4000)},
         [](FakeSession& s) { s.h.ftp.SendRawCommand("NOOP"); },
         timedOut},
        {"silence after a multi-line reply began",
         true,
         {ExpectThenSend("STAT", "211-status\r\n"), Sleep(4000)},
         [](FakeSession& s) { s.h.ftp.SendRawCommand("STAT"); },
         timedOut},
        {"silence after the data of a transfer",
         true,
         {ExpectThenSend("TYPE I", "200 ok\r\n"), ExpectThenSend("PASV", "(port)"), AcceptData(),
          ExpectThenSend("RETR f", "150 go\r\n"), SendData("abc"), CloseData(), Sleep(4000)},
         [](FakeSession& s) { Download(s, "f"); },
         timedOut},
    };
    // A new session is made per case, so nothing carries over between cases.
    for (SessionEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSession s;
        // The cases are built before any session exists. This is where a "(port)" reply gets the
        // session's actual PASV reply.
        for (FakeStep& step : c.server)
            if (step.reply == "(port)") step.reply = s.Pasv();
        // Timeout is set to 1, so the silence cases reach it while the server's sleeps of 3000 or
        // 4000 are still running.
        s.h.ftp.Timeout = 1;
        if (c.logIn) {
            // Start logs the session in before the case's start command is sent.
            s.Start(c.server);
            c.start(s);
            // The session must end with "quit" within 5000, and with no completion for the
            // operation that was cut off.
            ASSERT_EQ(s.h.WaitForCompletion(5000), "quit") << s.server.Describe();
            EXPECT_FALSE(s.h.ftp.Connected());
            // The operation that was running does not complete.
            EXPECT_TRUE(s.h.completions.empty()) << "the interrupted operation does not complete";
            // Exactly one session-closed info event.
            EXPECT_EQ(s.h.Count(fiSessionClosed), 1);
        } else {
            // Runs the script on the bare server and connects to it directly, since these cases
            // end during login.
            s.server.Run(c.server);
            s.h.ftp.Port = s.server.port();
            s.h.ftp.Connect();
            ASSERT_TRUE(s.h.WaitForEnd(5000));
            EXPECT_EQ(s.h.Count(fiConnectFailed), 1);
            // Login never succeeded in these cases.
            EXPECT_EQ(s.h.loggedIn, 0);
        }
        if (!c.error.empty()) {
            ASSERT_FALSE(s.h.errors.empty());
            // The first error is a socket error carrying the expected text.
            EXPECT_EQ(s.h.errors[0], std::make_pair(feSocketError, c.error));
        }
    }
}

// The greeting's inner lines start with other codes, with "230 " and with "220-". Only "220 ", the
// opening code followed by a blank, ends it.
TEST(FtpProtocolCases, MultiLineRepliesEndOnlyAtTheirOwnCodeAndABlank) {
    FakeFtpServer server;
    // The inner lines are reported as multi-line text and "220 ready" as the end line. After that
    // the login runs on with USER, SYST and PWD.
    server.Run({Send("220-Welcome\r\n2024 was a good year\r\n230 is not the end either\r\n"
                     "220-still going\r\n220 ready\r\n"),
                ExpectThenSend("USER user", "230 in\r\n"), ExpectThenSend("SYST", "215 UNIX\r\n"),
                ExpectThenSend("PWD", "257 \"/\"\r\n")});
    // A plain harness with no FakeSession, pointed at this server's port.
    FtpHarness h;
    h.ftp.Port = server.port();
    h.ftp.Connect();
    ASSERT_TRUE(h.WaitForEnd()) << server.Describe();
    EXPECT_EQ(h.loggedIn, 1) << server.Describe();
    // Each inner line is reported as text, including the "220-" one, because only "220 " ends the
    // reply.
    EXPECT_EQ(h.Texts(fiMultilineText),
              (Lines{"2024 was a good year", "230 is not the end either", "220-still going"}));
    EXPECT_EQ(h.Texts(fiMultilineEnd), Lines{"220 ready"});
}

// Two cases: a login cut off during its last step, and a reconnect after a cut-off download.
// Neither may leave a stale login or completion behind.
TEST(FtpProtocolCases, NoStaleCompletionAfterAFailedLoginOrReconnect) {
    {
        // The server reads PWD and closes without a reply, so the login is one step short of
        // finishing.
        SCOPED_TRACE("the server closes after SYST");
        FakeFtpServer server;
        server.Run({Send("220 hi\r\n"), ExpectThenSend("USER user", "230 in\r\n"),
                    ExpectThenSend("SYST", "215 UNIX\r\n"), Expect("PWD"), CloseConnection()});
        FtpHarness h;
        h.ftp.Port = server.port();
        h.ftp.Connect();
        // Connect has ended; the extra 200 ms wait lets any late event show up before the counts
        // are checked.
        ASSERT_TRUE(h.WaitForEnd()) << server.Describe();
        // The condition is always false, so this just runs the loop for 200.
        h.Wait([] { return false; }, 200);
        // No login event fired, LoggedIn is false, and one connect failure was reported.
        EXPECT_EQ(h.loggedIn, 0);
        EXPECT_FALSE(h.ftp.LoggedIn());
        EXPECT_EQ(h.Count(fiConnectFailed), 1);
    }
    {
        // The connection closes after three bytes of a download. A reconnect to a refusing port
        // must not complete the old download late.
        SCOPED_TRACE("a download cut off, then a reconnect that fails");
        FakeSession s;
        s.Start({ExpectThenSend("TYPE I", "200 ok\r\n"), ExpectThenSend("PASV", s.Pasv()),
                 AcceptData(), ExpectThenSend("RETR f", "150 go\r\n"), SendData("abc"),
                 CloseConnection()});
        Download(s, "f");
        // Losing the control connection ends the session with "quit" rather than "received".
        ASSERT_EQ(s.h.WaitForCompletion(), "quit");
        // A loopback port that refuses connections, so this reconnect fails.
        s.h.ftp.Port = RefusingLoopbackPort();
        s.h.ftp.Connect();
        // Waits for either sign that the failed reconnect has ended: a second quit or a connect
        // failure.
        ASSERT_TRUE(s.h.Wait([&] { return s.h.quits == 2 || s.h.Count(fiConnectFailed) > 0; }));
        // Lets the loop run for another 200 so late events can show up.
        s.h.Wait([] { return false; }, 200);
        // No completion for the interrupted download, even after the reconnect.
        EXPECT_TRUE(s.h.completions.empty()) << "nothing announces the interrupted file";
        // Still 1, from the session's first login; the failed reconnect added none.
        EXPECT_EQ(s.h.loggedIn, 1);
    }
}

// Data connections go through a SOCKS4 proxy to a port that refuses. The proxy's refusal must end
// the listing with two errors, and the session must stay usable.
TEST(FtpProtocolCases, ARefusedDataConnectionThroughTheSocksProxyFailsTheListing) {
    // The macro is given the proxy and takes no part in the session's script.
    QUILLON_REQUIRE_SERVER(Socks4Proxy());
    FakeSession s;
    // The script is wrapped by With, and includes the NOOP step that is sent after the listing.
    s.server.Run(With({ExpectThenSend("TYPE A", "200 ok\r\n"),
                       ExpectThenSend("PASV", PasvReply(RefusingLoopbackPort())),
                       ExpectThenSend("NOOP", "200 in step\r\n")}));
    // FtpServer and Port name the proxy, while SocksHost and SocksPort name the fake server.
    s.h.ftp.FirewallType = fwSocks;
    s.h.ftp.FtpServer = Socks4Proxy().host;
    s.h.ftp.Port = Socks4Proxy().port;
    s.h.ftp.ProxyPort = Socks4Proxy().port;
    s.h.ftp.SocksHost = "127.0.0.1";
    s.h.ftp.SocksPort = s.server.port();
    // UsePasv makes the client connect out to the refusing port from the PASV reply.
    s.h.ftp.UsePasv = true;
    s.h.ftp.Connect();
    ASSERT_TRUE(s.h.WaitForEnd()) << s.server.Describe();
    // The login must succeed before the listing can be tried.
    ASSERT_EQ(s.h.loggedIn, 1) << s.server.Describe();
    s.h.ftp.List();
    // 10000 is allowed, well above other waits, since the listing must run through the proxy.
    ASSERT_EQ(s.h.WaitForCompletion(10000), "listed") << s.server.Describe();
    EXPECT_FALSE(s.h.LastSucceeded());
    // Two errors: the first with the proxy's refusal text, then feDataConnectFailed.
    ASSERT_EQ(s.h.errors.size(), 2u);
    EXPECT_EQ(s.h.errors[0].second, "[数据]: 代理服务器不能连接到远程主机");
    EXPECT_EQ(s.h.errors[1].first, feDataConnectFailed);
    // The NOOP shows the control connection is still paired with the server after the failed
    // listing.
    s.h.ftp.SendRawCommand("NOOP");
    ASSERT_EQ(s.h.WaitForCompletion(), "raw") << s.server.Describe();
}

}  // namespace
}  // namespace quillon::test
