/*
 * Reads from the real vsftpd through the socket class alone, with a poll event loop that each test
 * runs until a callback has recorded what it waits for. One test checks the 220 greeting and the
 * 221 reply to QUIT, first directly and then through the SOCKS 4 proxy. The other asks the proxy
 * for a closed loopback port and checks the error code it reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/NewSocket.h"
#include "platform/PollEventLoop.h"
#include "support/TestServers.h"

namespace quillon::test {
namespace {

// The greeting of the real vsftpd, read directly and through the real SOCKS 4 proxy.
TEST(RealServerSocket, BannerDirectAndThroughSocks4) {
    QUILLON_REQUIRE_SERVER(Vsftpd());
    QUILLON_REQUIRE_SERVER(Socks4Proxy());
    // Each pass makes a fresh loop and socket, so nothing from the direct connection carries into
    // the proxied one.
    for (bool viaProxy : {false, true}) {
        PollEventLoop loop;
        TCustomQuillSocket sock(loop);
        std::vector<std::string> lines;
        std::vector<std::string> errors;
        sock.OnLine = [&](const std::string& line) { lines.push_back(line); };
        sock.OnError = [&](const std::string& message, int) { errors.push_back(message); };
        if (viaProxy) {
            sock.Host = Socks4Proxy().host;
            sock.Port = Socks4Proxy().port;
            // With SocksVersion 1, Host and Port name the proxy and the two Socks fields name the
            // server it should reach.
            sock.SocksVersion = 1;
            sock.SocksTargetHost = Vsftpd().host;
            sock.SocksPort = Vsftpd().port;
        } else {
            sock.Host = Vsftpd().host;
            sock.Port = Vsftpd().port;
        }
        sock.Connect();
        ASSERT_TRUE(loop.RunUntil([&] { return !lines.empty() || !errors.empty(); }, 10000));
        // errors[0] in the message is only evaluated when the assertion fails, which is when
        // errors is not empty.
        ASSERT_TRUE(errors.empty()) << errors[0];
        EXPECT_EQ(lines[0].rfind("220 ", 0), 0u) << lines[0];
        ASSERT_TRUE(sock.SendLine("QUIT"));
        ASSERT_TRUE(loop.RunUntil([&] { return lines.size() >= 2; }, 10000));
        EXPECT_EQ(lines[1].substr(0, 3), "221");
    }
}

// dante refuses destinations outside loopback; the refusal arrives as code 1027.
TEST(RealServerSocket, Socks4ProxyRefusalIsReported) {
    QUILLON_REQUIRE_SERVER(Socks4Proxy());
    PollEventLoop loop;
    TCustomQuillSocket sock(loop);
    std::vector<int> codes;
    sock.OnError = [&](const std::string&, int code) { codes.push_back(code); };
    sock.Host = Socks4Proxy().host;
    sock.Port = Socks4Proxy().port;
    sock.SocksVersion = 1;
    sock.SocksTargetHost = "127.0.0.1";
    sock.SocksPort = 1;  // nothing listens there
    sock.Connect();
    ASSERT_TRUE(loop.RunUntil([&] { return !codes.empty(); }, 10000));
    EXPECT_EQ(codes[0], 1027);
    EXPECT_FALSE(sock.Connected());
}

}  // namespace
}  // namespace quillon::test
