#pragma once
// The real FTP servers and proxies that scripts/test-servers starts on loopback, and the rule for
// tests that need them: without the server the test is skipped with a clear message, unless
// QUILLON_REQUIRE_SERVERS=1 is set (scripts/test sets it), in which case it fails, so a run in CI
// can never pass by skipping them silently.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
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
// Names the server in gtest messages about parameterised tests.
void PrintTo(const TestServer& server, std::ostream* out);

// True when something accepts TCP connections on the server's port.
bool IsListening(const TestServer& server);
bool ServersRequired();

// The run folder of scripts/test-servers, holding each server's root ("root/<name>"); the fixture
// tree in every root is the same.
std::string ServersDirectory();

// The folder an FTP server serves as "/" (one of the four in RealFtpServers()).
std::string ServerRoot(const TestServer& server);

// Files and folders a test put under a server's root (absolute paths), removed when the guard goes
// however the test ends: a failed ASSERT returns early, and what it left would show up in the next
// test's listings and trees.
class ServerFilesGuard {
  public:
    ServerFilesGuard() = default;
    explicit ServerFilesGuard(std::vector<std::string> paths) : paths_(std::move(paths)) {}
    ~ServerFilesGuard();
    ServerFilesGuard(const ServerFilesGuard&) = delete;
    ServerFilesGuard& operator=(const ServerFilesGuard&) = delete;
    // Returns path.
    const std::string& Add(std::string path);

  private:
    std::vector<std::string> paths_;
};

// One entry of the fixture tree, as listed in ServersDirectory() + "/fixture-manifest.tsv".
struct FixtureEntry {
    std::string path;        // relative, "/"-separated, UTF-8: "目录 dir/文件.txt"
    char type = 'f';         // 'f' file, 'd' folder, 'l' symbolic link
    std::uint64_t size = 0;  // 0 for folders; a link's size is the length of its target
    std::int64_t mtime = 0;  // Unix seconds
    std::string target;      // links only
};
// The manifest's entries in bytewise order of path; empty when there is no manifest.
std::vector<FixtureEntry> FixtureManifest();

// A reply as a server sent it: the code and every line without its line end.
struct FtpReply {
    int code = 0;
    std::vector<std::string> lines;
};

// A plain blocking client connection to 127.0.0.1, for tests that talk to a server byte by byte
// (the tests of the servers themselves, raw SOCKS handshakes). Every read gives up after its
// timeout instead of hanging the test.
class RawConnection {
  public:
    RawConnection() = default;
    ~RawConnection() { Close(); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connect(std::uint16_t port, int timeoutMs = 2000);
    bool connected() const { return fd_ >= 0; }
    void Close();

    bool Send(std::string_view bytes);
    bool SendLine(std::string_view line);  // appends CRLF
    // The next line without its LF and a CR before it; nullopt on close or timeout. Bytes left
    // without a line end when the server closes come back as a last line.
    std::optional<std::string> ReadLine(int timeoutMs = 5000);
    // A whole reply: for "ddd-" up to the line that starts with "ddd ". nullopt when the first line
    // is not a reply line, or on close or timeout.
    std::optional<FtpReply> ReadReply(int timeoutMs = 5000);
    // Exactly n bytes (fewer on close or timeout).
    std::string ReadBytes(std::size_t n, int timeoutMs = 5000);
    // Everything until the server closes; stops early at the timeout.
    std::string ReadToEnd(int timeoutMs = 5000);
    // True when the server closes the connection (after discarding anything it still sends)
    // within the time.
    bool WaitClosed(int timeoutMs);
    // True when nothing at all arrives within the time.
    bool QuietFor(int ms);

  private:
    enum class Fill { kData, kClosed, kTimeout };
    Fill FillBuffer(int timeoutMs);

    int fd_ = -1;
    std::string buffer_;
};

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
