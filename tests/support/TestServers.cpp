/*
 * Defines the loopback ports and logins of the external test servers, reads the environment
 * switches and the fixture manifest, and implements RawConnection. Every RawConnection read goes
 * through FillBuffer into one buffer_, and callers take from buffer_ first, so bytes read past a
 * line stay there for the next call. Each read turns its timeout into a deadline, and MsLeft gives
 * each poll only what is left of it.
 */
#include "support/TestServers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quillon::test {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr const char* kDefaultServersDirectory = "/tmp/quillon-test-servers";

using Clock = std::chrono::steady_clock;

// Milliseconds until the deadline, for poll: a deadline already passed gives 0, so poll only
// checks readiness, and huge values are capped at INT_MAX.
int MsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
}

// A non-blocking connect to 127.0.0.1:port that gives up after the timeout; the descriptor is
// left non-blocking. -1 on failure.
int ConnectLoopback(std::uint16_t port, int timeoutMs) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    inet_pton(AF_INET, kLoopback, &addr.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
    // EINPROGRESS means the handshake is still running; POLLOUT marks its end and SO_ERROR tells
    // success (0) from a refusal.
    if (errno == EINPROGRESS) {
        pollfd pfd{fd, POLLOUT, 0};
        int error = 0;
        socklen_t len = sizeof error;
        if (poll(&pfd, 1, timeoutMs) == 1 &&
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0) {
            return fd;
        }
    }
    close(fd);
    return -1;
}

TestServer MakeServer(const char* name, std::uint16_t port, const char* user,
                      const char* password) {
    return TestServer{name, kLoopback, port, user, password};
}

// True for "220 Ready" or "230-Welcome": three digits, then a space (last line) or a dash (more
// lines follow); "22 x" and "abc " are not.
bool IsReplyLine(const std::string& line) {
    return line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
           std::isdigit(static_cast<unsigned char>(line[1])) &&
           std::isdigit(static_cast<unsigned char>(line[2])) && (line[3] == ' ' || line[3] == '-');
}

}  // namespace

const TestServer& Vsftpd() {
    static const TestServer server = MakeServer("vsftpd", 2121, "ftptest", "ftptest");
    return server;
}

const TestServer& PureFtpd() {
    static const TestServer server = MakeServer("pure-ftpd", 2122, "ftpv", "ftpv");
    return server;
}

const TestServer& Proftpd() {
    static const TestServer server = MakeServer("proftpd", 2123, "ftpp", "ftpp");
    return server;
}

const TestServer& Pyftpdlib() {
    static const TestServer server = MakeServer("pyftpdlib", 2124, "ok", "pw");
    return server;
}

const TestServer& Socks4Proxy() {
    static const TestServer server = MakeServer("socks4", 1080, "", "");
    return server;
}

const TestServer& FtpProxy() {
    // The login reaches vsftpd; other servers are reached with their own port after the "@".
    static const TestServer server =
        MakeServer("ftp-proxy", 2125, "ftptest@127.0.0.1:2121", "ftptest");
    return server;
}

const std::vector<TestServer>& RealFtpServers() {
    static const std::vector<TestServer> servers = {Vsftpd(), PureFtpd(), Proftpd(), Pyftpdlib()};
    return servers;
}

void PrintTo(const TestServer& server, std::ostream* out) {
    *out << server.name << " at " << server.host << ":" << server.port;
}

bool IsListening(const TestServer& server) {
    int fd = ConnectLoopback(server.port, 300);
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool ServersRequired() {
    const char* value = std::getenv("QUILLON_REQUIRE_SERVERS");
    // Only the exact value "1" counts; "true" or "yes" leave the servers optional.
    return value && std::string(value) == "1";
}

std::string ServersDirectory() {
    const char* value = std::getenv("QUILLON_SERVERS_DIR");
    return value && *value ? value : kDefaultServersDirectory;
}

std::string ServerRoot(const TestServer& server) {
    return ServersDirectory() + "/root/" + server.name;
}

std::vector<FixtureEntry> FixtureManifest() {
    std::vector<FixtureEntry> entries;
    // A missing file opens in a failed state, so the loop never runs and the result is empty.
    std::ifstream in(ServersDirectory() + "/fixture-manifest.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream fieldStream(line);
        std::string field;
        while (std::getline(fieldStream, field, '\t')) fields.push_back(field);
        // Skips lines with fewer than four tab-separated fields or a type field that is not one
        // character; "a.txt\tf\t3\t100" gives a 3-byte file, and a fifth field becomes the link
        // target.
        if (fields.size() < 4 || fields[1].size() != 1) continue;
        FixtureEntry entry;
        entry.path = fields[0];
        entry.type = fields[1][0];
        entry.size = std::strtoull(fields[2].c_str(), nullptr, 10);
        entry.mtime = std::strtoll(fields[3].c_str(), nullptr, 10);
        if (fields.size() > 4) entry.target = fields[4];
        entries.push_back(std::move(entry));
    }
    return entries;
}

// ---- RawConnection

bool RawConnection::Connect(std::uint16_t port, int timeoutMs) {
    // Dropping an earlier connection also clears bytes buffered from it, so they cannot show up in
    // reads on the new one.
    Close();
    fd_ = ConnectLoopback(port, timeoutMs);
    return fd_ >= 0;
}

void RawConnection::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    buffer_.clear();
}

