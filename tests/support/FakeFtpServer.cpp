/*
 * Provides a scripted FTP server on loopback for tests. The constructor opens a control listener
 * and a wake pipe; Run or Answer then starts one server thread. In Run mode the thread plays a
 * list of FakeStep values in order, and in Answer mode it replies to commands from a table. The
 * thread records received lines, raw bytes, data-connection bytes, errors and the connection count
 * under mutex_ and signals changed_; the test thread reads them through the accessors and the Wait
 * methods. Every blocking wait also polls the wake pipe, so the destructor's one byte stops the
 * thread wherever it is. OpenDataListener must be called before the thread starts.
 */
#include "support/FakeFtpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>

namespace quillon::test {

namespace script {
// Each builder fills FakeStep as {kind, text, reply, ms}, setting only the fields its kind uses.
FakeStep Send(std::string bytes) {
    return {FakeStep::Kind::kSend, std::move(bytes), {}, 0};
}
FakeStep Expect(std::string pattern) {
    return {FakeStep::Kind::kExpect, std::move(pattern), {}, 0};
}
// The reply is sent only after a line matching the pattern has been received.
FakeStep ExpectThenSend(std::string pattern, std::string reply) {
    return {FakeStep::Kind::kExpect, std::move(pattern), std::move(reply), 0};
}
FakeStep ExpectClose() {
    return {FakeStep::Kind::kExpectClose, {}, {}, 0};
}
FakeStep Sleep(int ms) {
    return {FakeStep::Kind::kSleep, {}, {}, ms};
}
FakeStep CloseConnection() {
    return {FakeStep::Kind::kCloseConnection, {}, {}, 0};
}
FakeStep AcceptNext() {
    return {FakeStep::Kind::kAcceptNext, {}, {}, 0};
}
FakeStep AcceptData() {
    return {FakeStep::Kind::kAcceptData, {}, {}, 0};
}
FakeStep SendData(std::string bytes) {
    return {FakeStep::Kind::kSendData, std::move(bytes), {}, 0};
}
FakeStep ReceiveData() {
    return {FakeStep::Kind::kReceiveData, {}, {}, 0};
}
FakeStep CloseData() {
    return {FakeStep::Kind::kCloseData, {}, {}, 0};
}

FakeStep ResetData() {
    return {FakeStep::Kind::kResetData, {}, {}, 0};
}
}  // namespace script

namespace {

// A loopback listener on an ephemeral port; returns the descriptor and fills in the port.
int ListenLoopback(std::uint16_t& port) {
    // Non-blocking, so an accept after poll reports readiness cannot block the server thread.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // errno is saved first because close may overwrite it.
        int err = errno;
        close(fd);
        throw std::runtime_error(std::string("listen on 127.0.0.1: ") + std::strerror(err));
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// Setting -1 makes a second close of the same field a no-op, which the destructor relies on.
void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Names the step kind in error messages; "?" covers values outside the enum.
std::string KindName(FakeStep::Kind kind) {
    switch (kind) {
        case FakeStep::Kind::kSend:
            return "Send";
        case FakeStep::Kind::kExpect:
            return "Expect";
        case FakeStep::Kind::kExpectClose:
            return "ExpectClose";
        case FakeStep::Kind::kSleep:
            return "Sleep";
        case FakeStep::Kind::kCloseConnection:
            return "CloseConnection";
        case FakeStep::Kind::kAcceptNext:
            return "AcceptNext";
        case FakeStep::Kind::kAcceptData:
            return "AcceptData";
        case FakeStep::Kind::kSendData:
            return "SendData";
        case FakeStep::Kind::kReceiveData:
            return "ReceiveData";
        case FakeStep::Kind::kCloseData:
            return "CloseData";
        case FakeStep::Kind::kResetData:
            return "ResetData";
    }
    return "?";
}

// Control characters shown escaped, so an error message survives being printed.
std::string Printable(std::string_view text) {
    // For example, a tab (0x09) becomes "\x09", with the high nibble 0 and the low nibble 9. A CR
    // and an LF become the two-character texts \r and \n.
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

// Binds to port 0 without listening, reads the port, then closes the socket. Nothing listens on
// the port afterwards, so connecting to it is refused unless something else takes it.
std::uint16_t RefusingLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// The port is written as its high and low bytes. For example, 50000 gives 195,80, because 195*256
// + 80 = 50000.
std::string PasvReply(std::uint16_t port) {
    return "227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + "," +
           std::to_string(port % 256) + ").\r\n";
}

// Only '*' is special: it matches any run of characters, including none. For example, "RETR *"
// matches "RETR a.txt", and an empty pattern matches only an empty line.
bool MatchesPattern(std::string_view pattern, std::string_view line) {
    // Greedy glob with backtracking to the last star: linear enough for command lines.
    std::size_t p = 0, l = 0, star = std::string_view::npos, resume = 0;
    while (l < line.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = l;
        } else if (p < pattern.size() && pattern[p] == line[l]) {
            ++p;
            ++l;
        } else if (star != std::string_view::npos) {
            // On a mismatch, the last star absorbs one more character of the line and matching
            // restarts just after that star.
            p = star + 1;
            l = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

FakeFtpServer::FakeFtpServer() {
    listenFd_ = ListenLoopback(port_);
    int pipeFds[2];
    // If the constructor throws, the destructor never runs, so the listener opened above is closed
    // here.
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        CloseFd(listenFd_);
        throw std::runtime_error("pipe2 failed");
    }
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
}

// Delegates to the default constructor for the sockets, then starts the script at once.
FakeFtpServer::FakeFtpServer(std::vector<FakeStep> steps) : FakeFtpServer() {
    Run(std::move(steps));
}

FakeFtpServer::~FakeFtpServer() {
    // The thread must be joined before the descriptors it uses are closed.
    if (thread_.joinable()) {
        // Every wait of the thread polls the pipe too, so one byte ends it wherever it is.
        [[maybe_unused]] ssize_t ignored = write(wakeWrite_, "x", 1);
        thread_.join();
    }
    CloseControl();
    CloseDataConnection();
    CloseFd(listenFd_);
    CloseFd(dataListenFd_);
    CloseFd(wakeRead_);
    CloseFd(wakeWrite_);
}

std::uint16_t FakeFtpServer::OpenDataListener() {
    // The server thread reads dataListenFd_ without the mutex, so the listener cannot change once
    // the thread runs.
    if (thread_.joinable()) throw std::logic_error("OpenDataListener after Run");
    std::uint16_t dataPort = 0;
    // A second call replaces the earlier data listener; the returned port is the one to announce,
    // for example with PasvReply.
    CloseFd(dataListenFd_);
    dataListenFd_ = ListenLoopback(dataPort);
    return dataPort;
}

void FakeFtpServer::Run(std::vector<FakeStep> steps) {
    // Each server runs one thread, started by either Run or Answer, once.
    if (thread_.joinable()) throw std::logic_error("the fake server runs already");
    thread_ =
        std::thread([this, steps = std::move(steps)]() mutable { PlayScript(std::move(steps)); });
}

void FakeFtpServer::Answer(std::map<std::string, std::string> replies, std::string greeting) {
    if (thread_.joinable()) throw std::logic_error("the fake server runs already");
    thread_ =
        std::thread([this, replies = std::move(replies), greeting = std::move(greeting)]() mutable {
            ServeAnswers(std::move(replies), std::move(greeting));
        });
}

// Each accessor returns a copy taken under the mutex, because the server thread keeps appending
// while tests read.
std::vector<std::string> FakeFtpServer::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::string FakeFtpServer::RawReceived() const {
    std::lock_guard lock(mutex_);
    return raw_;
}

std::string FakeFtpServer::ReceivedData() const {
    std::lock_guard lock(mutex_);
    return data_;
}

std::vector<std::string> FakeFtpServer::Errors() const {
    std::lock_guard lock(mutex_);
    return errors_;
}

int FakeFtpServer::Connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

// Gathers port, errors and received lines into one text for test failure messages.
std::string FakeFtpServer::Describe() const {
    std::lock_guard lock(mutex_);
    std::string text = "fake FTP server on port " + std::to_string(port_) + "\n";
    for (const auto& error : errors_) text += "  error: " + error + "\n";
    for (const auto& line : received_) text += "  received: " + Printable(line) + "\n";
    return text;
}

bool FakeFtpServer::WaitFinished(int timeoutMs) {
    std::unique_lock lock(mutex_);
    // In Run mode, done_ is set when the script ends; in Answer mode, it is set when a connection
    // closes. False means a timeout or a failed script.
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return done_; });
    return done_ && succeeded_;
}

// Lines recorded after the script has finished also count towards the number.
bool FakeFtpServer::WaitForLines(std::size_t count, int timeoutMs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return received_.size() >= count; });
}

// ---- server thread

FakeFtpServer::Clock::time_point FakeFtpServer::Deadline() const {
    // Each step gets its own window of stepTimeoutMs_, starting when the step begins.
    return Clock::now() + std::chrono::milliseconds(stepTimeoutMs_);
}

FakeFtpServer::Wait FakeFtpServer::WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // The wake pipe is polled first. A negative fd polls only the pipe, which turns this into
        // a sleep the destructor can interrupt.
        pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {fd, events, 0}};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // A deadline of time_point::max() waits for good, woken only by the pipe.
        int timeout = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, INT_MAX));
        int n = poll(fds, fd >= 0 ? 2 : 1, timeout);
        if (n < 0 && errno == EINTR) continue;
        // The pipe byte is never read, so once stopped, every later wait also returns kStopped. A
        // stop wins over readiness in the same poll.
        if (fds[0].revents != 0) return Wait::kStopped;
        // Hangup and error flags also count as ready, so the caller learns of them from its next
        // recv or send.
        if (n > 0) return Wait::kReady;
        return Wait::kTimeout;
    }
}

