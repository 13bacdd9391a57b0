#include "net/NewSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "net/LineSplitter.h"
#include "net/SocketErrorText.h"
#include "platform/ExceptionReporter.h"
#include "platform/SocketErrors.h"
#include "platform/Tick.h"

namespace quillon {

bool ParseDottedAddress(const std::string& text, in_addr& address) {
    return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

namespace {
int LastError() {
    return WinsockErrorFromErrno(errno);
}
}  // namespace

TCustomQuillSocket::TCustomQuillSocket(EventLoop& loop) : loop_(loop), lookup_(loop) {}

TCustomQuillSocket::~TCustomQuillSocket() {
    OnError = nullptr;
    // Events raised while closing would reach a half-destroyed owner.
    OnTransferDone = nullptr;
    OnLine = nullptr;
    TCustomQuillSocket::Disconnect();
}

// ---- errors and timeout -------------------------------------------------------------------------

void TCustomQuillSocket::SocketError(int code, bool close, const std::string& label) {
    if (code == 0 || code == kWsaWouldBlock || code == kWsaNotSocket) return;
    if (close) Disconnect();
    if (OnError) OnError(label + ": " + SocketErrorText(code), code);
}

void TCustomQuillSocket::StartTimeout() {
    if (Timeout <= 0) return;
    StopTimeout();
    timeoutCount_ = 0;
    timer_ = loop_.SetTimer(1000, [this] { TimerTick(); });
}

void TCustomQuillSocket::StopTimeout() {
    if (timer_ != 0) loop_.KillTimer(timer_);
    timer_ = 0;
}

void TCustomQuillSocket::TimerTick() {
    if (++timeoutCount_ < Timeout) return;
    Disconnect();
    StopTimeout();
    if (OnTimeout) OnTimeout();
}

// ---- connecting ---------------------------------------------------------------------------------

void TCustomQuillSocket::Connect() {
    if (Port == 0 || Host.empty()) return;
    if (Connecting || Connected()) Disconnect();
    // A handshake cut short (timeout, disconnect) must not leave the next connection waiting for
    // a proxy's answer.
    if (ReceiveMode == rmSocksReply) ReceiveMode = savedMode_;
    Connecting = true;
    SocksPending = false;
    StartTimeout();
    in_addr dotted{};
    if (ParseDottedAddress(Host, dotted))
        OpenSocket();
    else
        ResolveHost(Host);
}

void TCustomQuillSocket::ResolveHost(const std::string& name) {
    in_addr dotted{};
    bool reverse = ParseDottedAddress(name, dotted);
    lookup_.Start(name, [this, reverse, name](const LookupResult& result) {
        try {
            HostResolved(result, reverse, name);
        } catch (...) {
            ReportException("HostResolved", std::current_exception());
        }
    });
}

void TCustomQuillSocket::CancelLookup() {
    lookup_.Cancel();
}

void TCustomQuillSocket::HostResolved(const LookupResult& result, bool reverse,
                                      const std::string& name) {
    if (result.error != 0) {
        SocketError(result.error, Connecting, "HostResolved");
        return;
    }
    char text[INET_ADDRSTRLEN] = "";
    in_addr first = result.addresses.empty() ? in_addr{} : result.addresses.front();
    inet_ntop(AF_INET, &first, text, sizeof text);
    std::string address = text;
    // A forward lookup without a canonical name, or a reverse one, still names something useful.
    std::string official = result.officialName.empty() ? name : result.officialName;
    if (reverse && official.empty()) official = address;
    if (OnResolved) OnResolved(address, Connecting, official);
    if (!Connecting) return;
    if (SocksPending) {
        SocksTargetHost = address;
        SendSocksRequest();
    } else {
        Host = address;
        OpenSocket();
    }
}

bool TCustomQuillSocket::BuildAddress(sockaddr_in& address) const {
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_port = htons(Port);
    if (Host.empty()) {
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    return ParseDottedAddress(Host, address.sin_addr);
}

void TCustomQuillSocket::OpenSocket() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        SocketError(LastError(), true, "OpenSocket");
        return;
    }
    handle_ = fd;
    listening_ = false;
    closeReported_ = false;
    wantWrite_ = false;
    sockaddr_in address{};
    if (!BuildAddress(address)) {
        SocketError(10049, true, "OpenSocket[2]");
        return;
    }
    connectPending_ = true;
    UpdateWatch();
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        int error = LastError();
        if (error != kWsaWouldBlock) {
            connectPending_ = false;
            SocketError(error, true, "OpenSocket[2]");
        }
    }
}

