#pragma once
// The real FTP servers and proxies that scripts/test-servers starts on loopback, and the rule for
// tests that need them: without the server the test is skipped with a clear message, unless
// QUILLON_REQUIRE_SERVERS=1 is set (scripts/test sets it), in which case it fails, so a run in CI
// can never pass by skipping them silently.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quillon::test {

struct TestServer {
    std::string name;  // "vsftpd", "pure-ftpd", "proftpd", "pyftpdlib", "socks4", "ftp-proxy"
    std::string host;  // "127.0.0.1"
    std::uint16_t port = 0;
    std::string user;
    std::string password;
};

const TestServer& Vsftpd();
const TestServer& PureFtpd();
const TestServer& Proftpd();
const TestServer& Pyftpdlib();  // user "ok"; the fault users share its password
const TestServer& Socks4Proxy();
const TestServer& FtpProxy();  // logins "user@host:port" to reach the servers above
// The four FTP servers, for tests that run against each.
const std::vector<TestServer>& RealFtpServers();

// True when something accepts TCP connections on the server's port.
bool IsListening(const TestServer& server);
bool ServersRequired();

// The run folder of scripts/test-servers, holding each server's root ("root/<name>"); the fixture
// tree in every root is the same.
std::string ServersDirectory();

}  // namespace quillon::test

// Skips (or, when servers are required, fails) the current test unless the server is up.
#define QUILLON_REQUIRE_SERVER(server)                                                           \
    do {                                                                                         \
        if (!::quillon::test::IsListening(server)) {                                             \
            if (::quillon::test::ServersRequired()) {                                            \
                FAIL() << "test server " << (server).name << " is not listening on port "        \
                       << (server).port << " (QUILLON_REQUIRE_SERVERS=1)";                       \
            }                                                                                    \
            GTEST_SKIP() << "test server " << (server).name << " is not running; start it with " \
                         << "scripts/test-servers start";                                        \
        }                                                                                        \
    } while (0)