bool FakeFtpServer::AcceptControl(Clock::time_point deadline) {
    // The old connection and its unread bytes are dropped, so a partial line from it cannot join
    // the new connection's first line.
    CloseControl();
    pending_.clear();
    if (WaitFor(listenFd_, POLLIN, deadline) != Wait::kReady) return false;
    controlFd_ = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (controlFd_ < 0) return false;
    std::lock_guard lock(mutex_);
    ++connections_;
    changed_.notify_all();
    return true;
}

FakeFtpServer::Read FakeFtpServer::ReadLine(std::string& line, Clock::time_point deadline) {
    for (;;) {
        // Lines already buffered are returned before the socket is read again. Only one trailing
        // CR is stripped, so "USER a\r\n" gives "USER a".
        auto end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            Record(line);
            return Read::kLine;
        }
        // After a CloseConnection step the descriptor is -1, so a read reports a close once the
        // buffer is empty.
        if (controlFd_ < 0) return Read::kClosed;
        Wait wait = WaitFor(controlFd_, POLLIN, deadline);
        if (wait == Wait::kStopped) return Read::kStopped;
        if (wait == Wait::kTimeout) return Read::kTimeout;
        char buffer[65536];
        ssize_t n = recv(controlFd_, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) {
            CloseControl();
            // Bytes the client sent without a line end before closing still count as a line.
            if (!pending_.empty()) {
                line = std::move(pending_);
                pending_.clear();
                Record(line);
                return Read::kLine;
            }
            return n == 0 ? Read::kClosed : Read::kError;
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
        std::lock_guard lock(mutex_);
        // raw_ keeps bytes exactly as they arrived, including partial lines and line ends.
        raw_.append(buffer, static_cast<std::size_t>(n));
    }
}