bool TCustomQuillSocket::Listen() {
    if (Connecting || Connected()) return false;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        SocketError(LastError(), true, "Listen");
        return false;
    }
    handle_ = fd;
    listening_ = true;
    closeReported_ = false;
    UpdateWatch();
    // Each active-mode file listens anew, and every upload leaves its data port in TIME_WAIT on
    // this side for a minute: without reuse, the search for a free port to bind grows with every
    // file of a run and of the runs before it.
    const int reuse = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    if (!BuildAddress(address)) {
        SocketError(10049, true, "Listen[2]");
        return false;
    }
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        SocketError(LastError(), true, "Listen[2]");
        return false;
    }
    if (listen(fd, kListenBacklog) != 0) {
        CloseHandle();
        return false;
    }
    return true;
}

bool TCustomQuillSocket::Accept(TCustomQuillSocket& listener) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int fd = accept4(listener.handle_, reinterpret_cast<sockaddr*>(&peer), &length,
                     SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        SocketError(LastError(), false, "Accept");
        return false;
    }
    if (Connected()) CloseHandle();
    handle_ = fd;
    listening_ = false;
    connectPending_ = false;
    closeReported_ = false;
    wantWrite_ = false;
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    Host = text;
    Port = ntohs(peer.sin_port);
    LineBuffer.clear();
    UpdateWatch();
    return true;
}

// ---- readiness ----------------------------------------------------------------------------------

void TCustomQuillSocket::UpdateWatch() {
    if (handle_ == kInvalidSocket) {
        if (watch_ != 0) loop_.RemoveWatch(watch_);
        watch_ = 0;
        return;
    }
    unsigned events = 0;
    if (listening_) {
        events = EventLoop::kReadable;
    } else if (connectPending_) {
        events = EventLoop::kWritable;
    } else {
        // Data left for a receive file that is not open yet stays in the socket; asking for it
        // again would only spin.
        bool parked = ReceiveMode == rmStream && receiveFile_ < 0;
        if (!closeReported_ && !parked) events |= EventLoop::kReadable;
        if (wantWrite_) events |= EventLoop::kWritable;
    }
    if (watch_ == 0) {
        watch_ = loop_.WatchFd(handle_, events, [this](unsigned ready) { OnReady(ready); });
    } else {
        loop_.SetWatchEvents(watch_, events);
    }
}