bool RawConnection::Send(std::string_view bytes) {
    while (fd_ >= 0 && !bytes.empty()) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of a SIGPIPE
        // that would end the test process.
        ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            // The socket is non-blocking, so a full send buffer gives EAGAIN; this waits up to 5 s
            // for room, else gives up.
            pollfd pfd{fd_, POLLOUT, 0};
            if (poll(&pfd, 1, 5000) != 1) return false;
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
    }
    return fd_ >= 0;
}

bool RawConnection::SendLine(std::string_view line) {
    return Send(std::string(line) + "\r\n");
}

RawConnection::Fill RawConnection::FillBuffer(int timeoutMs) {
    if (fd_ < 0) return Fill::kClosed;
    pollfd pfd{fd_, POLLIN, 0};
    int ready = poll(&pfd, 1, timeoutMs);
    if (ready == 0) return Fill::kTimeout;
    // An interrupted poll reports kData with nothing added, so the callers' loops simply poll
    // again.
    if (ready < 0) return errno == EINTR ? Fill::kData : Fill::kClosed;
    char chunk[65536];
    ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
    // A non-blocking socket can report readiness and still have nothing to read; that also counts
    // as kData with no bytes.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return Fill::kData;
    if (n <= 0) return Fill::kClosed;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return Fill::kData;
}

std::optional<std::string> RawConnection::ReadLine(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto end = buffer_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        Fill fill = FillBuffer(MsLeft(deadline));
        if (fill == Fill::kTimeout) return std::nullopt;
        if (fill == Fill::kClosed) {
            // On close, bytes without a line end come back once as a last line; the next call
            // finds the buffer empty and returns nullopt.
            if (buffer_.empty()) return std::nullopt;
            std::string rest = std::move(buffer_);
            buffer_.clear();
            return rest;
        }
    }
}

std::optional<FtpReply> RawConnection::ReadReply(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The first line gets the full timeout and later lines share what is left of the same
    // deadline, so the whole reply is bounded by timeoutMs.
    auto first = ReadLine(timeoutMs);
    if (!first || !IsReplyLine(*first)) return std::nullopt;
    FtpReply reply;
    reply.code = std::stoi(first->substr(0, 3));
    reply.lines.push_back(*first);
    // For "230-Welcome", lines are gathered up to one starting "230 "; lines such as "230-more" or
    // " text" in between are kept as part of the reply.
    if ((*first)[3] == '-') {
        const std::string last = first->substr(0, 3) + " ";
        for (;;) {
            auto line = ReadLine(MsLeft(deadline));
            if (!line) return std::nullopt;
            reply.lines.push_back(*line);
            if (line->compare(0, 4, last) == 0) break;
        }
    }
    return reply;
}

std::string RawConnection::ReadBytes(std::size_t n, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Stops once n bytes are buffered or a fill brings a close or timeout; anything past n stays
    // buffered for later reads.
    while (buffer_.size() < n && FillBuffer(MsLeft(deadline)) == Fill::kData) {
    }
    std::string out = buffer_.substr(0, n);
    buffer_.erase(0, out.size());
    return out;
}

std::string RawConnection::ReadToEnd(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (FillBuffer(MsLeft(deadline)) == Fill::kData) {
    }
    std::string out = std::move(buffer_);
    buffer_.clear();
    return out;
}

bool RawConnection::WaitClosed(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Discards data as it arrives, so only the close decides the result, however much the
        // server still sends.
        buffer_.clear();
        Fill fill = FillBuffer(MsLeft(deadline));
        if (fill == Fill::kClosed) return true;
        if (fill == Fill::kTimeout) return false;
    }
}

bool RawConnection::QuietFor(int ms) {
    if (!buffer_.empty()) return false;
    pollfd pfd{fd_, POLLIN, 0};
    return fd_ >= 0 && poll(&pfd, 1, ms) == 0;
}

ServerFilesGuard::~ServerFilesGuard() {
    for (const std::string& path : paths_) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

const std::string& ServerFilesGuard::Add(std::string path) {
    paths_.push_back(std::move(path));
    // The reference points into paths_, so it lasts only until a later Add may grow the vector.
    return paths_.back();
}

}  // namespace quillon::test