// Returns an empty string on success, otherwise the reason for the failure.
std::string FakeFtpServer::SendAll(int fd, std::string_view bytes, Clock::time_point deadline) {
    if (fd < 0) return "the connection is closed";
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a peer that has closed into an EPIPE error instead of a SIGPIPE that
        // would kill the test process.
        ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return std::string("send failed: ") + std::strerror(errno);
        // The socket buffer is full, so the loop waits until the client reads before sending the
        // rest.
        Wait wait = WaitFor(fd, POLLOUT, deadline);
        if (wait == Wait::kStopped) return "stopped";
        if (wait == Wait::kTimeout) return "timed out sending: the client does not read";
    }
    return {};
}

void FakeFtpServer::CloseControl() {
    CloseFd(controlFd_);
}

void FakeFtpServer::CloseDataConnection() {
    CloseFd(dataFd_);
}

void FakeFtpServer::Record(std::string line) {
    std::lock_guard lock(mutex_);
    received_.push_back(std::move(line));
    // Wakes WaitForLines.
    changed_.notify_all();
}

void FakeFtpServer::Fail(std::size_t stepIndex, const FakeStep& step, const std::string& what) {
    // Step numbers are 1-based, and the step text is cut to 80 characters.
    std::string where = "step " + std::to_string(stepIndex + 1) + " (" + KindName(step.kind);
    if (!step.text.empty()) where += " \"" + Printable(step.text.substr(0, 80)) + "\"";
    std::lock_guard lock(mutex_);
    errors_.push_back(where + "): " + what);
}