void TCustomQuillSocket::OnReady(unsigned events) {
    try {
        if (listening_) {
            SocketMsgProc(kFdAccept, 0);
        } else if (connectPending_) {
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(handle_, SOL_SOCKET, SO_ERROR, &error, &length);
            connectPending_ = false;
            // No write event follows the connect: it would count as activity and stop the
            // timeout that guards the wait for the server's greeting.
            UpdateWatch();
            SocketMsgProc(kFdConnect, WinsockErrorFromErrno(error));
        } else {
            if (events & EventLoop::kWritable) {
                wantWrite_ = false;
                UpdateWatch();
                SocketMsgProc(kFdWrite, 0);
                if (!Connected()) return;
            }
            if (events & (EventLoop::kReadable | EventLoop::kError)) {
                // Data that arrived before a reset is still delivered; the error comes after it.
                if (BytesAvailable() > 0) {
                    SocketMsgProc(kFdRead, 0);
                    return;
                }
                int error = 0;
                socklen_t length = sizeof error;
                if ((events & EventLoop::kError) &&
                    getsockopt(handle_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0) {
                    SocketMsgProc(kFdClose, WinsockErrorFromErrno(error));
                    return;
                }
                char probe;
                ssize_t n = recv(handle_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
                if (n == 0) {
                    closeReported_ = true;
                    UpdateWatch();
                    SocketMsgProc(kFdClose, 0);
                } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                    SocketMsgProc(kFdClose, LastError());
                } else if (n > 0) {
                    SocketMsgProc(kFdRead, 0);
                }
            }
        }
    } catch (...) {
        ReportException("SocketMsgProc", std::current_exception());
    }
}

void TCustomQuillSocket::SocketMsgProc(unsigned fdEvents, int error) {
    if (error != 0) {
        SocketError(error, true, "SocketMsgProc");
        return;
    }
    StopTimeout();
    LastActivity = GetTickCount();
    if (fdEvents & kFdRead) {
        switch (ReceiveMode) {
            case rmLines:
                ReadLines();
                break;
            case rmStream:
                RecvStreamSegment();
                break;
            case rmSocksReply:
                ReadSocks();
                break;
        }
    }
    if ((fdEvents & kFdWrite) && ReceiveMode == rmStream && sendFile_ >= 0) SendDataBuffer();
    if ((fdEvents & kFdAccept) && OnAccept) OnAccept(handle_);
    if (fdEvents & kFdConnect) {
        LineBuffer.clear();
        if (SocksVersion != 0) {
            // Connected to the proxy only; the owner hears of the connection once the proxy has
            // reached the destination.
            SocksPending = true;
            if (SocksVersion == 1) SendSocksRequest();
        } else {
            Connecting = false;
            if (OnConnect) OnConnect(handle_);
        }
    }
    if ((fdEvents & kFdClose) && OnClose) OnClose();
}

// ---- SOCKS 4 ------------------------------------------------------------------------------------

void TCustomQuillSocket::SendSocksRequest() {
    Connecting = true;
    in_addr target{};
    if (!ParseDottedAddress(SocksTargetHost, target)) {
        // The destination is resolved here, not by the proxy: SOCKS 4 carries only an address.
        ResolveHost(SocksTargetHost);
        return;
    }
    unsigned char request[9];
    request[0] = 4;
    request[1] = 1;
    request[2] = static_cast<unsigned char>((SocksPort >> 8) & 0xFF);
    request[3] = static_cast<unsigned char>(SocksPort & 0xFF);
    std::memcpy(request + 4, &target.s_addr, 4);  // already in network order
    request[8] = 0;
    savedMode_ = ReceiveMode;
    ReceiveMode = rmSocksReply;
    UpdateWatch();
    // The proxy's answer is timed like the connect itself.
    StartTimeout();
    SendBuf(request, sizeof request, 0);
}

void TCustomQuillSocket::ReadSocks() {
    SocksPending = false;
    Connecting = false;
    ReceiveMode = savedMode_;
    unsigned char reply[8] = {};
    std::int32_t n = GetBuffer(reply, sizeof reply);
    if (n < 2 || reply[1] != 90) {
        SocketError(kSocksRequestRefused, true, "ReadSocks");
        return;
    }
    UpdateWatch();
    if (OnConnect) OnConnect(handle_);
}

// ---- sending and receiving ----------------------------------------------------------------------

std::int32_t TCustomQuillSocket::SendBuf(const void* data, std::int32_t length, int flags) {
    if (!Connected()) return 0;
    ssize_t n = send(handle_, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL);
    if (n < 0) {
        int error = LastError();
        if (error == kWsaWouldBlock) {
            wantWrite_ = true;
            UpdateWatch();
        }
        SocketError(error, true, "SendBuf");
        return -1;
    }
    return static_cast<std::int32_t>(n);
}

bool TCustomQuillSocket::SendLine(const std::string& text) {
    std::string line = text + "\r\n";
    return SendBuf(line.data(), static_cast<std::int32_t>(line.size()), 0) ==
           static_cast<std::int32_t>(line.size());
}

std::int32_t TCustomQuillSocket::RecvBuffer(void* buffer, std::int32_t size) {
    if (!Connected() || size <= 0) return -1;
    ssize_t n = recv(handle_, buffer, static_cast<size_t>(size), 0);
    if (n < 0) {
        SocketError(LastError(), true, "RecvBuffer");
        return -1;
    }
    return static_cast<std::int32_t>(n);
}

std::int32_t TCustomQuillSocket::GetBuffer(void* buffer, std::int32_t size) {
    if (!Connected()) return 0;
    if (size == -1) return BytesAvailable();
    ssize_t n = recv(handle_, buffer, static_cast<size_t>(size < 0 ? 0 : size), 0);
    if (n < 0) {
        SocketError(LastError(), true, "GetBuffer");
        return -1;
    }
    return static_cast<std::int32_t>(n);
}

std::int32_t TCustomQuillSocket::BytesAvailable() const {
    if (!Connected()) return -1;
    int count = 0;
    if (ioctl(handle_, FIONREAD, &count) != 0) return -1;
    return count;
}

std::int32_t TCustomQuillSocket::ReadLines() {
    std::int32_t n = BytesAvailable();
    if (n <= 0) return -1;
    // A large listing can leave megabytes waiting in the socket; taken at once they would be held
    // twice (here and while being split). The rest is read on the next readiness event.
    n = std::min(n, kMaxLinesRead);
    if (streamBuffer_.size() < static_cast<size_t>(n)) streamBuffer_.resize(static_cast<size_t>(n));
    std::int32_t got = RecvBuffer(streamBuffer_.data(), n);
    if (got < 0) return -1;

    // A handler may close the socket, which ends the splitting, but may not read it again: the
    // nested drain of a close is refused while the outer read still holds the buffers.
    struct ReadingLines {
        TCustomQuillSocket& socket;
        ~ReadingLines() { socket.readingLines_ = false; }
    } reading{*this};
    readingLines_ = true;
    SplitResult result =
        SplitLines(LineBuffer, std::string_view(streamBuffer_.data(), static_cast<size_t>(got)),
                   kMaxLineLength, [&](const std::string& line) {
                       if (OnLine) OnLine(line);
                       return Connected();
                   });
    if (result == SplitResult::kTooLong) {
        DropOverlongLine();
        return -1;
    }
    return got;
}

void TCustomQuillSocket::DropOverlongLine() {
    // Close before reporting: the orderly close would drain the rest of the flood first.
    LineBuffer.clear();
    CloseHandle();
    SocketError(kLineTooLong, true, "ReadLines");
}

void TCustomQuillSocket::DrainLines() {
    // A close from inside a line handler drops what is still unread instead of splitting the
    // line buffer that the outer read is still working on.
    if (readingLines_) return;
    while (ReadLines() > 0) {
    }
}

void TCustomQuillSocket::RecvStreamSegment() {
    if (receiveFile_ < 0) {
        SocketError(0, false, "RecvStreamSegment()");
        UpdateWatch();
        return;
    }
    // Reads of a fixed size keep the memory of a download small however large the kernel's
    // receive buffer grows, and need no query of how much is waiting; after a few of them the
    // loop gets its turn back (the descriptor is reported again while data waits).
    constexpr size_t kSegment = 256 * 1024;
    constexpr size_t kSegmentsPerEvent = 16;
    if (streamBuffer_.size() < kSegment) streamBuffer_.resize(kSegment);
    for (size_t segments = 0; segments < kSegmentsPerEvent; ++segments) {
        ssize_t got = recv(handle_, streamBuffer_.data(), kSegment, 0);
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
            SocketError(LastError(), true, "RecvStreamSegment");
            return;
        }
        if (got == 0) {
            // Leave the end of the stream to the close event.
            closeReported_ = true;
            UpdateWatch();
            if (OnClose) OnClose();
            return;
        }
        if (!WriteReceived(streamBuffer_.data(), static_cast<size_t>(got))) {
            EndReceiveFile();
            if (OnWriteFailed) OnWriteFailed();
            return;
        }
        if (OnProgress) OnProgress(static_cast<std::int32_t>(got));
        if (receiveFile_ < 0 || !Connected()) return;
        if (static_cast<size_t>(got) < kSegment) return;
    }
}

