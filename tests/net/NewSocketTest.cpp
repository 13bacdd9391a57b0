/*
 * Exercises TCustomQuillSocket against real loopback peers, with a PollEventLoop driving the
 * client side. Peer runs a blocking conversation for one accepted connection on its own thread.
 * Recorder hooks every socket callback into counters and lists that the tests' wait conditions
 * read. The SocketTest fixture runs the loop only inside Wait, so socket events are delivered only
 * while a test waits. The tests cover host lookup, line splitting and its limit, error codes and
 * their texts, timeouts, streaming files out and in at an offset, listening and accepting, and a
 * SOCKS 4 handshake with its recovery.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/NewSocket.h"
#include "net/SocketErrorText.h"
#include "platform/PollEventLoop.h"
#include "support/TempDir.h"

namespace quillon::test {
namespace {

// A blocking peer on its own thread: listens on an ephemeral loopback port, accepts one
// connection and runs the given conversation on it.
class Peer {
  public:
    // The listener is bound to an ephemeral loopback port with a backlog of 1, and the port is
    // read back with getsockname, so the test can connect before the thread has reached accept.
    explicit Peer(std::function<void(int fd)> conversation) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 1);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, conversation] {
            int fd = accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            // Stored atomically because the destructor reads it from the test's thread to cut a
            // conversation short.
            connection_ = fd;
            conversation(fd);
            close(fd);
        });
    }
    // Ends a conversation still waiting for the client, so a failed test cannot hang here.
    ~Peer() {
        // Shutting down the accepted connection makes a blocked recv in the conversation return 0.
        // Shutting down the listener covers the case where the client never connected and accept
        // is still waiting. Only then is join safe.
        int fd = connection_.load();
        if (fd >= 0) shutdown(fd, SHUT_RDWR);
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    std::uint16_t port() const { return port_; }

  private:
    int listener_;
    std::atomic<int> connection_{-1};
    std::uint16_t port_ = 0;
    std::thread thread_;
};

// MSG_NOSIGNAL keeps a peer that has already closed from raising SIGPIPE. Any error or zero-byte
// send ends the loop quietly, leaving the rest unsent.
void SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

// Reads until end of stream, an error, or until at least limit bytes are held. One read can bring
// up to 65536 bytes, so the result can pass the limit when the sender has sent more.
std::string ReceiveAll(int fd, size_t limit = SIZE_MAX) {
    std::string data;
    char buffer[65536];
    while (data.size() < limit) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        data.append(buffer, static_cast<size_t>(n));
    }
    return data;
}

// Records every event of a socket.
struct Recorder {
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, int>> errors;
    std::vector<std::string> resolved;
    int connects = 0, closes = 0, timeouts = 0, transfersDone = 0;
    std::int64_t progress = 0;

    // Every handler captures this Recorder, so it must outlive the socket's use. Reassigning the
    // Recorder keeps the same address.
    void Attach(TCustomQuillSocket& s) {
        s.OnLine = [this](const std::string& line) { lines.push_back(line); };
        s.OnError = [this](const std::string& m, int code) { errors.emplace_back(m, code); };
        s.OnResolved = [this](const std::string& a, bool, const std::string&) {
            resolved.push_back(a);
        };
        s.OnConnect = [this](int) { ++connects; };
        s.OnClose = [this] { ++closes; };
        s.OnTimeout = [this] { ++timeouts; };
        s.OnTransferDone = [this] { ++transfersDone; };
        s.OnProgress = [this](std::int32_t n) { progress += n; };
    }
};

class SocketTest : public ::testing::Test {
  protected:
    // loop is declared before sock, so the socket is built on a constructed loop and destroyed
    // before it.
    PollEventLoop loop;
    TCustomQuillSocket sock{loop};
    Recorder events;
    void SetUp() override { events.Attach(sock); }
    // Runs the loop until done returns true or ms milliseconds pass, and returns whether done
    // became true.
    bool Wait(const std::function<bool()>& done, std::uint32_t ms = 5000) {
        return loop.RunUntil(done, ms);
    }
};

TEST_F(SocketTest, ConnectWithoutPortOrHostDoesNothing) {
    sock.Host = "127.0.0.1";
    sock.Port = 0;
    sock.Connect();
    sock.Host = "";
    sock.Port = 21;
    sock.Connect();
    EXPECT_FALSE(sock.Connecting);
    // A condition that never holds makes this a plain 50 ms run of the loop, giving any late event
    // time to arrive. None may arrive, since neither call started a connection.
    EXPECT_FALSE(Wait([] { return false; }, 50));
    EXPECT_EQ(events.connects + events.errors.size() + events.resolved.size(), 0u);
}

TEST_F(SocketTest, DottedAddressSkipsLookupAndNameResolvesOnce) {
    Peer first([](int fd) { ReceiveAll(fd); });
    sock.Host = "127.0.0.1";
    sock.Port = first.port();
    sock.Connect();
    EXPECT_TRUE(sock.Connecting);
    // A dotted address is used as it is, so OnResolved is never raised.
    ASSERT_TRUE(Wait([&] { return events.connects == 1; }));
    EXPECT_FALSE(sock.Connecting);
    EXPECT_TRUE(events.resolved.empty());
    EXPECT_EQ(sock.LocalAddress(), "127.0.0.1");
    EXPECT_GT(sock.LocalPort(), 0);
    sock.Disconnect();

    Peer second([](int fd) { ReceiveAll(fd); });
    // A name is looked up once. The result is reported through OnResolved and replaces Host.
    sock.Host = "localhost";
    sock.Port = second.port();
    sock.Connect();
    ASSERT_TRUE(Wait([&] { return events.connects == 2; }));
    EXPECT_EQ(events.resolved, (std::vector<std::string>{"127.0.0.1"}));
    EXPECT_EQ(sock.Host, "127.0.0.1");
    sock.Disconnect();
    // After Disconnect the local address is still reported, but the local port reads -1.
    EXPECT_EQ(sock.LocalAddress(), "127.0.0.1");
    EXPECT_EQ(sock.LocalPort(), -1);
}

TEST_F(SocketTest, LinesEndAtLineFeedsOnly) {
    Peer peer([](int fd) {
        // Only line feeds end lines: a trailing carriage return is dropped ("220 first\r\n" gives
        // "220 first"), while a lone carriage return inside a line stays. The sleeps split the
        // data over several reads, so "split " must be joined with the next read, and "\r\n\r\n"
        // yields one empty line.
        SendAll(fd, "220 first\r\n230 second\nmiddle\rcr stays\r\n");
        usleep(20000);
        SendAll(fd, "split ");
        usleep(20000);
        SendAll(fd, "across reads\r\n\r\nunterminated tail");
        ReceiveAll(fd);
    });
    sock.Host = "127.0.0.1";
    sock.Port = peer.port();
    sock.Connect();
    ASSERT_TRUE(Wait([&] { return events.lines.size() == 5; }));
    EXPECT_EQ(events.lines, (std::vector<std::string>{"220 first", "230 second", "middle\rcr stays",
                                                      "split across reads", ""}));
    // Bytes after the last line feed wait in LineBuffer until more data arrives.
    ASSERT_TRUE(Wait([&] { return sock.LineBuffer == "unterminated tail"; }));
    sock.Disconnect();
    EXPECT_EQ(events.lines.size(), 5u) << "an unterminated tail is never delivered";
}

TEST_F(SocketTest, EndlessLineIsCutOffWithAnError) {
    // 1 << 20 bytes (1048576) with no line feed: the client has to give up, report kLineTooLong
    // with its text, disconnect and drop the buffered bytes, having delivered no line.
    Peer peer([](int fd) { SendAll(fd, std::string(1 << 20, 'x')); });
    sock.Host = "127.0.0.1";
    sock.Port = peer.port();
    sock.Connect();
    ASSERT_TRUE(Wait([&] { return !events.errors.empty(); }));
    EXPECT_EQ(events.errors[0].second, kLineTooLong);
    EXPECT_EQ(events.errors[0].first, "ReadLines: 信息太长");
    EXPECT_FALSE(sock.Connected());
    EXPECT_TRUE(sock.LineBuffer.empty());
    EXPECT_TRUE(events.lines.empty());
}

TEST_F(SocketTest, RefusedConnectionReportsItsText) {
    // Bound but never listening, then closed, so a connect to this port is refused at once. The
    // refusal arrives as code 10061 with its text after the "SocketMsgProc: " prefix, and
    // OnConnect is never raised.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);  // the port is now closed

    sock.Host = "127.0.0.1";
    sock.Port = ntohs(address.sin_port);
    sock.Connect();
    ASSERT_TRUE(Wait([&] { return !events.errors.empty(); }));
    EXPECT_EQ(events.errors[0].second, 10061);
    EXPECT_EQ(events.errors[0].first, "SocketMsgProc: 连接被拒绝");
    EXPECT_FALSE(sock.Connected());
    EXPECT_FALSE(sock.Connecting);
    EXPECT_EQ(events.connects, 0);
}

TEST_F(SocketTest, UnknownHostFailsTheLookup) {
    // Names under .invalid are reserved and never resolve. Either of two lookup codes is accepted,
    // and rfind(…, 0) == 0 checks only that the text starts with "HostResolved: ".
    sock.Host = "no-such-host.invalid";
    sock.Port = 21;
    sock.Connect();
    ASSERT_TRUE(Wait([&] { return !events.errors.empty(); }));
    EXPECT_TRUE(events.errors[0].second == 11001 || events.errors[0].second == 11002);
    EXPECT_EQ(events.errors[0].first.rfind("HostResolved: ", 0), 0u);
    EXPECT_FALSE(sock.Connecting);
}

TEST_F(SocketTest, TimeoutCountsWholeSecondsWithoutEvents) {
    Peer peer([](int fd) { ReceiveAll(fd); });
    sock.Host = "127.0.0.1";
    sock.Port = peer.port();
    sock.Connect();
    ASSERT_TRUE(Wait([&] { return events.connects == 1; }));

    // With Timeout at 0, StartTimeout arms nothing, and no timeout may fire in 1300 ms. With 1
    // second, exactly one must fire within 3000 ms.
    sock.Timeout = 0;
    sock.StartTimeout();
    EXPECT_FALSE(Wait([&] { return events.timeouts > 0; }, 1300));

    sock.Timeout = 1;
    sock.StartTimeout();
    ASSERT_TRUE(Wait([&] { return events.timeouts > 0; }, 3000));
    EXPECT_EQ(events.timeouts, 1);
    EXPECT_FALSE(sock.Connected()) << "a timeout disconnects";
}

TEST_F(SocketTest, SendsAFileInChunksAndClosesAtTheEnd) {
    TempDir dir;
    std::string data;
    // Three million bytes of the repeating pattern i * 7 % 251. Starting at offset 1000, the peer
    // must get exactly the last 2999000 bytes, with OnProgress adding up to the same count.
    for (int i = 0; i < 3'000'000; ++i) data.push_back(static_cast<char>(i * 7 % 251));
    std::string path = dir.Write("up.bin", data);
    std::string received;
    std::atomic<bool> done{false};
    Peer peer([&](int fd) {
        usleep(100000);  // let the client run into a full socket buffer first
        received = ReceiveAll(fd);
        done = true;
    });
    sock.Host = "127.0.0.1";
    sock.Port = peer.port();
    sock.ReceiveMode = rmStream;
    sock.Connect();
    ASSERT_TRUE(Wait([&] { return events.connects == 1; }));
    ASSERT_TRUE(sock.BeginSendFile(path, 1000));
    // Refused while the first send is still in progress.
    EXPECT_FALSE(sock.BeginSendFile(path, 0)) << "one send file at a time";
    ASSERT_TRUE(Wait([&] { return done.load(); }, 20000));
    EXPECT_EQ(received.size(), data.size() - 1000);
    EXPECT_TRUE(received == data.substr(1000));
    EXPECT_EQ(events.progress, static_cast<std::int64_t>(data.size() - 1000));
    EXPECT_EQ(events.transfersDone, 1);
    // Reaching the end of the file raises OnTransferDone once and closes the connection, which is
    // what ends the peer's ReceiveAll.
    EXPECT_FALSE(sock.Connected());
}

TEST_F(SocketTest, ALargeUploadReturnsToTheLoopBetweenChunks) {
    TempDir dir;
    // 16 << 20 is 16777216 bytes, with a send buffer asked for at 64 << 20. SO_SNDBUFFORCE needs
    // privileges, so plain SO_SNDBUF is the fallback, which the kernel may cap.
    const size_t size = 16u << 20;
    std::string path = dir.Write("large", std::string(size, 'q'));
    std::atomic<size_t> received{0};
    Peer peer([&](int fd) { received = ReceiveAll(fd).size(); });
    sock.Host = "127.0.0.1";
    sock.Port = peer.port();
    sock.ReceiveMode = rmStream;
    sock.Connect();
    ASSERT_TRUE(Wait([&] { return events.connects == 1; }));
    // Room for the whole file in the socket, so sending never has to wait for the peer: only the
    // socket's own limit per event can hand control back to the loop.
    int room = 64 << 20;
    if (setsockopt(sock.Handle(), SOL_SOCKET, SO_SNDBUFFORCE, &room, sizeof room) != 0)
        setsockopt(sock.Handle(), SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    ASSERT_TRUE(sock.BeginSendFile(path, 0));
    // BeginSendFile returns before the loop runs, so any progress counted by now was sent inside
    // the call. At most 1 << 20 (1048576) bytes may have gone out that way.
    EXPECT_LE(events.progress, 1 << 20) << "sent in one go before the loop ran again";
    ASSERT_TRUE(Wait([&] { return received.load() == size; }, 20000));
    EXPECT_EQ(events.progress, static_cast<std::int64_t>(size));
}

TEST_F(SocketTest, EmptyFileClosesAtOnce) {
    TempDir dir;
    std::string path = dir.Write("empty", "");
    std::atomic<bool> eof{false};
    Peer peer([&](int fd) { eof = ReceiveAll(fd).empty(); });
    sock.Host = "127.0.0.1";
    sock.Port = peer.port();
    sock.ReceiveMode = rmStream;
    sock.Connect();
    ASSERT_TRUE(Wait([&] { return events.connects == 1; }));
    // An empty file completes inside the call: OnTransferDone has fired and the socket is closed
    // before the loop runs again.
    ASSERT_TRUE(sock.BeginSendFile(path, 0));
    EXPECT_EQ(events.transfersDone, 1);
    EXPECT_FALSE(sock.Connected());
    // Refused both on a closed socket and for a file that does not exist.
    EXPECT_FALSE(sock.BeginSendFile(path, 0)) << "refused on a closed socket";
    EXPECT_FALSE(sock.BeginSendFile(dir.File("missing"), 0));
}

TEST_F(SocketTest, ReceivesStraightToAFileAtAnOffset) {
    TempDir dir;
    std::string payload(2'500'000, '\0');
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i % 253);
    std::string path = dir.Write("down.bin", "KEEP-THIS-PREFIX-AND-MORE");
    Peer peer([&](int fd) { SendAll(fd, payload); });
    sock.Host = "127.0.0.1";
    sock.Port = peer.port();
    sock.ReceiveMode = rmStream;
    // Replaces the Recorder's close handler so the socket disconnects when the peer ends the
    // stream. The closes counter is still kept for the wait below.
    sock.OnClose = [&] {
        ++events.closes;
        sock.Disconnect();
    };
    sock.Connect();
    ASSERT_TRUE(Wait([&] { return events.connects == 1; }));
    usleep(50000);  // data waits in the socket until a file is open
    // Offset 9 keeps "KEEP-THIS" from the existing file, and the payload is written from byte 9,
    // so the file holds 9 + 2500000 bytes. The bytes that arrived before this call must land in
    // the file too.
    ASSERT_TRUE(sock.BeginReceiveFile(path, 9));
    ASSERT_TRUE(Wait([&] { return events.closes == 1; }, 20000));
    EXPECT_EQ(events.transfersDone, 1);
    EXPECT_EQ(events.progress, static_cast<std::int64_t>(payload.size()));
    std::string written = dir.Read("down.bin");
    ASSERT_EQ(written.size(), 9 + payload.size());
    EXPECT_EQ(written.substr(0, 9), "KEEP-THIS");
    EXPECT_TRUE(written.substr(9) == payload);
}

TEST_F(SocketTest, DisconnectFromCloseHandlerDeliversRemainingLines) {
    Peer peer([](int fd) {
        SendAll(fd, "221 Goodbye.\r\n");
        // A half-close after the last reply: the line has to be delivered even though the close
        // handler disconnects the socket.
        shutdown(fd, SHUT_WR);
    });
    sock.OnClose = [&] {
        ++events.closes;
        sock.Disconnect();
    };
    sock.Host = "127.0.0.1";
    sock.Port = peer.port();
    sock.Connect();
    ASSERT_TRUE(Wait([&] { return events.closes == 1; }));
    EXPECT_EQ(events.lines, (std::vector<std::string>{"221 Goodbye."}));
    EXPECT_FALSE(sock.Connected());
}

TEST_F(SocketTest, ListensAndAccepts) {
    TCustomQuillSocket listener(loop);
    listener.Host = "127.0.0.1";
    listener.Port = 0;
    // Port 0 lets the system choose the port, which LocalPort then reports. A second Listen on an
    // open socket is refused.
    ASSERT_TRUE(listener.Listen());
    EXPECT_FALSE(listener.Listen()) << "already open";
    TCustomQuillSocket accepted(loop);
    Recorder acceptedEvents;
    acceptedEvents.Attach(accepted);
    bool gotAccept = false;
    // The accept goes into a separate socket, and the listener is closed at once, so it serves
    // only this one connection.
    listener.OnAccept = [&](int) {
        gotAccept = accepted.Accept(listener);
        listener.Disconnect();
    };
    sock.Host = "127.0.0.1";
    sock.Port = static_cast<std::uint16_t>(listener.LocalPort());
    sock.Connect();
    ASSERT_TRUE(Wait([&] { return gotAccept && events.connects == 1; }));
    EXPECT_EQ(accepted.Host, "127.0.0.1");
    // The accepted socket's Host and Port describe the remote end, which is the client's local
    // address and port.
    EXPECT_EQ(accepted.Port, sock.LocalPort());
    ASSERT_TRUE(sock.SendLine("PORT 127,0,0,1,1,2"));
    ASSERT_TRUE(Wait([&] { return acceptedEvents.lines.size() == 1; }));
    EXPECT_EQ(acceptedEvents.lines[0], "PORT 127,0,0,1,1,2");
}

TEST_F(SocketTest, ListenOnABusyPortFails) {
    TCustomQuillSocket first(loop), second(loop);
    first.Host = "127.0.0.1";
    ASSERT_TRUE(first.Listen());
    Recorder secondEvents;
    secondEvents.Attach(second);
    second.Host = "127.0.0.1";
    // Binding the port first is listening on must fail, raising exactly one error with the
    // "Listen[2]: " prefix and leaving the socket unconnected.
    second.Port = static_cast<std::uint16_t>(first.LocalPort());
    EXPECT_FALSE(second.Listen());
    ASSERT_EQ(secondEvents.errors.size(), 1u);
    EXPECT_EQ(secondEvents.errors[0].first, "Listen[2]: 地址已使用");
    EXPECT_FALSE(second.Connected());
}

// A SOCKS 4 proxy of the test's own: checks the request bytes and answers with the given code.
void SocksConversation(int fd, unsigned char code, std::string& request) {
    // The client sends exactly 9 bytes here, so the limit of 9 ends the read on the request alone.
    // The 8-byte reply carries the code in its second byte. Only code 90, the one used by the
    // granted test, is followed by a greeting line.
    request = ReceiveAll(fd, 9);
    unsigned char reply[8] = {0, code, 0, 0, 0, 0, 0, 0};
    SendAll(fd, std::string(reinterpret_cast<char*>(reply), 8));
    if (code == 90) SendAll(fd, "220 through the proxy\r\n");
    ReceiveAll(fd);
}

TEST_F(SocketTest, Socks4RequestAndGrantedReply) {
    std::string request;
    Peer proxy([&](int fd) { SocksConversation(fd, 90, request); });
    sock.Host = "127.0.0.1";
    sock.Port = proxy.port();
    // SocksVersion 1 makes the connection go through the proxy at Host:Port, with the target given
    // by SocksTargetHost and SocksPort. The request is then checked byte for byte.
    sock.SocksVersion = 1;
    sock.SocksTargetHost = "10.1.2.3";
    sock.SocksPort = 2121;
    sock.Connect();
    ASSERT_TRUE(Wait([&] { return events.lines.size() == 1; }));
    EXPECT_EQ(request, std::string("\x04\x01\x08\x49\x0a\x01\x02\x03\x00", 9));
    EXPECT_EQ(events.lines[0], "220 through the proxy");
    // After the handshake the socket is back in line mode with nothing pending, so the greeting
    // arrives as an ordinary line.
    EXPECT_EQ(sock.ReceiveMode, rmLines);
    EXPECT_FALSE(sock.SocksPending);
    EXPECT_TRUE(events.errors.empty());
}

TEST_F(SocketTest, Socks4RefusalClosesWithCode1027) {
    std::string request;
    Peer proxy([&](int fd) { SocksConversation(fd, 91, request); });
    sock.Host = "127.0.0.1";
    sock.Port = proxy.port();
    sock.SocksVersion = 1;
    sock.SocksTargetHost = "localhost";  // resolved here: SOCKS 4 carries an address
    sock.SocksPort = 21;
    sock.Connect();
    ASSERT_TRUE(Wait([&] { return !events.errors.empty(); }));
    EXPECT_EQ(events.errors[0].first, "ReadSocks: 代理服务器不能连接到远程主机");
    // The refusal is reported as error 1027 with its text, and the socket is closed.
    EXPECT_EQ(events.errors[0].second, 1027);
    EXPECT_FALSE(sock.Connected());
    EXPECT_EQ(request.substr(4, 4), std::string("\x7f\x00\x00\x01", 4));
}

TEST_F(SocketTest, ProxyConnectionsReportConnectOnlyOnceTheProxyHasReachedTheTarget) {
    std::string request;
    Peer proxy([&](int fd) { SocksConversation(fd, 91, request); });
    sock.Host = "127.0.0.1";
    sock.Port = proxy.port();
    sock.SocksVersion = 1;
    sock.SocksTargetHost = "127.0.0.1";
    sock.SocksPort = 21;
    sock.Connect();
    ASSERT_TRUE(Wait([&] { return !events.errors.empty(); }));
    EXPECT_EQ(events.connects, 0) << "a refused proxy request is no connection";
}

TEST_F(SocketTest, AnInterruptedProxyHandshakeLeavesTheNextConnectionInLineMode) {
    // Each round stops a handshake halfway, once by a 1-second timeout and once by Disconnect. The
    // next direct connection must then read its greeting as a line, with no error.
    for (bool byTimeout : {true, false}) {
        SCOPED_TRACE(byTimeout ? "timeout" : "disconnect");
        // Clears the events of the previous round.
        events = Recorder{};
        events.Attach(sock);
        std::atomic<bool> requestSeen{false};
        // A proxy that takes the request and never answers.
        Peer silentProxy([&](int fd) {
            ReceiveAll(fd, 9);
            requestSeen = true;
            ReceiveAll(fd);
        });
        sock.Host = "127.0.0.1";
        sock.Port = silentProxy.port();
        sock.SocksVersion = 1;
        sock.SocksTargetHost = "127.0.0.1";
        sock.SocksPort = 21;
        sock.Timeout = 1;
        sock.Connect();
        if (byTimeout) {
            ASSERT_TRUE(Wait([&] { return events.timeouts == 1; }));
        } else {
            ASSERT_TRUE(Wait([&] { return requestSeen.load(); }));
            sock.Disconnect();
        }

        Peer server([](int fd) {
            SendAll(fd, "220 direct\r\n");
            ReceiveAll(fd);
        });
        sock.Port = server.port();
        sock.SocksVersion = 0;
        sock.Connect();
        ASSERT_TRUE(Wait([&] { return !events.lines.empty() || !events.errors.empty(); }));
        // gtest builds the streamed message only when the check fails, so errors[0] is read only
        // when it exists.
        EXPECT_TRUE(events.errors.empty()) << events.errors[0].first;
        EXPECT_EQ(events.lines, std::vector<std::string>{"220 direct"});
        sock.Disconnect();
    }
}

// The using-declaration makes the protected SocketError callable from the test. The constructors
// are inherited unchanged.
class ExposedSocket : public TCustomQuillSocket {
  public:
    using TCustomQuillSocket::SocketError;
    using TCustomQuillSocket::TCustomQuillSocket;
};

TEST(SocketErrorPath, IgnoredCodesNeverReachTheOwner) {
    PollEventLoop loop;
    ExposedSocket sock(loop);
    std::vector<int> codes;
    sock.OnError = [&](const std::string&, int code) { codes.push_back(code); };
    // Codes 0, 10035 and 10038 are filtered out before OnError. 10054 is passed on.
    for (int code : {0, 10035, 10038}) sock.SocketError(code, true, "X");
    EXPECT_TRUE(codes.empty());
    sock.SocketError(10054, false, "X");
    EXPECT_EQ(codes, std::vector<int>{10054});
}

TEST(SocketErrorText, TableAndFallback) {
    EXPECT_EQ(SocketErrorText(0), "没有错误");
    EXPECT_EQ(SocketErrorText(10061), "连接被拒绝");
    EXPECT_EQ(SocketErrorText(11004), "没有数");
    EXPECT_EQ(SocketErrorText(1027), "代理服务器不能连接到远程主机");
    // A code missing from the table gets the fallback text.
    EXPECT_EQ(SocketErrorText(12345), "未知或无法证实的错误");
}

TEST(CanOpenFile, ExistingFilesOnly) {
    TempDir dir;
    std::string path = dir.Write("f", "x");
    // Both values of the second argument give true for an existing file and false for a missing
    // one.
    EXPECT_TRUE(TCustomQuillSocket::CanOpenFile(path, 0));
    EXPECT_TRUE(TCustomQuillSocket::CanOpenFile(path, 1));
    EXPECT_FALSE(TCustomQuillSocket::CanOpenFile(dir.File("missing"), 0));
    EXPECT_FALSE(TCustomQuillSocket::CanOpenFile(dir.File("missing"), 1));
}

}  // namespace
}  // namespace quillon::test