void FakeFtpServer::MarkDone(bool success) {
    std::lock_guard lock(mutex_);
    done_ = true;
    succeeded_ = success;
    // Wakes WaitFinished.
    changed_.notify_all();
}

// Runs one step and returns an empty string on success, otherwise an error text. "stopped" means
// the destructor interrupted it.
std::string FakeFtpServer::Execute(const FakeStep& step) {
    using Kind = FakeStep::Kind;
    switch (step.kind) {
        case Kind::kSend:
            return SendAll(controlFd_, step.text, Deadline());
        case Kind::kExpect: {
            std::string line;
            switch (ReadLine(line, Deadline())) {
                case Read::kLine:
                    break;
                case Read::kClosed:
                    return "the client closed the connection";
                case Read::kTimeout:
                    return "timed out waiting for a line";
                case Read::kStopped:
                    return "stopped";
                case Read::kError:
                    return "receive failed";
            }
            if (!MatchesPattern(step.text, line)) return "got \"" + Printable(line) + "\"";
            // An empty reply means the step only checks the line and sends nothing.
            return step.reply.empty() ? std::string() : SendAll(controlFd_, step.reply, Deadline());
        }
        case Kind::kExpectClose: {
            std::string line;
            switch (ReadLine(line, Deadline())) {
                case Read::kClosed:
                // A receive error, such as a reset, counts as the client closing.
                case Read::kError:
                    return {};
                case Read::kLine:
                    return "got \"" + Printable(line) + "\" instead of a close";
                case Read::kTimeout:
                    return "timed out: the client kept the connection open";
                case Read::kStopped:
                    return "stopped";
            }
            return {};
        }
        case Kind::kSleep: {
            auto until = Clock::now() + std::chrono::milliseconds(step.ms);
            // Runs the full time unless the destructor stops it.
            return WaitFor(-1, 0, until) == Wait::kStopped ? "stopped" : "";
        }
        case Kind::kCloseConnection:
            CloseControl();
            return {};
        case Kind::kAcceptNext:
            // Closes the current control connection and waits for the client's next one.
            return AcceptControl(Deadline()) ? "" : "no new connection came";
        case Kind::kAcceptData: {
            if (dataListenFd_ < 0) return "no data listener: call OpenDataListener before Run";
            // Only one data connection is kept; a new accept drops the previous one.
            CloseDataConnection();
            if (WaitFor(dataListenFd_, POLLIN, Deadline()) != Wait::kReady) {
                return "no data connection came";
            }
            dataFd_ = accept4(dataListenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            return dataFd_ >= 0 ? "" : std::string("accept failed: ") + std::strerror(errno);
        }
        case Kind::kSendData:
            return SendAll(dataFd_, step.text, Deadline());
        // Reads until the client closes the data connection. A receive error also ends the read
        // without failing the step, and our end is closed afterwards.
        case Kind::kReceiveData: {
            if (dataFd_ < 0) return "no data connection";
            auto deadline = Deadline();
            for (;;) {
                Wait wait = WaitFor(dataFd_, POLLIN, deadline);
                if (wait == Wait::kStopped) return "stopped";
                if (wait == Wait::kTimeout) return "timed out: the client did not close the data";
                char buffer[65536];
                ssize_t n = recv(dataFd_, buffer, sizeof buffer, 0);
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
                if (n <= 0) break;
                std::lock_guard lock(mutex_);
                data_.append(buffer, static_cast<std::size_t>(n));
            }
            CloseDataConnection();
            return {};
        }
        case Kind::kCloseData:
            CloseDataConnection();
            return {};
        case Kind::kResetData: {
            // A zero linger time turns the close into a reset.
            linger abrupt{1, 0};
            if (dataFd_ >= 0) setsockopt(dataFd_, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
            CloseDataConnection();
            return {};
        }
    }
    return "unknown step";
}

void FakeFtpServer::PlayScript(std::vector<FakeStep> steps) {
    // The script starts only once a client connects; a failure here is blamed on step 1.
    if (!AcceptControl(Deadline())) {
        if (!steps.empty()) Fail(0, steps.front(), "no client connected");
        MarkDone(false);
        return;
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::string error = Execute(steps[i]);
        if (!error.empty()) {
            // "stopped" comes from the destructor, so it is not recorded as a script error.
            if (error != "stopped") Fail(i, steps[i], error);
            // A client waiting for a reply that will never come sees the close at once.
            CloseControl();
            CloseDataConnection();
            MarkDone(false);
            return;
        }
    }
    // Marked done before the trailing reads, so WaitFinished returns while the thread goes on
    // recording.
    MarkDone(true);
    // Keep recording what the client sends afterwards, e.g. a QUIT.
    std::string line;
    for (;;) {
        // Ends only on a close, an error or the destructor's stop, since there is no deadline.
        Read read = ReadLine(line, Clock::time_point::max());
        if (read != Read::kLine) break;
    }
}

void FakeFtpServer::ServeAnswers(std::map<std::string, std::string> replies, std::string greeting) {
    // Looks a reply up by the upper-cased verb, then by "*". Without either, QUIT gets 221 and
    // anything else gets 502.
    auto replyFor = [&](const std::string& verb) -> std::string {
        auto found = replies.find(verb);
        if (found == replies.end()) found = replies.find("*");
        std::string reply;
        if (found != replies.end()) {
            reply = found->second;
        } else {
            reply = verb == "QUIT" ? "221 Goodbye." : "502 Command not implemented.";
        }
        // A CRLF is added unless the reply already ends in LF. For example, "331 Password
        // required." becomes "331 Password required.\r\n", and an empty reply becomes just "\r\n".
        if (reply.empty() || reply.back() != '\n') reply += "\r\n";
        return reply;
    };
    // Serves one client after another until the destructor's stop makes the accept fail.
    while (AcceptControl(Clock::time_point::max())) {
        // The greeting is sent exactly as given. If sending fails, the next accept closes this
        // connection.
        if (!SendAll(controlFd_, greeting, Deadline()).empty()) continue;
        std::string line;
        while (ReadLine(line, Clock::time_point::max()) == Read::kLine) {
            // The verb is the text before the first space, upper-cased, so "user bob" looks up
            // "USER".
            std::string verb = line.substr(0, line.find(' '));
            std::transform(verb.begin(), verb.end(), verb.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            SendAll(controlFd_, replyFor(verb), Deadline());
            if (verb == "QUIT") break;
        }
        CloseControl();
        // Each finished connection marks success, so WaitFinished returns after the first client
        // leaves.
        MarkDone(true);
    }
}

}  // namespace quillon::test