bool TCustomQuillSocket::WriteAll(const char* p, size_t left) {
    while (left > 0) {
        ssize_t written = write(receiveFile_, p, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        p += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

bool TCustomQuillSocket::WriteReceived(const char* data, size_t size) {
    if (!ConvertLineEnds) return WriteAll(data, size);
    std::string text;
    text.reserve(size + 1);
    for (size_t i = 0; i < size; ++i) {
        char c = data[i];
        if (heldCr_) {
            heldCr_ = false;
            if (c != '\n') text.push_back('\r');
        }
        if (c == '\r')
            heldCr_ = true;
        else
            text.push_back(c);
    }
    return WriteAll(text.data(), text.size());
}

bool TCustomQuillSocket::BeginReceiveFile(const std::string& fileName, std::int64_t offset) {
    int fd = open(fileName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        close(fd);
        return false;
    }
    if (receiveFile_ >= 0) close(receiveFile_);
    receiveFile_ = fd;
    heldCr_ = false;
    UpdateWatch();  // data parked in the socket can flow now
    return true;
}

void TCustomQuillSocket::EndReceiveFile() {
    // A CR that ended the stream was not the first half of a line end.
    if (heldCr_ && receiveFile_ >= 0) WriteAll("\r", 1);
    heldCr_ = false;
    if (receiveFile_ >= 0) close(receiveFile_);
    receiveFile_ = -1;
    UpdateWatch();
    if (OnTransferDone) OnTransferDone();
}

bool TCustomQuillSocket::BeginSendFile(const std::string& fileName, std::int64_t offset) {
    if (!Connected() || sendFile_ >= 0) return false;
    int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    if (lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        close(fd);
        return false;
    }
    sendFile_ = fd;
    sentCr_ = false;
    SendBuffer.clear();
    sendOffset_ = 0;
    SendDataBuffer();
    return true;
}

bool TCustomQuillSocket::ReadFileChunk() {
    // Without conversion the file is read straight into the send buffer, which keeps its
    // capacity from chunk to chunk.
    std::string& into = ConvertLineEnds ? readBuffer_ : SendBuffer;
    into.resize(kFileChunk);
    ssize_t n;
    do {
        n = read(sendFile_, into.data(), kFileChunk);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    into.resize(static_cast<size_t>(n));
    if (!ConvertLineEnds) return true;
    SendBuffer.clear();
    SendBuffer.reserve(readBuffer_.size() * 2);
    for (char c : readBuffer_) {
        if (c == '\n' && !sentCr_) SendBuffer.push_back('\r');
        SendBuffer.push_back(c);
        sentCr_ = c == '\r';
    }
    return true;
}

void TCustomQuillSocket::SendDataBuffer() {
    // Sending stops after this much and resumes from the loop, so a fast peer cannot keep the
    // loop from everything else.
    constexpr size_t kSendPerEvent = 512 * 1024;
    size_t sentNow = 0;
    while (sendFile_ >= 0 && Connected()) {
        if (sendOffset_ >= SendBuffer.size()) {
            sendOffset_ = 0;
            if (!ReadFileChunk()) {
                SendBuffer.clear();
                EndSendFile(true);
                return;
            }
            if (sentNow >= kSendPerEvent) {
                wantWrite_ = true;
                UpdateWatch();
                return;
            }
        }
        // A partial send leaves the rest where it is: moving it to the front would copy up to a
        // chunk each time the socket's buffer fills.
        ssize_t n = send(handle_, SendBuffer.data() + sendOffset_, SendBuffer.size() - sendOffset_,
                         MSG_NOSIGNAL);
        if (n < 0) {
            int error = LastError();
            if (error == kWsaWouldBlock) {
                wantWrite_ = true;
                UpdateWatch();
                return;
            }
            SocketError(error, true, "SendDataBuffer");
            return;
        }
        sendOffset_ += static_cast<size_t>(n);
        sentNow += static_cast<size_t>(n);
        if (OnProgress) OnProgress(static_cast<std::int32_t>(n));
    }
}

void TCustomQuillSocket::EndSendFile(bool closeSocket) {
    if (sendFile_ >= 0) close(sendFile_);
    sendFile_ = -1;
    if (closeSocket) Disconnect();
    if (OnTransferDone) OnTransferDone();
}

bool TCustomQuillSocket::CanOpenFile(const std::string& fileName, int mode) {
    int fd = open(fileName.c_str(), (mode == 1 ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// ---- closing ------------------------------------------------------------------------------------

void TCustomQuillSocket::CloseHandle() {
    int fd = handle_;
    handle_ = kInvalidSocket;
    listening_ = false;
    connectPending_ = false;
    wantWrite_ = false;
    UpdateWatch();
    if (fd >= 0 && close(fd) != 0) SocketError(LastError(), false, "Disconnect");
}

void TCustomQuillSocket::Disconnect() {
    StopTimeout();
    if (ReceiveMode == rmSocksReply) ReceiveMode = savedMode_;
    if (ReceiveMode == rmLines) DrainLines();
    if (receiveFile_ >= 0) {
        EndReceiveFile();
    } else if (sendFile_ >= 0) {
        close(sendFile_);
        sendFile_ = -1;
        if (OnTransferDone) OnTransferDone();
    }
    Connecting = false;
    SocksPending = false;
    CancelLookup();
    if (Connected()) CloseHandle();
}

// ---- addresses ----------------------------------------------------------------------------------

std::string TCustomQuillSocket::LocalAddress() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (!Connected() || getsockname(handle_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return "127.0.0.1";
    char text[INET_ADDRSTRLEN];
    if (!inet_ntop(AF_INET, &address.sin_addr, text, sizeof text)) return "127.0.0.1";
    return text;
}

int TCustomQuillSocket::LocalPort() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (!Connected() || getsockname(handle_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    return ntohs(address.sin_port);
}

}  // namespace quillon
