#pragma once
// A scripted FTP server inside the test process, for tests that check the exact bytes a client
// sends and how it copes with exactly the replies it gets.
//
// The server listens on 127.0.0.1 on a port of its own and runs on its own thread with blocking,
// poll-based sockets: the code under test runs its event loop on the test's thread, so the fake
// never waits for that thread. Either it plays a script, a list of steps run in order on the
// control connection (the first connection is accepted before the first step), or it answers every
// command from a table (Answer).
//
//     FakeFtpServer server;
//     const auto data = server.OpenDataListener();
//     server.Run({Send("220 hello\r\n"), ExpectThenSend("USER anonymous", "331 pw\r\n"),
//                 Expect("PASS *"), Send("230 in\r\n"),
//                 ExpectThenSend("PASV", PasvReply(data)), Expect("RETR a.txt"),
//                 Send("150 go\r\n"), AcceptData(), SendData("abc"), CloseData(),
//                 Send("226 done\r\n")});
//     ... drive the client at server.port() ...
//     EXPECT_TRUE(server.WaitFinished(5000)) << server.Describe();
//
// A step that fails (a line that does not match, a timeout, the client going away) is recorded in
// Errors(), the connections are closed so the client does not hang, and the rest of the script is
// skipped. After the last step the server keeps reading and recording lines until the client
// closes or the server is destroyed.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quillon::test {

struct FakeStep {
    enum class Kind {
        kSend,             // text: raw bytes, sent as they are
        kExpect,           // text: pattern for the next line; reply: sent after a match
        kExpectClose,      // the client closes the control connection, sending nothing more
        kSleep,            // ms
        kCloseConnection,  // the server closes the control connection
        kAcceptNext,       // closes the control connection if open, accepts the next one
        kAcceptData,       // accepts a connection on the data listener
        kSendData,         // text: bytes sent on the data connection
        kReceiveData,      // reads the data connection until the client closes it
        kCloseData,        // the server closes the data connection
        kResetData,        // the server drops the data connection with a reset
    };
    Kind kind;
    std::string text;
    std::string reply;
    int ms = 0;
};

// The steps of a script; `using namespace quillon::test::script;` in a test keeps them short.
namespace script {
FakeStep Send(std::string bytes);
// Waits for the next line (its CRLF or LF removed), records it and checks it against the pattern:
// "*" matches any run of characters, everything else itself ("USER *", "PASS", "*").
FakeStep Expect(std::string pattern);
FakeStep ExpectThenSend(std::string pattern, std::string reply);
FakeStep ExpectClose();
FakeStep Sleep(int ms);
FakeStep CloseConnection();
FakeStep AcceptNext();
FakeStep AcceptData();
FakeStep SendData(std::string bytes);
FakeStep ReceiveData();
FakeStep CloseData();
FakeStep ResetData();
}  // namespace script

// "227 Entering Passive Mode (127,0,0,1,p1,p2).\r\n" for a port of 127.0.0.1.
std::string PasvReply(std::uint16_t port);
// A loopback port with nothing listening on it: connections to it are refused.
std::uint16_t RefusingLoopbackPort();
// The pattern rule of Expect.
bool MatchesPattern(std::string_view pattern, std::string_view line);

class FakeFtpServer {
  public:
    // Listens at once; nothing is accepted until Run or Answer.
    FakeFtpServer();
    explicit FakeFtpServer(std::vector<FakeStep> steps);
    // Stops the thread and closes every socket promptly, whatever the client is doing.
    ~FakeFtpServer();
    FakeFtpServer(const FakeFtpServer&) = delete;
    FakeFtpServer& operator=(const FakeFtpServer&) = delete;

    std::uint16_t port() const { return port_; }

    // Before Run: a second listener for data connections (the port a PASV reply names).
    std::uint16_t OpenDataListener();
    // Before Run or Answer: how long one step may wait for the client (default 10 s).
    void SetStepTimeout(int ms) { stepTimeoutMs_ = ms; }

    // Starts playing the script; call once.
    void Run(std::vector<FakeStep> steps);
    // Instead of a script: greets each connection, records every line and answers it with the reply
    // for its verb (the first word, upper-cased), or the reply for "*", or "502 Command not
    // implemented.". A reply without a line end gets "\r\n". QUIT closes the connection after its
    // reply ("221 Goodbye." unless given). Connections are served one after another.
    void Answer(std::map<std::string, std::string> replies,
                std::string greeting = "220 Fake FTP server ready.\r\n");

    // Every line received on control connections, in order, without line ends.
    std::vector<std::string> Received() const;
    // The exact bytes received on control connections.
    std::string RawReceived() const;
    // The bytes ReceiveData steps read.
    std::string ReceivedData() const;
    std::vector<std::string> Errors() const;
    // Control connections accepted so far.
    int Connections() const;
    // Errors and received lines in one text, for assertion messages.
    std::string Describe() const;

    // True once the script has run to its end without an error; false as soon as a step fails or
    // the time is up. In Answer mode: true once a client has closed or quit a connection.
    bool WaitFinished(int timeoutMs);
    // True once at least `count` lines have been received.
    bool WaitForLines(std::size_t count, int timeoutMs);

  private:
    using Clock = std::chrono::steady_clock;
    enum class Wait { kReady, kTimeout, kStopped };
    enum class Read { kLine, kClosed, kTimeout, kStopped, kError };

    void PlayScript(std::vector<FakeStep> steps);
    void ServeAnswers(std::map<std::string, std::string> replies, std::string greeting);
    // Empty when the step succeeded, else what went wrong.
    std::string Execute(const FakeStep& step);

    Wait WaitFor(int fd, short events, Clock::time_point deadline);
    Clock::time_point Deadline() const;
    bool AcceptControl(Clock::time_point deadline);
    Read ReadLine(std::string& line, Clock::time_point deadline);
    std::string SendAll(int fd, std::string_view bytes, Clock::time_point deadline);
    void CloseControl();
    void CloseDataConnection();
    void Record(std::string line);
    void Fail(std::size_t stepIndex, const FakeStep& step, const std::string& what);
    void MarkDone(bool success);

    int listenFd_ = -1;
    int dataListenFd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::uint16_t port_ = 0;
    int stepTimeoutMs_ = 10000;

    // Owned by the server thread once it runs.
    int controlFd_ = -1;
    int dataFd_ = -1;
    std::string pending_;  // bytes of a line not yet complete

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> received_;
    std::string raw_;
    std::string data_;
    std::vector<std::string> errors_;
    int connections_ = 0;
    bool done_ = false;
    bool succeeded_ = false;

    std::thread thread_;
};

}  // namespace quillon::test
