#pragma once
// TCustomQuillSocket: the program's one TCP socket class. Non-blocking, driven by the event loop:
// every network event becomes a call of one of the On... events on the loop's thread, so nothing
// ever blocks. The FTP client derives from it for the control connection and owns two more for
// data and for listening.
//
// Readiness is translated into the classic socket events: read (data waiting), write (room to send
// after a send would have blocked), accept, connect (or its error) and close (the peer finished
// sending and everything before it was delivered).
//
// The contract with the owner: events are raised synchronously while the socket is handling
// readiness. A handler may close the socket (the rest of that event is then dropped) but must not
// destroy it; whatever can destroy the owner is posted to the loop instead (the FTP client posts
// every event that can).
#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/EventLoop.h"
#include "platform/HostLookup.h"

namespace quillon {

enum TReceiveMode : std::uint8_t { rmLines = 0, rmStream = 1, rmSocksReply = 2 };

class TCustomQuillSocket {
  public:
    static constexpr int kInvalidSocket = -1;
    // What an upload reads from its file and hands to send() at a time. Plain reads and sends
    // measured faster on loopback than sendfile(), whose page references cost the receiving
    // server more than the copy saves here (1 GiB: 0.7 s against 1.0 s of data phase).
    static constexpr size_t kFileChunk = 128 * 1024;
    static constexpr int kListenBacklog = 5;
    // A peer that sends more than this without a line feed is cut off instead of filling memory.
    static constexpr size_t kMaxLineLength = 64 * 1024;
    // The most a line-mode read takes from the socket at once.
    static constexpr std::int32_t kMaxLinesRead = 64 * 1024;

    explicit TCustomQuillSocket(EventLoop& loop);
    virtual ~TCustomQuillSocket();
    TCustomQuillSocket(const TCustomQuillSocket&) = delete;
    TCustomQuillSocket& operator=(const TCustomQuillSocket&) = delete;

    // Published settings.
    std::string Host;
    std::uint16_t Port = 0;
    int Timeout = 15;  // seconds; 0 or less: no timeout
    TReceiveMode ReceiveMode = rmLines;
    std::string SocksTargetHost;
    int SocksPort = 0;
    std::uint8_t SocksVersion = 0;  // 0 direct, 1 SOCKS 4
    // Text mode of a file transfer: received CR LF is written as LF, sent LF goes out as CR LF.
    bool ConvertLineEnds = false;

    // State the owner reads.
    bool Connecting = false;
    bool SocksPending = false;
    std::string LineBuffer;
    std::string SendBuffer;
    std::uint32_t LastActivity = 0;

    // Events. With a SOCKS proxy, OnConnect means the proxy has reached the destination.
    std::function<void(const std::string& address, bool connecting,
                       const std::string& officialName)>
        OnResolved;
    std::function<void(const std::string& line)> OnLine;
    std::function<void(int handle)> OnAccept;
    std::function<void(int handle)> OnConnect;
    std::function<void()> OnClose;
    std::function<void()> OnTimeout;
    std::function<void()> OnTransferDone;
    std::function<void(const std::string& message, int code)> OnError;
    std::function<void(std::int32_t count)> OnProgress;
    // The receive file could not take the data (disk full, file gone). The file is closed and the
    // socket no longer read; the owner decides what becomes of the connection.
    std::function<void()> OnWriteFailed;

    virtual void Connect();
    virtual void Disconnect();

    bool Connected() const { return handle_ != kInvalidSocket; }
    int Handle() const { return handle_; }
    bool Listen();
    bool Accept(TCustomQuillSocket& listener);
    void ResolveHost(const std::string& name);
    void CancelLookup();
    void OpenSocket();

    std::int32_t SendBuf(const void* data, std::int32_t length, int flags);
    bool SendLine(const std::string& text);
    std::int32_t RecvBuffer(void* buffer, std::int32_t size);
    std::int32_t GetBuffer(void* buffer, std::int32_t size);
    std::int32_t BytesAvailable() const;
    std::int32_t ReadLines();
    void DrainLines();

    bool BeginReceiveFile(const std::string& fileName, std::int64_t offset);
    bool BeginSendFile(const std::string& fileName, std::int64_t offset);
    void EndReceiveFile();
    void EndSendFile(bool closeSocket);
    bool IsReceiving() const { return receiveFile_ >= 0; }
    bool IsSending() const { return sendFile_ >= 0; }

    // Opens the existing file for reading (mode 0) or writing (mode 1) and closes it again.
    static bool CanOpenFile(const std::string& fileName, int mode);

    std::string LocalAddress() const;
    int LocalPort() const;

    void StartTimeout();
    void StopTimeout();

  protected:
    EventLoop& loop() { return loop_; }
    // The single error path: ignores 0, 10035 and 10038, closes when asked, raises OnError.
    void SocketError(int code, bool close, const std::string& label);

  private:
    void HostResolved(const LookupResult& result, bool reverse, const std::string& name);
    void SendSocksRequest();
    void ReadSocks();
    void RecvStreamSegment();
    void DropOverlongLine();
    bool ReadFileChunk();
    void SendDataBuffer();
    bool WriteReceived(const char* data, size_t size);
    bool WriteAll(const char* data, size_t size);
    void CloseHandle();
    void UpdateWatch();
    void OnReady(unsigned events);
    void SocketMsgProc(unsigned fdEvents, int error);
    bool BuildAddress(sockaddr_in& address) const;
    void TimerTick();

    enum FdEvent : unsigned {
        kFdRead = 1,
        kFdWrite = 2,
        kFdAccept = 8,
        kFdConnect = 16,
        kFdClose = 32
    };

    EventLoop& loop_;
    HostLookup lookup_;
    int handle_ = kInvalidSocket;
    EventLoop::WatchId watch_ = 0;
    bool listening_ = false;
    bool connectPending_ = false;  // TCP connect started, not yet reported
    bool wantWrite_ = false;       // a send would have blocked; report when there is room
    bool closeReported_ = false;
    TReceiveMode savedMode_ = rmLines;
    bool readingLines_ = false;  // inside ReadLines: a nested drain would split the same buffer
    bool heldCr_ = false;        // a received CR whose LF may be in the next segment
    bool sentCr_ = false;        // the last byte read for sending was a CR
    int receiveFile_ = -1;
    int sendFile_ = -1;
    size_t sendOffset_ = 0;  // SendBuffer's bytes before this have been sent
    std::string streamBuffer_;
    std::string readBuffer_;  // file bytes before their line ends are converted
    EventLoop::TimerId timer_ = 0;
    int timeoutCount_ = 0;
};

// The dotted form of an IPv4 text, or nullopt-like false when the text is not one.
bool ParseDottedAddress(const std::string& text, in_addr& address);

}  // namespace quillon
