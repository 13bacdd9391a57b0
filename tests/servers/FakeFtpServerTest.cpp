// The scripted fake server, driven by plain client sockets: later tests trust it to report exactly
// what a client sent and to send exactly what the script says.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/FakeFtpServer.h"
#include "support/TestServers.h"

namespace quillon::test {
namespace {

using namespace script;
using Lines = std::vector<std::string>;

TEST(FakeFtpServerPattern, Table) {
    struct Case {
        const char* pattern;
        const char* line;
        bool matches;
    };
    // A star matches any run of characters, including an empty one. Everything else is literal and
    // case-sensitive, and the whole line must match, not just a prefix. "USER *" rejects "USER"
    // because the blank is literal. "A**C" matches "AC" because both stars can be empty. "A*B*C"
    // rejects "AxxCxxB" because the order counts.
    const Case cases[] = {
        {"USER anonymous", "USER anonymous", true},
        {"USER anonymous", "USER anonymous2", false},
        {"USER anonymous", "USER anonymou", false},
        {"USER anonymous", "user anonymous", false},
        {"USER *", "USER bob", true},
        {"USER *", "USER ", true},
        {"USER *", "USER", false},
        {"USER *", "PASS bob", false},
        {"*", "", true},
        {"*", "anything at all", true},
        {"", "", true},
        {"", "x", false},
        {"PASS", "PASS secret", false},
        {"RETR *.txt", "RETR a.txt", true},
        {"RETR *.txt", "RETR a.txt.bin", false},
        {"RETR *.txt", "RETR dir/a.b.txt", true},
        {"*PASV", "EPSV then PASV", true},
        {"A*B*C", "AxBxC", true},
        {"A*B*C", "AxxCxxB", false},
        {"A**C", "AC", true},
        {"PORT 127,0,0,1,*,*", "PORT 127,0,0,1,117,48", true},
        {"PORT 127,0,0,1,*,*", "PORT 10,0,0,1,117,48", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesPattern(c.pattern, c.line), c.matches)
            << "pattern \"" << c.pattern << "\" line \"" << c.line << "\"";
    }
}

TEST(FakeFtpServer, PlaysLoginScriptAndRecordsLines) {
    // Steps run in order. ExpectThenSend waits for a line matching its pattern and then sends its
    // reply.
    FakeFtpServer server({Send("220 hello\r\n"), ExpectThenSend("USER anonymous", "331 pw?\r\n"),
                          ExpectThenSend("PASS *", "230 in\r\n"), Expect("QUIT"),
                          Send("221 bye\r\n"), CloseConnection()});
    RawConnection client;
    ASSERT_TRUE(client.Connect(server.port()));
    EXPECT_EQ(client.ReadLine(), "220 hello");
    client.SendLine("USER anonymous");
    EXPECT_EQ(client.ReadLine(), "331 pw?");
    client.SendLine("PASS me@example.com");
    EXPECT_EQ(client.ReadLine(), "230 in");
    client.SendLine("QUIT");
    EXPECT_EQ(client.ReadLine(), "221 bye");
    // CloseConnection, the last step, ends the control connection after the goodbye.
    EXPECT_TRUE(client.WaitClosed(2000));

    // WaitFinished is true once every step has passed. Describe is printed only to explain a
    // failure.
    EXPECT_TRUE(server.WaitFinished(2000)) << server.Describe();
    EXPECT_EQ(server.Received(), (Lines{"USER anonymous", "PASS me@example.com", "QUIT"}));
    // Received drops the line ends, while RawReceived keeps the bytes exactly as sent.
    EXPECT_EQ(server.RawReceived(), "USER anonymous\r\nPASS me@example.com\r\nQUIT\r\n");
    EXPECT_TRUE(server.Errors().empty());
    EXPECT_EQ(server.Connections(), 1);
}

TEST(FakeFtpServer, MismatchFailsTheScriptAndClosesTheConnection) {
    FakeFtpServer server({Send("220 hello\r\n"), ExpectThenSend("USER anonymous", "331 pw?\r\n"),
                          Send("never sent\r\n")});
    RawConnection client;
    ASSERT_TRUE(client.Connect(server.port()));
    EXPECT_EQ(client.ReadLine(), "220 hello");
    client.SendLine("USER bob");
    // The rest of the script is skipped: no 331, no further line, just the close.
    EXPECT_EQ(client.ReadToEnd(2000), "");
    EXPECT_TRUE(client.WaitClosed(100));

    EXPECT_FALSE(server.WaitFinished(2000));
    const auto errors = server.Errors();
    ASSERT_EQ(errors.size(), 1u);
    // The mismatch is step 2, counting the greeting Send as step 1. The error names the step, the
    // expected pattern and the line that came instead.
    EXPECT_NE(errors[0].find("step 2"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("USER anonymous"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("USER bob"), std::string::npos) << errors[0];
    // The mismatched line is recorded all the same.
    EXPECT_EQ(server.Received(), Lines{"USER bob"});
}

TEST(FakeFtpServer, ReportsEachWayAStepCanFail) {
    struct Case {
        const char* name;
        std::vector<FakeStep> steps;
        bool clientCloses;
        const char* error;
    };
    // Each case ends in one error. The silent client times out; the client that hangs up is seen
    // as a close; ExpectClose fails when the client stays; AcceptNext fails when no second client
    // comes; AcceptData fails without an open data listener.
    const std::vector<Case> cases = {
        {"silent client", {Send("220 x\r\n"), Expect("USER *")}, false, "timed out"},
        {"client gone", {Send("220 x\r\n"), Expect("USER *")}, true, "closed the connection"},
        {"client stays", {Send("220 x\r\n"), ExpectClose()}, false, "kept the connection open"},
        {"client never reconnects",
         {Send("220 x\r\n"), CloseConnection(), AcceptNext()},
         false,
         "no new connection"},
        {"no data listener", {Send("220 x\r\n"), AcceptData()}, false, "OpenDataListener"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFtpServer server;
        // The 300 ms step timeout is set before Run starts the script, so a silent client fails
        // well inside the 3000 ms wait.
        server.SetStepTimeout(300);
        server.Run(c.steps);
        RawConnection client;
        ASSERT_TRUE(client.Connect(server.port()));
        // Read the greeting first, so the close cannot make the greeting itself fail.
        EXPECT_EQ(client.ReadLine(), "220 x");
        if (c.clientCloses) client.Close();
        EXPECT_FALSE(server.WaitFinished(3000));
        const auto errors = server.Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
}

TEST(FakeFtpServer, ExpectCloseAcceptsAClientThatHangsUp) {
    // ExpectClose passes when the client hangs up, and no line is recorded.
    FakeFtpServer server({Send("421 busy\r\n"), ExpectClose()});
    RawConnection client;
    ASSERT_TRUE(client.Connect(server.port()));
    EXPECT_EQ(client.ReadLine(), "421 busy");
    client.Close();
    EXPECT_TRUE(server.WaitFinished(2000)) << server.Describe();
    EXPECT_TRUE(server.Received().empty());
}

TEST(FakeFtpServer, SendsPartialLinesAndOddLineEndsByteForByte) {
    const std::string loneLf = "200 lone LF\n";
    const std::string loneCr = "200 lone CR\r200 same line\r\n";
    // The explicit length keeps the leading NUL byte, where a plain char-pointer constructor would
    // stop.
    const std::string junk("\x00\xff junk\r\n", 10);
    // The greeting is split across two sends with a pause between them, to show the client gets
    // the reply in pieces.
    FakeFtpServer server({Send("220-first\r\n220 sec"), Sleep(150), Send("ond\r\n"), Send(loneLf),
                          Send(loneCr), Send(junk), Expect("DONE")});
    RawConnection client;
    ASSERT_TRUE(client.Connect(server.port()));
    const auto started = std::chrono::steady_clock::now();
    auto reply = client.ReadReply();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->code, 220);
    EXPECT_EQ(reply->lines, (Lines{"220-first", "220 second"}));
    // The check waits for at least 100 ms against a 150 ms pause. That shows the reply waited for
    // its second part, with slack for timing.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(100));
    // ReadBytes takes an exact count, so the lone LF, the lone CR and the junk bytes come back
    // exactly as they were sent.
    EXPECT_EQ(client.ReadBytes(loneLf.size()), loneLf);
    EXPECT_EQ(client.ReadBytes(loneCr.size()), loneCr);
    EXPECT_EQ(client.ReadBytes(junk.size()), junk);
    client.SendLine("DONE");
    EXPECT_TRUE(server.WaitFinished(2000)) << server.Describe();
}

TEST(FakeFtpServer, JoinsLinesTheClientSendsInPiecesAndKeepsRawBytes) {
    FakeFtpServer server(
        {Send("220 x\r\n"), Expect("USER split"), Expect("PASS lf-only"), Expect("NOOP")});
    RawConnection client;
    ASSERT_TRUE(client.Connect(server.port()));
    ASSERT_TRUE(client.ReadLine());
    client.Send("US");
    // "US" alone ends no line, so nothing is recorded yet.
    EXPECT_FALSE(server.WaitForLines(1, 100));
    client.Send("ER split\r\nPASS lf-only\nNO");
    // One send completes the first line and carries a whole LF-ended line plus the start of a
    // third. That makes two lines, not three.
    EXPECT_TRUE(server.WaitForLines(2, 2000));
    client.Send("OP\r\n");
    EXPECT_TRUE(server.WaitFinished(2000)) << server.Describe();
    EXPECT_EQ(server.Received(), (Lines{"USER split", "PASS lf-only", "NOOP"}));
    EXPECT_EQ(server.RawReceived(), "USER split\r\nPASS lf-only\nNOOP\r\n");
}

TEST(FakeFtpServer, KeepsRecordingAfterTheScriptEnds) {
    FakeFtpServer server({Send("220 x\r\n")});
    RawConnection client;
    ASSERT_TRUE(client.Connect(server.port()));
    EXPECT_TRUE(server.WaitFinished(2000));
    client.SendLine("QUIT");
    client.Send("unterminated");
    client.Close();
    // Recording goes on after the script ends. On close, the unterminated text counts as a line.
    EXPECT_TRUE(server.WaitForLines(2, 2000));
    EXPECT_EQ(server.Received(), (Lines{"QUIT", "unterminated"}));
}

TEST(FakeFtpServer, AcceptsAReconnectingClient) {
    // CloseConnection followed by AcceptNext lets the same script greet a second client.
    FakeFtpServer server({Send("220 one\r\n"), ExpectThenSend("USER a", "421 try again\r\n"),
                          CloseConnection(), AcceptNext(), Send("220 two\r\n"),
                          ExpectThenSend("USER a", "331 ok\r\n")});
    RawConnection client;
    ASSERT_TRUE(client.Connect(server.port()));
    EXPECT_EQ(client.ReadLine(), "220 one");
    client.SendLine("USER a");
    EXPECT_EQ(client.ReadLine(), "421 try again");
    EXPECT_TRUE(client.WaitClosed(2000));

    ASSERT_TRUE(client.Connect(server.port()));
    EXPECT_EQ(client.ReadLine(), "220 two");
    client.SendLine("USER a");
    EXPECT_EQ(client.ReadLine(), "331 ok");
    EXPECT_TRUE(server.WaitFinished(2000)) << server.Describe();
    // Connections counts every accepted client, here the first and the reconnect.
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_EQ(server.Received(), (Lines{"USER a", "USER a"}));
}

TEST(FakeFtpServer, CarriesDataBothWays) {
    FakeFtpServer server;
    // The data listener is opened before Run, so the PASV reply in the script can carry its port.
    const auto dataPort = server.OpenDataListener();
    ASSERT_NE(dataPort, server.port());
    // The payload's explicit length of 12 keeps its leading NUL byte. SendData followed by
    // CloseData lets the client's ReadToEnd finish.
    server.Run({Send("220 x\r\n"), ExpectThenSend("PASV", PasvReply(dataPort)),
                ExpectThenSend("RETR a.bin", "150 here\r\n"), AcceptData(),
                SendData(std::string("\x00\r\n\xff payload", 12)), CloseData(),
                Send("226 sent\r\n"), ExpectThenSend("STOR b.bin", "150 go\r\n"), AcceptData(),
                ReceiveData(), Send("226 stored\r\n")});
    RawConnection control;
    ASSERT_TRUE(control.Connect(server.port()));
    ASSERT_TRUE(control.ReadLine());
    control.SendLine("PASV");
    // The port goes out as two bytes, high then low. For example, port 30000 gives 117 and 48,
    // since 117 * 256 + 48 = 30000.
    const int p1 = dataPort / 256, p2 = dataPort % 256;
    EXPECT_EQ(control.ReadLine(), "227 Entering Passive Mode (127,0,0,1," + std::to_string(p1) +
                                      "," + std::to_string(p2) + ").");

    control.SendLine("RETR a.bin");
    EXPECT_EQ(control.ReadLine(), "150 here");
    RawConnection data;
    ASSERT_TRUE(data.Connect(dataPort));
    EXPECT_EQ(data.ReadToEnd(2000), std::string("\x00\r\n\xff payload", 12));
    EXPECT_EQ(control.ReadLine(), "226 sent");

    control.SendLine("STOR b.bin");
    EXPECT_EQ(control.ReadLine(), "150 go");
    // The second AcceptData waits on the same data port. ReceiveData reads until the client
    // closes, and only then does the 226 go out.
    ASSERT_TRUE(data.Connect(dataPort));
    data.Send("uploaded\r\nbytes");
    data.Close();
    EXPECT_EQ(control.ReadLine(), "226 stored");
    EXPECT_TRUE(server.WaitFinished(2000)) << server.Describe();
    EXPECT_EQ(server.ReceivedData(), "uploaded\r\nbytes");
}

TEST(FakeFtpServer, AnswersFromATableAndServesReconnects) {
    FakeFtpServer server;
    // Entries are looked up by the line's verb regardless of case, so "user bob" gets the USER
    // reply. A reply without a line end still arrives as a whole line. The second argument is the
    // greeting.
    server.Answer({{"USER", "331 password please"},
                   {"PASS", "230 logged in\r\n"},
                   {"SYST", "215-two\r\n215 lines\r\n"}},
                  "220 table server\r\n");
    RawConnection client;
    ASSERT_TRUE(client.Connect(server.port()));
    EXPECT_EQ(client.ReadLine(), "220 table server");
    client.SendLine("user bob");
    EXPECT_EQ(client.ReadLine(), "331 password please");
    client.SendLine("PASS secret");
    EXPECT_EQ(client.ReadLine(), "230 logged in");
    client.SendLine("SYST");
    auto syst = client.ReadReply();
    ASSERT_TRUE(syst.has_value());
    EXPECT_EQ(syst->lines, (Lines{"215-two", "215 lines"}));
    client.SendLine("XYZZY now");
    // A verb not in the table gets the built-in 502 reply. QUIT gets 221 and a close.
    EXPECT_EQ(client.ReadLine(), "502 Command not implemented.");
    client.SendLine("QUIT");
    EXPECT_EQ(client.ReadLine(), "221 Goodbye.");
    EXPECT_TRUE(client.WaitClosed(2000));
    EXPECT_TRUE(server.WaitFinished(2000));

    // The table keeps answering new connections after a QUIT. Received collects the lines of both
    // connections.
    ASSERT_TRUE(client.Connect(server.port()));
    EXPECT_EQ(client.ReadLine(), "220 table server");
    client.SendLine("NOOP");
    EXPECT_EQ(client.ReadLine(), "502 Command not implemented.");
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_EQ(server.Received(),
              (Lines{"user bob", "PASS secret", "SYST", "XYZZY now", "QUIT", "NOOP"}));
}

TEST(FakeFtpServer, TableFallbackReplyAnswersUnknownVerbs) {
    FakeFtpServer server;
    // A "*" entry replaces the built-in 502, and a QUIT entry replaces the built-in goodbye. With
    // no greeting given, the default greeting is sent.
    server.Answer({{"*", "500 what?"}, {"QUIT", "221 later"}});
    RawConnection client;
    ASSERT_TRUE(client.Connect(server.port()));
    EXPECT_EQ(client.ReadLine(), "220 Fake FTP server ready.");
    client.SendLine("FEAT");
    EXPECT_EQ(client.ReadLine(), "500 what?");
    client.SendLine("QUIT");
    EXPECT_EQ(client.ReadLine(), "221 later");
}

TEST(FakeFtpServer, DestructionIsPromptWhateverTheThreadWaitsFor) {
    using namespace std::chrono;
    struct Case {
        const char* name;
        bool connect;
        std::vector<FakeStep> steps;
    };
    const std::vector<Case> cases = {
        {"waiting for the first client", false, {Send("220 x\r\n")}},
        {"waiting for a line", true, {Send("220 x\r\n"), Expect("USER *")}},
        {"sleeping", true, {Sleep(60000)}},
        {"after the script", true, {Send("220 x\r\n")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection client;
        const auto started = steady_clock::now();
        {
            FakeFtpServer server(c.steps);
            if (c.connect) {
                ASSERT_TRUE(client.Connect(server.port()));
                // The pause gives the server thread time to accept and reach the step this case is
                // about.
                std::this_thread::sleep_for(milliseconds(50));
            }
        }
        // Destruction must return quickly even while a 60-second Sleep is running.
        EXPECT_LT(steady_clock::now() - started, milliseconds(1000));
        if (c.connect) {
            // Destroying the server also closes the client's connection.
            EXPECT_TRUE(client.WaitClosed(1000));
        }
    }
    const auto started = steady_clock::now();
    { FakeFtpServer unused; }  // never run
    {
        FakeFtpServer answering;
        // Answer with an empty table still starts a server that has to stop promptly.
        answering.Answer({});
    }
    EXPECT_LT(steady_clock::now() - started, milliseconds(1000));
}

}  // namespace
}  // namespace quillon::test
